#include "app/engine/LocalEngine.h"
#include "app/engine/MusicKitEngine.h"
#include "app/engine/tests/EngineFixtures.h"
#include "core/Url.h"
#include "core/tests/TempDir.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/RenderLoop.h"
#include "platform/audio/tests/ToneFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

namespace qf {
namespace {

using Tone = testing::ToneFiles::Tone;
using Command = EngineCommand;
using testing::Outcome;

// Sees every event this thread delivers while it lives, just before the event is delivered.
class EventWatch : public QObject {
public:
    using Watch = std::function<void(QObject* receiver, QEvent* event)>;

    explicit EventWatch(Watch watch) : watch_(std::move(watch))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        watch_(receiver, event);
        return false;
    }

private:
    Watch watch_;
};

class LocalEngineTest : public ::testing::Test {
protected:
    LocalEngineTest()
    {
        engine.onSpontaneousChange = [this](const EngineReport& report) { spontaneous.push_back(report); };
    }

    Track track(const std::string& path, const std::string& title, double duration)
    {
        return Track(ItemRef::local(Url::fromLocalPath(path)), title, "Tone Artist", "Tones", duration);
    }

    EngineReport perform(EngineCommand command)
    {
        Outcome outcome = testing::run(engine, std::move(command));
        if (outcome.error) {
            std::rethrow_exception(outcome.error);
        }
        return *outcome.report;
    }

    template <typename Done> bool renderUntil(Done done)
    {
        return testing::renderUntil(*output, done, std::chrono::seconds(60));
    }

    // The tracks the unprompted reports named, each once while it stayed; "-" for none.
    std::vector<std::string> tracksReported() const
    {
        std::vector<std::string> titles;
        for (const EngineReport& report : spontaneous) {
            std::string title = report.current ? std::string(report.current->title()) : "-";
            if (titles.empty() || titles.back() != title) {
                titles.push_back(std::move(title));
            }
        }
        return titles;
    }

    // The player tells of the first sound from its decoding thread, which a busy machine can hold
    // back. So this renders only until the first frames are out, then waits for the notice without
    // rendering more: what plays before it stays one buffer however late it comes.
    bool heard()
    {
        const auto playing = [&] { return engine.report().status == PlaybackStatus::playing; };
        const double start = engine.report().elapsed;
        if (!renderUntil([&] { return playing() || engine.report().elapsed > start; })) {
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (!playing() && waited.elapsed() < 60000) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return playing();
    }

    bool playFor(double seconds)
    {
        const double target = engine.report().elapsed + seconds;
        return renderUntil([&] { return engine.report().elapsed >= target; });
    }

    // RMS of the next `buffers` buffers that were all file content; a buffer in which decoding
    // had not kept up (the clock advanced by less) is left out.
    double rmsOfPlayedBuffers(int buffers)
    {
        double sum = 0;
        int counted = 0;
        QElapsedTimer timer;
        timer.start();
        while (counted < buffers && timer.elapsed() < 60000) {
            const double before = engine.report().elapsed;
            const auto planes = output->render(1024);
            if (engine.report().elapsed - before < 1023.5 / 44100) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            for (const float sample : planes.at(0)) {
                sum += double(sample) * sample;
            }
            ++counted;
        }
        EXPECT_EQ(counted, buffers);
        return std::sqrt(sum / (buffers * 1024));
    }

    testing::ToneFiles files;
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    VisTap tap;
    LocalEngine engine{output, tap};
    std::vector<EngineReport> spontaneous;
};

// Each file reads loading until its first sound is heard, then playing; the end of the queue lets
// the sound device go, as a pause does.
TEST_F(LocalEngineTest, PlaysAQueueFileAfterFileAndReportsEachFirstSoundTheHandOffAndTheEnd)
{
    const Track a = track(files.make("a.mp3", Tone{0.6, 440, 44100, 2, {"-c:a", "libmp3lame"}}), "A", 0.6);
    const Track b = track(files.make("b.flac", Tone{0.4, 660, 48000, 2, {}}), "B", 0.4);

    const EngineReport loaded = perform(Command::Load{a, {b}, true});
    EXPECT_EQ(loaded.status, PlaybackStatus::loading);
    EXPECT_EQ(loaded.current, a);
    EXPECT_EQ(loaded.elapsed, 0);
    EXPECT_EQ(loaded.upNext, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.report().status, PlaybackStatus::loading) << "playing before anything was rendered";
    EXPECT_TRUE(spontaneous.empty());

    ASSERT_TRUE(renderUntil([&] { return spontaneous.size() == 4; }));
    EXPECT_EQ(spontaneous[0].status, PlaybackStatus::playing);
    EXPECT_EQ(spontaneous[0].current, a);
    EXPECT_EQ(spontaneous[1].status, PlaybackStatus::loading);
    EXPECT_EQ(spontaneous[1].current, b);
    EXPECT_LT(spontaneous[1].elapsed, 0.05);
    EXPECT_EQ(spontaneous[2].status, PlaybackStatus::playing);
    EXPECT_EQ(spontaneous[2].current, b);
    EXPECT_EQ(spontaneous[3].status, PlaybackStatus::stopped);
    EXPECT_EQ(spontaneous[3].current, std::nullopt);
    EXPECT_EQ(output->format(), (AudioFormat{48000, 2}));
    EXPECT_EQ(output->configureCount(), 2);
    EXPECT_EQ(output->idleCount(), 1) << "the end of the queue keeps the sound device";
    EXPECT_FALSE(output->isRunning());

    for (int i = 0; i < 10; ++i) {
        output->render(1024);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(spontaneous.size(), 4U);
    EXPECT_EQ(engine.report().status, PlaybackStatus::stopped);
}

// A file that ran out after a seek stands at its start, so playing it again starts it over.
TEST_F(LocalEngineTest, AFileThatRanOutAfterASeekStandsAtItsStart)
{
    const Track a = track(files.make("a.wav", Tone{3.0, 440, 44100, 2, {}}), "A", 3);
    perform(Command::Load{a, {}, true});
    ASSERT_TRUE(heard());
    EXPECT_EQ(perform(Command::Seek{2.8}).elapsed, 2.8);
    ASSERT_TRUE(renderUntil([&] { return engine.report().status == PlaybackStatus::stopped; }));
    EXPECT_EQ(spontaneous.back().current, std::nullopt);
    EXPECT_EQ(spontaneous.back().elapsed, 0);
    EXPECT_EQ(engine.report().elapsed, 0);
}

TEST_F(LocalEngineTest, LoadWithoutPlayWaitsAtZeroAndPauseResumeContinueWithoutAJump)
{
    const Track a = track(files.make("a.ogg", Tone{3.0, 440, 44100, 2, {"-c:a", "libvorbis"}}), "A", 3);
    const EngineReport loaded = perform(Command::Load{a, {}, false});
    EXPECT_EQ(loaded.status, PlaybackStatus::paused);
    EXPECT_EQ(loaded.elapsed, 0);
    EXPECT_TRUE(output->render(1024).empty());

    EXPECT_EQ(perform(Command::Resume{}).status, PlaybackStatus::loading);
    ASSERT_TRUE(heard());
    ASSERT_TRUE(playFor(0.5 - engine.report().elapsed));
    const EngineReport paused = perform(Command::Pause{});
    EXPECT_EQ(paused.status, PlaybackStatus::paused);
    EXPECT_NEAR(paused.elapsed, 0.5, 0.03);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(output->render(1024).empty());

    const EngineReport resumed = perform(Command::Resume{});
    EXPECT_EQ(resumed.elapsed, paused.elapsed);
    EXPECT_EQ(resumed.status, PlaybackStatus::playing); // already heard
    ASSERT_TRUE(playFor(0.25));
    EXPECT_NEAR(engine.report().elapsed, paused.elapsed + 0.25, 0.03);
}

TEST_F(LocalEngineTest, SeekPreviousAndNextMoveWithinTheQueueKeepingPlayOrPause)
{
    const Track a = track(files.make("a.m4a", Tone{3.0, 440, 44100, 2, {"-c:a", "aac"}}), "A", 3);
    const Track b = track(files.make("b.wav", Tone{2.0, 440, 44100, 2, {}}), "B", 2);
    const Track c = track(files.make("c.aiff", Tone{2.0, 440, 44100, 2, {}}), "C", 2);
    perform(Command::Load{a, {b, c}, true});
    ASSERT_TRUE(heard());
    ASSERT_TRUE(playFor(0.2));

    EngineReport report = perform(Command::Pause{});
    report = perform(Command::Seek{2.0});
    EXPECT_EQ(report.status, PlaybackStatus::paused);
    EXPECT_EQ(report.elapsed, 2.0);
    perform(Command::Resume{});
    ASSERT_TRUE(playFor(0.1));
    EXPECT_NEAR(engine.report().elapsed, 2.1, 0.03);

    // With nothing played before it, the first file starts over either way.
    for (const bool restart : {false, true}) {
        report = perform(Command::Previous{restart});
        EXPECT_EQ(report.status, PlaybackStatus::playing);
        EXPECT_EQ(report.current, a);
        EXPECT_EQ(report.elapsed, 0);
        ASSERT_TRUE(playFor(0.1));
    }

    report = perform(Command::Next{});
    EXPECT_EQ(report.current, b);
    EXPECT_EQ(report.status, PlaybackStatus::loading);
    ASSERT_TRUE(heard());
    perform(Command::Pause{});
    report = perform(Command::Next{});
    EXPECT_EQ(report.current, c);
    EXPECT_EQ(report.status, PlaybackStatus::paused);
    report = perform(Command::Next{});
    EXPECT_EQ(report.status, PlaybackStatus::stopped);
    EXPECT_EQ(report.current, std::nullopt);
    // Every move here was caused by a command: the engine told only of first sounds.
    EXPECT_EQ(tracksReported(), (std::vector<std::string>{"A", "B"}));
    for (const EngineReport& told : spontaneous) {
        EXPECT_EQ(told.status, PlaybackStatus::playing);
    }
    EXPECT_EQ(output->configureCount(), 1);
}

TEST_F(LocalEngineTest, SyncUpNextReplacesTheQueue)
{
    const Track a = track(files.make("a.wav", Tone{0.3, 440, 44100, 2, {}}), "A", 0.3);
    const Track b = track(files.make("b.wav", Tone{0.3, 440, 44100, 2, {}}), "B", 0.3);
    const Track c = track(files.make("c.wav", Tone{0.3, 440, 44100, 2, {}}), "C", 0.3);
    perform(Command::Load{a, {b}, true});
    perform(Command::SyncUpNext{{c}});
    ASSERT_TRUE(renderUntil([&] { return tracksReported().size() == 2; }));
    EXPECT_EQ(tracksReported(), (std::vector<std::string>{"A", "C"}));
}

// Under repeat one a file that ends by itself plays again from its start, heard each time and
// reported each time; Next still moves on, and repeat off lets the queue move on again.
TEST_F(LocalEngineTest, RepeatOnePlaysTheFileAgainEachTimeItEnds)
{
    const Track a = track(files.make("a.wav", Tone{3.0, 440, 44100, 2, {}}), "A", 3);
    const Track b = track(files.make("b.wav", Tone{0.3, 660, 44100, 2, {}}), "B", 0.3);
    perform(Command::Load{a, {b}, true});
    ASSERT_TRUE(heard());
    const EngineReport repeated = perform(Command::SetRepeat{RepeatMode::one});
    EXPECT_EQ(repeated.current, a);
    EXPECT_EQ(repeated.status, PlaybackStatus::playing);
    ASSERT_TRUE(renderUntil([&] { return !spontaneous.empty(); }));
    spontaneous.clear();
    for (std::size_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(renderUntil([&] { return spontaneous.size() == round; }));
        EXPECT_EQ(spontaneous.back().current, a);
        EXPECT_EQ(spontaneous.back().status, PlaybackStatus::playing);
        EXPECT_LT(spontaneous.back().elapsed, 0.05);
        EXPECT_GT(rmsOfPlayedBuffers(4), 0.05);
    }

    EXPECT_EQ(perform(Command::Next{}).current, b);
    perform(Command::SetRepeat{RepeatMode::off});
    ASSERT_TRUE(renderUntil([&] { return spontaneous.back().status == PlaybackStatus::stopped; }));
    EXPECT_EQ(spontaneous.back().current, std::nullopt);
    EXPECT_EQ(tracksReported(), (std::vector<std::string>{"A", "B", "-"}));
}

// Previous early in a file goes back to the file of the run played before it, whether the engine
// moved on by itself or by Next; at the run's first file it starts that file over.
TEST_F(LocalEngineTest, PreviousGoesBackToTheFilePlayedBeforeInTheRun)
{
    const Track a = track(files.make("a.wav", Tone{3.0, 440, 44100, 2, {}}), "A", 3);
    const Track b = track(files.make("b.flac", Tone{3.0, 550, 44100, 2, {}}), "B", 3);
    const Track c = track(files.make("c.ogg", Tone{3.0, 660, 44100, 2, {"-c:a", "libvorbis"}}), "C", 3);
    perform(Command::Load{a, {b, c}, true});
    ASSERT_TRUE(renderUntil([&] { return engine.report().current == b; }));
    ASSERT_TRUE(heard());

    EngineReport report = perform(Command::Previous{false});
    EXPECT_EQ(report.current, a);
    EXPECT_EQ(report.elapsed, 0);
    EXPECT_EQ(report.status, PlaybackStatus::loading);
    ASSERT_TRUE(heard());
    EXPECT_EQ(spontaneous.back().current, a);

    EXPECT_EQ(perform(Command::Next{}).current, b);
    EXPECT_EQ(perform(Command::Next{}).current, c);
    EXPECT_EQ(perform(Command::Previous{true}).current, c);
    EXPECT_EQ(perform(Command::Previous{false}).current, b);
    perform(Command::Pause{});
    report = perform(Command::Previous{false});
    EXPECT_EQ(report.current, a);
    EXPECT_EQ(report.status, PlaybackStatus::paused);
    EXPECT_EQ(perform(Command::Previous{false}).current, a);
    // The queue after the step back is the run's own again.
    EXPECT_EQ(perform(Command::Next{}).current, b);
    EXPECT_EQ(perform(Command::Next{}).current, c);
    EXPECT_EQ(perform(Command::Next{}).current, std::nullopt);
}

// Under repeat all the run goes round: after its last file its first plays again, and Previous at
// its first file goes to its last. Followed by tracks of the other kind, it ends so they can start.
TEST_F(LocalEngineTest, RepeatAllGoesRoundTheRunUnlessOthersFollowIt)
{
    const Track a = track(files.make("a.wav", Tone{0.2, 440, 44100, 2, {}}), "A", 0.2);
    const Track b = track(files.make("b.wav", Tone{0.2, 550, 44100, 2, {}}), "B", 0.2);
    const Track c = track(files.make("c.wav", Tone{0.2, 660, 44100, 2, {}}), "C", 0.2);
    perform(Command::SetRepeat{RepeatMode::all});
    perform(Command::Load{a, {b, c}, true});
    ASSERT_TRUE(renderUntil([&] { return tracksReported().size() == 5; }));
    EXPECT_EQ(tracksReported(), (std::vector<std::string>{"A", "B", "C", "A", "B"}));
    EXPECT_GT(rmsOfPlayedBuffers(2), 0.05);

    perform(Command::Pause{});
    EXPECT_EQ(perform(Command::Previous{false}).current, a);
    EXPECT_EQ(perform(Command::Previous{false}).current, c);
    EXPECT_EQ(perform(Command::Next{}).current, a);

    // A run of one file goes round by itself.
    spontaneous.clear();
    perform(Command::Load{c, {}, true});
    ASSERT_TRUE(renderUntil([&] { return spontaneous.size() >= 4; }));
    EXPECT_EQ(tracksReported(), (std::vector<std::string>{"C"}));

    spontaneous.clear();
    engine.setFollowed(true);
    perform(Command::Load{b, {c}, true});
    ASSERT_TRUE(renderUntil([&] { return engine.report().status == PlaybackStatus::stopped; }));
    EXPECT_EQ(tracksReported(), (std::vector<std::string>{"B", "C", "-"}));
}

TEST_F(LocalEngineTest, ACompletionOfAReplacedSegmentDoesNothing)
{
    const Track a = track(files.make("a.wav", Tone{0.3, 440, 44100, 2, {}}), "A", 0.3);
    const Track b = track(files.make("b.wav", Tone{0.3, 440, 44100, 2, {}}), "B", 0.3);
    perform(Command::Load{a, {b}, true});
    // The seek goes in between the player sending the completion of `a` and its arrival. The player
    // tells this thread of a segment through a bare QObject of its own: first that it was heard,
    // then that it ended.
    std::optional<Outcome> sought;
    int playerCalls = 0;
    const EventWatch watch([&](QObject* receiver, QEvent* event) {
        if (event->type() == QEvent::MetaCall && receiver->metaObject() == &QObject::staticMetaObject &&
            ++playerCalls == 2) {
            sought = testing::run(engine, Command::Seek{0.1});
        }
    });
    ASSERT_TRUE(renderUntil([&] { return sought.has_value(); })) << "the player never told of the end of a";
    ASSERT_TRUE(sought->report) << testing::failureText(*sought);
    // Only the first sound of `a` was told: its end came after the seek.
    ASSERT_EQ(spontaneous.size(), 1U);
    EXPECT_EQ(spontaneous[0].status, PlaybackStatus::playing);
    EXPECT_EQ(engine.report().current, a);
    EXPECT_EQ(sought->report->elapsed, 0.1);
}

TEST_F(LocalEngineTest, ASeekBeforeTheStartPlaysFromTheStart)
{
    const Track a = track(files.make("a.wav", Tone{2.0, 440, 44100, 2, {}}), "A", 2);
    perform(Command::Load{a, {}, false});
    EXPECT_EQ(perform(Command::Seek{-5}).elapsed, 0);
    perform(Command::Resume{});
    ASSERT_TRUE(playFor(0.1));
    EXPECT_NEAR(engine.report().elapsed, 0.1, 0.03);
}

TEST_F(LocalEngineTest, AFileThatRunsLongerThanItsSongReportsItsOwnLength)
{
    // The library says ten seconds; the file that stands in for the song runs on for longer.
    const Track longer = track(files.make("long.wav", Tone{12.0, 440, 8000, 1, {}}), "Long", 10);
    EXPECT_NEAR(perform(Command::Load{longer, {}, false}).length.value_or(0), 12.0, 0.01);
    EXPECT_NEAR(perform(Command::Seek{11}).length.value_or(0), 12.0, 0.01);
    // Within a second, the song's own length stands.
    const Track close = track(files.make("close.wav", Tone{2.5, 440, 8000, 1, {}}), "Close", 2);
    EXPECT_EQ(perform(Command::Load{close, {}, false}).length, std::nullopt);
}

TEST_F(LocalEngineTest, ResumeWithNothingLoadedStaysStopped)
{
    const EngineReport report = perform(Command::Resume{});
    EXPECT_EQ(report.status, PlaybackStatus::stopped);
    EXPECT_EQ(report.current, std::nullopt);
    EXPECT_EQ(perform(Command::Seek{12}).status, PlaybackStatus::stopped);
    EXPECT_EQ(perform(Command::Previous{true}).current, std::nullopt);
}

TEST_F(LocalEngineTest, ASeekAtOrPastTheEndFinishesTheTrack)
{
    const Track a = track(files.make("a.flac", Tone{1.0, 440, 44100, 2, {}}), "A", 1);
    const Track b = track(files.make("b.flac", Tone{1.0, 440, 44100, 2, {}}), "B", 1);
    perform(Command::Load{a, {b}, true});
    ASSERT_TRUE(heard());
    ASSERT_TRUE(playFor(0.1));
    EXPECT_EQ(perform(Command::Seek{1.0}).status, PlaybackStatus::playing);
    ASSERT_TRUE(renderUntil([&] { return engine.report().current == b; }));
    ASSERT_TRUE(heard());

    perform(Command::Pause{});
    perform(Command::Seek{60});
    const std::size_t told = spontaneous.size();
    for (int i = 0; i < 5; ++i) {
        output->render(1024);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(spontaneous.size(), told); // paused: nothing moves
    perform(Command::Resume{});
    ASSERT_TRUE(renderUntil([&] { return spontaneous.size() > told; }));
    EXPECT_EQ(spontaneous.back().status, PlaybackStatus::stopped);
}

TEST_F(LocalEngineTest, FilesThatCannotPlayFailTheCommandAndLeaveTheEngineUsable)
{
    const std::string good = files.make("good.wav", Tone{1.0, 440, 44100, 2, {}});
    QFile goodFile(QString::fromStdString(good));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const std::vector<std::string> bad{files.path("missing.flac").toStdString(),
                                       files.write("notes.mp3", "not audio at all"),
                                       files.write("cut.wav", goodFile.read(78))};
    for (const std::string& path : bad) {
        try {
            perform(Command::Load{track(path, "Bad", 1), {}, true});
            ADD_FAILURE() << "loaded " << path;
        } catch (const AudioError& error) {
            EXPECT_NE(std::string(error.what()).find(QFileInfo(QString::fromStdString(path)).fileName().toStdString()),
                      std::string::npos);
        }
    }
    try {
        perform(Command::Load{Track(ItemRef::catalog("1440857781"), "Moonlight", "Artist", "Album", 200), {}, true});
        ADD_FAILURE() << "loaded a catalog song";
    } catch (const MusicKitEngine::EngineError& error) {
        EXPECT_STREQ(error.what(), "Moonlight is not available to play.");
    }
    try {
        perform(Command::LoadCollection{Collection(ItemRef::catalog("pl.1"), ItemKind::playlist, "Mix", "", {}, false),
                                        false});
        ADD_FAILURE() << "loaded a collection";
    } catch (const MusicKitEngine::EngineError& error) {
        EXPECT_STREQ(error.what(), "That collection is not available to play.");
    }

    const Track playable = track(good, "Good", 1);
    EXPECT_EQ(perform(Command::Load{playable, {}, true}).current, playable);
    ASSERT_TRUE(playFor(0.2));
}

TEST_F(LocalEngineTest, AFileThatFailsAfterACompletionStopsAndSaysSo)
{
    const Track a = track(files.make("a.wav", Tone{0.2, 440, 44100, 2, {}}), "A", 0.2);
    const Track gone = track(files.path("gone.wav").toStdString(), "Gone", 1);
    std::vector<PlaybackEngine::Failure> failures;
    engine.onFailure = [&failures](const PlaybackEngine::Failure& failure) { failures.push_back(failure); };
    perform(Command::Load{a, {gone}, true});
    ASSERT_TRUE(renderUntil([&] { return engine.report().status == PlaybackStatus::stopped; }));
    EXPECT_EQ(spontaneous.back().status, PlaybackStatus::stopped);
    EXPECT_EQ(engine.report().status, PlaybackStatus::stopped);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].message.starts_with("Gone can't be played: ")) << failures[0].message;
    EXPECT_TRUE(failures[0].stopped);
}

TEST_F(LocalEngineTest, TheEqualizerShapesPlaybackAndKeepsBandsThatGetNoGain)
{
    const Track sine = track(files.make("sine.wav", Tone{4.0, 1000, 44100, 1, {}}), "Sine", 4);
    std::vector<float> gains(12, 0.0F);
    gains[4] = -12; // the 1 kHz band; the two surplus gains are ignored
    engine.setEQ(gains, 0);
    perform(Command::Load{sine, {}, true});
    ASSERT_TRUE(playFor(0.5));
    EXPECT_NEAR(rmsOfPlayedBuffers(8), 0.0884 / 3.98, 0.002);

    engine.setEQ({0, 0, 0}, 6); // bands 0 to 2 only: the 1 kHz cut stays, the preamp lifts by 6 dB
    output->render(1024);
    EXPECT_NEAR(rmsOfPlayedBuffers(8), 0.0884 / 3.98 * 2, 0.003);
}

TEST_F(LocalEngineTest, EveryOutputBufferReachesTheTapAndItsRing)
{
    const Track a = track(files.make("a.wav", Tone{2.0, 440, 44100, 2, {}}), "A", 2);
    const Track b = track(files.make("b.wav", Tone{2.0, 440, 44100, 2, {}}), "B", 2);
    test::TempDir ringFolder;
    auto ring = MilkdropRing::open(ringFolder.path() / "ring", true);
    tap.setRing(ring);
    perform(Command::Load{a, {b}, true});
    ASSERT_TRUE(playFor(0.2));
    const std::uint64_t before = ring->count();
    for (int i = 0; i < 20; ++i) {
        output->render(1024);
    }
    EXPECT_EQ(ring->count(), before + 20 * 1024);
    const std::vector<float> window = tap.window(512, 0);
    EXPECT_TRUE(std::any_of(window.begin(), window.end(), [](float s) { return s != 0; }));

    perform(Command::Next{}); // a new file empties the window
    EXPECT_EQ(tap.window(512, 0), std::vector<float>(512, 0.0F));
    tap.setRing(nullptr);
}

} // namespace
} // namespace qf
