#include "app/ui/frame/AppIcon.h"

#include <QFile>
#include <QString>

namespace qf {

QIcon AppIcon::icon()
{
    QIcon icon;
    for (const int size : sizes) {
        const QString file = QStringLiteral(":/icons/%1.png").arg(size);
        if (QFile::exists(file)) {
            icon.addFile(file, QSize(size, size));
        }
    }
    return icon;
}

} // namespace qf
