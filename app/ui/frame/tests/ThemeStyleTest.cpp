/*
 * Tests ThemeStyle, the QStyle the application gets from Theme. Applying the theme should install
 * it with the theme palette and no style sheet, and vertical scroll bars should be 10 pixels wide
 * with no arrow buttons and a handle that is never too small to grab. Menus should paint their
 * border, background, separator and selection from Theme colours, and the toolbar extension icon
 * should be painted rather than loaded from image files. Tests that change global state, such as
 * the application style and palette or the Increase Contrast override, put it back before
 * returning.
 */
#include "app/ui/frame/ThemeStyle.h"

#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/Theme.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A colour drawn at `alpha` over `base`, as the hairline lands on a background.
QColor over(const QColor& base, const QColor& top)
{
    // Each channel is blended linearly as base + (top − base) × alpha and rounded. For example, a
    // base channel of 40 under 255 at alpha 0.12 gives 40 + 215 × 0.12 = 65.8, which rounds to 66.
    const auto mix = [&](int b, int t) { return qRound(b + (t - b) * top.alphaF()); };
    return QColor(mix(base.red(), top.red()), mix(base.green(), top.green()), mix(base.blue(), top.blue()));
}

// Only the RGB channels are compared, each within 2, so rounding in the style's blending does not
// fail the test; alpha is ignored.
void expectNear(const QColor& actual, const QColor& expected, const char* what)
{
    EXPECT_NEAR(actual.red(), expected.red(), 2) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 2) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 2) << what;
}

TEST(ThemeStyle, TheApplicationGetsTheStyleAndNoStyleSheet)
{
    const QPalette previous = QApplication::palette();
    Theme::applyToApplication(*qApp);
    EXPECT_NE(dynamic_cast<ThemeStyle*>(QApplication::style()), nullptr);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::canvas());
    // Fusion and the earlier palette are restored so that later tests in the same process do not
    // inherit ThemeStyle.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(previous);
}

TEST(ThemeStyle, ScrollBarIsThinWithNoArrowButtons)
{
    ThemeStyle style;
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(&style);
    bar.setRange(0, 1000);
    // A page step of 10 over 0…1000 would give a proportional handle of about 10/1010 × 300 ≈ 3
    // pixels on this bar. The 28-pixel handle expected below is therefore a floor, not a
    // proportion.
    bar.setPageStep(10);
    bar.resize(bar.sizeHint().width(), 300);
    EXPECT_EQ(bar.sizeHint().width(), 10);

    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.sliderPosition = 0;
    const auto rect = [&](QStyle::SubControl part) {
        return style.subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
    };
    EXPECT_TRUE(rect(QStyle::SC_ScrollBarAddLine).isEmpty());
    EXPECT_TRUE(rect(QStyle::SC_ScrollBarSubLine).isEmpty());
    // With no arrow buttons, the groove takes the whole bar.
    EXPECT_EQ(rect(QStyle::SC_ScrollBarGroove), bar.rect());
    // A long list keeps a handle that can still be grabbed, at the very top and bottom of the bar.
    EXPECT_EQ(rect(QStyle::SC_ScrollBarSlider), QRect(0, 0, 10, 28));
    option.sliderPosition = 1000;
    // At the maximum position the handle ends at the bar's bottom edge: 300 − 28 = 272.
    EXPECT_EQ(rect(QStyle::SC_ScrollBarSlider), QRect(0, 272, 10, 28));
    // The ends of the bar page rather than step.
    EXPECT_EQ(style.hitTestComplexControl(QStyle::CC_ScrollBar, &option, QPoint(5, 2), &bar),
              QStyle::SC_ScrollBarSubPage);
}

TEST(ThemeStyle, MenusDrawWithThePaletteAndFollowIncreaseContrastAtEachPaint)
{
    ThemeStyle style;
    QMenu menu;
    menu.setStyle(&style);
    menu.addAction(QStringLiteral("Home"));
    menu.addSeparator();
    QAction* selected = menu.addAction(QStringLiteral("Library"));
    menu.addAction(QStringLiteral("Disabled"))->setEnabled(false);
    // Popping the menu up lays it out, so actionGeometry returns the rectangles that the grab
    // below actually paints.
    menu.popup(QPoint(0, 0));
    menu.setActiveAction(selected);
    const QRect separator = menu.actionGeometry(menu.actions().at(1));
    const QRect chosen = menu.actionGeometry(selected);

    DisplayPreferences::overrideIncreaseContrast(false);
    QImage image = menu.grab().toImage();
    // The leftmost column at mid height is the border, which is the hairline blended over the
    // raised background.
    expectNear(image.pixelColor(0, image.height() / 2), over(Theme::raised(), Theme::hairline()), "border");
    expectNear(image.pixelColor(image.width() / 2, 2), Theme::raised(), "background");
    // Four pixels below the top of the separator action's rectangle is expected to land on the
    // separator line.
    expectNear(image.pixelColor(image.width() / 2, separator.top() + 4), over(Theme::raised(), Theme::hairline()),
               "separator");
    expectNear(image.pixelColor(chosen.left() + 2, chosen.center().y()), Theme::accentDeep(), "selected item");

    // The same menu is grabbed again without being rebuilt, so the style must read the preference
    // while painting. The expected border is read again from Theme::hairline(), whose alpha
    // doubles under Increase Contrast.
    DisplayPreferences::overrideIncreaseContrast(true);
    image = menu.grab().toImage();
    expectNear(image.pixelColor(0, image.height() / 2), over(Theme::raised(), Theme::hairline()),
               "border with Increase Contrast");
    // Setting nullopt clears the override, so later tests see the real preference again.
    DisplayPreferences::overrideIncreaseContrast(std::nullopt);
    menu.hide();
}

TEST(ThemeStyle, MenuBarExtensionIconIsDrawnNotLoaded)
{
    ThemeStyle style;
    const QIcon icon = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr);
    ASSERT_FALSE(icon.isNull());
    // Fusion's is a set of image files, decoded when the icon is made, one per listed size.
    EXPECT_TRUE(icon.availableSizes().isEmpty());
    const QImage image = icon.pixmap(16).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    // More than 8 mostly opaque pixels in the 16-pixel pixmap counts as a drawn glyph.
    EXPECT_GT(inked, 8);
}

} // namespace
} // namespace qf
