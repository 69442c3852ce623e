#include "app/shell/FontWarmUp.h"

#include "app/ui/frame/Theme.h"

#include <QImage>
#include <QPainter>

#include <thread>

namespace qf {

void FontWarmUp::start()
{
    std::thread([] {
        QImage image(8, 8, QImage::Format_Grayscale8);
        if (image.isNull()) {
            return;
        }
        QPainter painter(&image);
        painter.setFont(Theme::Fonts::display(44));
        painter.drawText(0, 8, QStringLiteral("Library"));
    }).detach();
}

} // namespace qf
