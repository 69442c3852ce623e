/*
 * Tests the Equalizer's stored settings and its effect on sound. The settings are the keys
 * eqGains, eqPreamp and eqOn in an INI file inside a temporary folder made for each test. The
 * first tests check how those keys are read back into ten finite gains and a preamp within the
 * range, that they survive a new instance, and that the changed signal fires only on a real
 * change. The engine fixture links an Equalizer to a LocalEngine playing a 1 kHz sine. It then
 * measures the rendered level as bands and the on/off switch move.
 */
#include "app/engine/Equalizer.h"
#include "app/engine/LocalEngine.h"
#include "app/engine/tests/EngineFixtures.h"
#include "core/Url.h"
#include "core/tests/TempDir.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/RenderLoop.h"
#include "platform/audio/tests/ToneFiles.h"

#include <QSettings>
#include <QVariantList>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace qf {
namespace {

using Stored = Equalizer::Stored;

} // namespace

// Lets gtest print a Stored value in a failure message; it sits in namespace qf so the lookup
// finds it next to Equalizer::Stored.
void PrintTo(const Equalizer::Stored& stored, std::ostream* out)
{
    *out << "gains";
    for (const float gain : stored.gains) {
        *out << ' ' << gain;
    }
    *out << ", preamp " << stored.preamp << ", " << (stored.enabled ? "on" : "off");
}

namespace {

// Starts from bandCount zeros and overwrites only the listed bands, so tenWith({{4, 6.25F}}) is
// all zeros but 6.25 at index 4; indices are not checked.
std::vector<float> tenWith(std::initializer_list<std::pair<int, float>> bands)
{
    std::vector<float> gains(Equalizer::bandCount, 0.0F);
    for (const auto& [band, gain] : bands) {
        gains[static_cast<std::size_t>(band)] = gain;
    }
    return gains;
}

class EqualizerTest : public ::testing::Test {
protected:
    // Every Equalizer and QSettings in a test uses this same file, which is how one instance sees
    // what another wrote.
    QString file() const { return QString::fromStdString((folder.path() / "settings.ini").string()); }

    test::TempDir folder;
};

// By these cases, gains that are not a list, or that hold an element that is not a number, read as
// ten zeros. A short list is padded with zeros and a long one cut to ten. Non-finite values become
// 0, values past ±12 are clamped, and numeric texts are parsed. An absent eqOn reads as off.
TEST_F(EqualizerTest, StoredSettingsAreBroughtToTenFiniteValuesWithinTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        QVariant gains;
        QVariant preamp;
        QVariant on;
        Stored expected;
    } cases[] = {
        {"absent", {}, {}, {}, Stored{}},
        {"not a list", QVariant(3.5), QVariant("loud"), QVariant("true"), Stored{tenWith({}), 0, true}},
        {"a text", QVariant("1,2"), QVariant(2.5), QVariant(false), Stored{tenWith({}), 2.5F, false}},
        {"bad element", QVariantList{1.0, "loud", 2.0}, QVariant(1), QVariant(true), Stored{tenWith({}), 1, true}},
        {"seven",
         QVariantList{1, 2, 3, 4, 5, 6, 7},
         {},
         {},
         Stored{tenWith({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}), 0, false}},
        {"twelve",
         QVariantList{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {},
         {},
         Stored{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, false}},
        {"not finite", QVariantList{nan, inf, -inf, 3.0}, QVariant(nan), {}, Stored{tenWith({{3, 3}}), 0, false}},
        {"30 dB",
         QVariantList{30.0, -30.0, 11.5},
         QVariant(30.0),
         {},
         Stored{tenWith({{0, 12}, {1, -12}, {2, 11.5F}}), 12, false}},
        {"numbers as texts",
         QStringList{"1.5", "-2"},
         QVariant("-40"),
         {},
         Stored{tenWith({{0, 1.5F}, {1, -2}}), -12, false}},
    };
    for (const auto& c : cases) {
        QSettings settings(file(), QSettings::IniFormat);
        // Clearing makes each case start from an empty file, so a key whose QVariant is invalid
        // stays absent rather than keeping the previous case's value.
        settings.clear();
        const std::pair<const char*, const QVariant*> keys[] = {
            {"eqGains", &c.gains}, {"eqPreamp", &c.preamp}, {"eqOn", &c.on}};
        for (const auto& [key, value] : keys) {
            if (value->isValid()) {
                settings.setValue(key, *value);
            }
        }
        EXPECT_EQ(Equalizer::read(settings), c.expected) << c.name;
    }
}

TEST_F(EqualizerTest, SavedSettingsComeBackFromTheFileAfterARestart)
{
    {
        // The scope ends this instance before the file is opened, so the setters must have written
        // the values by then.
        Equalizer eq(file());
        eq.setEnabled(true);
        eq.setPreamp(-3.5F);
        eq.set(4, 6.25F);
        eq.set(9, -11);
    }
    {
        const QSettings written(file(), QSettings::IniFormat);
        EXPECT_TRUE(written.contains("eqGains"));
        EXPECT_TRUE(written.contains("eqPreamp"));
        EXPECT_TRUE(written.contains("eqOn"));
    }
    Equalizer again(file());
    EXPECT_EQ(again.gains(), tenWith({{4, 6.25F}, {9, -11}}));
    EXPECT_EQ(again.preamp(), -3.5F);
    EXPECT_TRUE(again.enabled());

    // reset zeroes the gains and the preamp and writes them, but the enabled flag stays on, as
    // afterReset shows.
    again.reset();
    const Equalizer afterReset(file());
    EXPECT_EQ(afterReset.gains(), std::vector<float>(10, 0.0F));
    EXPECT_EQ(afterReset.preamp(), 0);
    EXPECT_TRUE(afterReset.enabled());
}

TEST_F(EqualizerTest, TellsOfAChangeOnlyWhenAValueChanged)
{
    Equalizer eq(file());
    int changes = 0;
    QObject::connect(&eq, &Equalizer::changed, [&] { ++changes; });
    // Each of these calls repeats the starting value, so none of them emits changed.
    eq.setEnabled(false);
    eq.setPreamp(0);
    eq.setGains(std::vector<float>(10, 0.0F));
    eq.reset();
    EXPECT_EQ(changes, 0);
    eq.set(2, 3);
    eq.set(2, 3);
    // The second set(2, 3) is a no-op, while 40 is clamped to 12, which still differs from 0; that
    // makes two changes in all.
    eq.setPreamp(40); // kept within the range
    EXPECT_EQ(eq.preamp(), 12);
    EXPECT_EQ(changes, 2);
}

// Plays a 1 kHz tone through the real local engine into an output rendered on demand.
class EqualizerOnTheEngineTest : public EqualizerTest {
protected:
    EqualizerOnTheEngineTest()
    {
        const std::string path = tones.make("sine.wav", testing::ToneFiles::Tone{8.0, 1000, 44100, 1, {}});
        const Track sine(ItemRef::local(Url::fromLocalPath(path)), "Sine", "Tone Artist", "Tones", 8);
        // Linking the engine here is what makes the equalizer's settings reach the engine that
        // plays the sine.
        eq.engine = engine;
        testing::perform(*engine, EngineCommand::Load{sine, {}, true});
        // Playback runs 0.3 s first, so levels are measured only once the engine plays steadily.
        EXPECT_TRUE(testing::renderUntil(
            *output, [&] { return engine->report().elapsed >= 0.3; }, std::chrono::seconds(60)));
    }

    // RMS of the next eight buffers of file content, after two buffers for the filters to settle;
    // buffers in which decoding had not kept up are left out.
    double level()
    {
        for (int i = 0; i < 2; ++i) {
            output->render(1024);
        }
        double sum = 0;
        int counted = 0;
        QElapsedTimer timer;
        timer.start();
        while (counted < 8 && timer.elapsed() < 60000) {
            const double before = engine->report().elapsed;
            const auto planes = output->render(1024);
            // A buffer of 1024 frames at 44100 Hz should move the clock by 1024/44100 s; using
            // 1023.5 leaves room for rounding, and any smaller step means the buffer was not all
            // file content.
            if (engine->report().elapsed - before < 1023.5 / 44100) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            for (const float sample : planes.at(0)) {
                sum += double(sample) * sample;
            }
            ++counted;
        }
        EXPECT_EQ(counted, 8);
        return std::sqrt(sum / (8 * 1024));
    }

    testing::ToneFiles tones;
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    VisTap tap;
    std::shared_ptr<LocalEngine> engine = std::make_shared<LocalEngine>(output, tap);
    Equalizer eq{file()};
};

TEST_F(EqualizerOnTheEngineTest, MovingABandChangesWhatTheEnginePlaysAndOffPlaysFlat)
{
    const double flat = level();
    EXPECT_NEAR(flat, 0.0884, 0.003);

    eq.setEnabled(true);
    // 12 dB is 10^(12/20) ≈ 3.98 in amplitude.
    eq.set(4, 12); // the 1 kHz band: four times the level
    EXPECT_NEAR(level() / flat, 3.98, 0.1);

    eq.set(4, -6);
    // -6 dB is 10^(-6/20) ≈ 0.50.
    EXPECT_NEAR(level() / flat, 0.5, 0.03);

    eq.setEnabled(false);
    eq.save(); // off sends zeros, and the gains stay
    EXPECT_NEAR(level() / flat, 1.0, 0.03);
    EXPECT_EQ(eq.gains()[4], -6);

    // The engine keeps to the range itself: 30 dB gives 12, and what is not a number gives 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These calls bypass eq and go straight to the engine, so any clamping here is the engine's
    // own.
    engine->setEQ(tenWith({{4, 30}}), nan);
    EXPECT_NEAR(level() / flat, 3.98, 0.1);
    engine->setEQ(tenWith({{4, nan}}), 30);
    EXPECT_NEAR(level() / flat, 3.98, 0.1);
}

} // namespace
} // namespace qf
