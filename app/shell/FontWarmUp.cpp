#include "app/shell/FontWarmUp.h"

#include "app/ui/frame/Theme.h"

#include <QImage>
#include <QPainter>

namespace qf {

std::jthread FontWarmUp::start()
{
    return std::jthread([] {
        QImage image(8, 8, QImage::Format_Grayscale8);
        if (image.isNull()) {
            return;
        }
        QPainter painter(&image);
        painter.setFont(Theme::Fonts::display(44));
        painter.drawText(0, 8, QStringLiteral("Library"));
        // The families of the first frame's other text: their fallback lists are shared by every
        // thread, so the window's first layout finds them ready.
        painter.setFont(Theme::Fonts::system(13));
        painter.drawText(0, 8, QStringLiteral("Home"));
        painter.setFont(Theme::Fonts::mono(11));
        painter.drawText(0, 8, QStringLiteral("LIBRARY"));
    });
}

} // namespace qf
