/*
 * Tests an EqualizerView against a real Equalizer whose settings go to an INI file in a temporary
 * folder. After each change the tests read that file back, so they pass only if the change was
 * written at once. The fixture members depend on declaration order: folder is built before eq,
 * which needs its path, and eq before view, which reads it.
 */
#include "app/ui/panels/EqualizerView.h"
#include "app/engine/Equalizer.h"
#include "app/ui/panels/BandSlider.h"
#include "app/ui/panels/EqualizerPanel.h"
#include "app/ui/panels/ToggleSwitch.h"
#include "core/tests/TempDir.h"

#include <QAccessible>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

namespace qf {
namespace {

class EqualizerViewTest : public ::testing::Test {
protected:
    QString file() const { return QString::fromStdString((folder.path() / "settings.ini").string()); }
    // Reads straight from the file rather than through eq, so it sees only what has been written
    // to disk.
    Equalizer::Stored saved() const { return Equalizer::read(QSettings(file(), QSettings::IniFormat)); }

    test::TempDir folder;
    Equalizer eq{file()};
    EqualizerView view{eq};
};

TEST_F(EqualizerViewTest, EveryMoveOfASliderOrTheSwitchIsSavedAtOnce)
{
    EXPECT_EQ(view.onSwitch().objectName(), "eq-on");
    EXPECT_EQ(view.onSwitch().accessibleName(), "Equalizer");
    EXPECT_FALSE(view.onSwitch().isChecked());
    // While the equalizer is off, the band sliders are dimmed to 0.4 opacity.
    EXPECT_DOUBLE_EQ(view.bandsOpacity(), 0.4);

    // Slider values are hundredths of a decibel: the maximum is +12 dB, and -270 below is -2.7 dB.
    view.bandSlider(4).setValue(view.bandSlider(4).maximum()); // dragged to the top
    EXPECT_EQ(eq.gains()[4], 12);
    EXPECT_EQ(saved().gains[4], 12);
    view.bandSlider(0).setValue(-270); // the sliders stay usable while off
    EXPECT_FLOAT_EQ(saved().gains[0], -2.7F);
    view.preampSlider().setValue(-350);
    EXPECT_FLOAT_EQ(saved().preamp, -3.5F);

    view.onSwitch().click();
    EXPECT_TRUE(eq.enabled());
    EXPECT_TRUE(saved().enabled);
    EXPECT_DOUBLE_EQ(view.bandsOpacity(), 1.0);
}

TEST_F(EqualizerViewTest, AViewOpenedWhileTheEqualizerIsOnShowsItOn)
{
    eq.setEnabled(true);
    eq.set(2, 6);
    // A view built after the changes must read the switch, the opacity and the gains from eq when
    // it is constructed.
    const EqualizerView opened(eq);
    EXPECT_TRUE(opened.onSwitch().isChecked());
    EXPECT_DOUBLE_EQ(opened.bandsOpacity(), 1.0);
    EXPECT_EQ(opened.bandSlider(2).decibels(), 6);
}

TEST_F(EqualizerViewTest, ResetWhileOffZeroesTheValuesAndStaysOff)
{
    eq.set(3, 5);
    eq.setPreamp(2);
    eq.save();
    EXPECT_EQ(view.bandSlider(3).decibels(), 5);
    EXPECT_EQ(view.preampSlider().decibels(), 2);

    QPushButton* reset = nullptr;
    // The view has no accessor for the Reset button, so it is found by its text.
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
        if (button->text() == "Reset") {
            reset = button;
        }
    }
    ASSERT_NE(reset, nullptr);
    reset->click();
    // A default Stored is what the file must hold after a reset: zero gains, zero preamp and the
    // equalizer off.
    EXPECT_EQ(saved(), Equalizer::Stored{});
    EXPECT_EQ(view.bandSlider(3).decibels(), 0);
    EXPECT_EQ(view.preampSlider().decibels(), 0);
    EXPECT_FALSE(view.onSwitch().isChecked());
}

TEST_F(EqualizerViewTest, SlidersTellTheirBandAndWholeDecibels)
{
    view.bandSlider(4).setValue(1200);
    view.bandSlider(7).setValue(-270);
    EXPECT_EQ(view.bandSlider(4).accessibleValue(), "12 decibels");
    // The spoken value drops the fraction toward zero: -2.7 dB is read as "-2", not "-3".
    EXPECT_EQ(view.bandSlider(7).accessibleValue(), "-2 decibels");
    EXPECT_EQ(view.bandSlider(4).accessibleName(), "1K hertz");
    EXPECT_EQ(view.bandSlider(9).accessibleName(), "16K hertz");
    EXPECT_EQ(view.preampSlider().accessibleName(), "Preamp");
    // Asks through Qt's accessibility layer, which is what a screen reader receives, not only the
    // widget's own accessor.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view.bandSlider(7));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), "-2 decibels");
}

TEST(EqualizerPanel, EachToggleShowsOrHidesTheOnePanel)
{
    QWidget& panel = EqualizerPanel::toggle();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_NE(panel.findChild<EqualizerView*>(), nullptr);
    // The second toggle returns the same widget and hides it, so there is only one panel per
    // process.
    EXPECT_EQ(&EqualizerPanel::toggle(), &panel);
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace qf
