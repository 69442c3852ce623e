#include "app/ui/frame/Theme.h"

#include <QFontDatabase>
#include <QWidget>

namespace qf {

QFont Theme::displayFont(qreal pointSize)
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/InstrumentSerif-Regular.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont font;
    if (family.isEmpty()) {
        font.setStyleHint(QFont::Serif);
        font.setFamily(QStringLiteral("serif"));
    } else {
        font.setFamily(family);
    }
    font.setPointSizeF(pointSize);
    return font;
}

void Theme::paintWindow(QWidget& window, const QColor& background)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

} // namespace qf
