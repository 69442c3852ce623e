#pragma once

#include <QProxyStyle>

class QStyleOptionMenuItem;

namespace qf {

// Fusion with the theme's menu bar, menus, tool tips and scroll bars. Drawn in code rather than
// from an application style sheet, which would route every widget's polish and much painting
// through Qt's style-sheet machinery. Colours that follow Increase Contrast are read at each paint.
class ThemeStyle : public QProxyStyle {
public:
    ThemeStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;

private:
    void drawMenuItem(const QStyleOptionMenuItem& item, QPainter& painter, const QWidget* widget) const;
    void drawMenuBarItem(const QStyleOptionMenuItem& item, QPainter& painter) const;
    int textFlags(const QStyleOption& option, const QWidget* widget, Qt::Alignment alignment) const;
};

} // namespace qf
