#include "app/ui/frame/AppIcon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace qf {

namespace {

void addSize(QIcon& icon, int size)
{
    QImageReader reader(QStringLiteral(":/icons/%1.png").arg(size), "png");
    // The format is known: asking every image plugin whether it reads it, as an icon's file or a
    // reader that may guess do, loads them all (and the SVG and JPEG libraries with them).
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (!image.isNull()) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
}

} // namespace

QIcon AppIcon::icon()
{
    QIcon icon;
    for (const int size : sizes) {
        addSize(icon, size);
    }
    return icon;
}

QIcon AppIcon::firstFrameIcon()
{
    QIcon icon;
    addSize(icon, firstFrameSize);
    return icon;
}

} // namespace qf
