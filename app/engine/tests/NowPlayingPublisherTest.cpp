/*
 * Tests NowPlayingPublisher, which copies playback state onto a desktop now-playing center and
 * turns remote commands into store actions. FakeCenter keeps the last value of each setter, counts
 * writes and lets a test call the registered handlers. FakeArtwork holds every download on a Gate
 * signal until the test emits it. drainEvents runs work the publisher queued. Each fixture builds
 * the publisher with the fake center, the artwork source and a clock that reads `now`; start then
 * supplies a playing check and a sink that collects actions.
 */
#include "app/engine/NowPlayingPublisher.h"

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace qf {
namespace {

// Counts writes and registrations, so a test can assert that the publisher wrote nothing or
// registered each command once.
class FakeCenter : public NowPlayingCenter {
public:
    void setNowPlayingInfo(std::optional<NowPlayingInfo> value) override
    {
        info = std::move(value);
        // Clearing with nullopt counts as a write too.
        ++infoWrites;
    }
    std::optional<NowPlayingInfo> nowPlayingInfo() const override { return info; }
    void setPlaybackState(NowPlayingPlaybackState value) override
    {
        state = value;
        ++stateWrites;
    }
    void setPlaybackModes(NowPlayingRepeatMode repeat, bool shuffleOn) override
    {
        repeatMode = repeat;
        shuffle = shuffleOn;
    }
    void setHandler(RemoteCommand command, Handler handler) override
    {
        handlers[command] = std::move(handler);
        // Registering a command again replaces its handler but still adds to the count.
        ++handlerRegistrations;
    }
    void press(RemoteCommand command, std::optional<double> position = std::nullopt)
    {
        // Only the position is filled; the repeat and shuffle targets stay empty. `at` throws if
        // no handler was registered for the command, so pressing before start fails the test.
        handlers.at(command)({command, position, std::nullopt, std::nullopt});
    }
    void press(RemoteCommandEvent event) { handlers.at(event.command)(event); }

    std::optional<NowPlayingInfo> info;
    NowPlayingPlaybackState state = NowPlayingPlaybackState::stopped;
    NowPlayingRepeatMode repeatMode = NowPlayingRepeatMode::off;
    bool shuffle = false;
    std::map<RemoteCommand, Handler> handlers;
    int infoWrites = 0;
    int stateWrites = 0;
    int handlerRegistrations = 0;
};

// Holds artwork requests until the test lets each one finish.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Records each requested URL, then suspends the request until `gate` emits `opened`, so one emit
// lets every pending request finish.
struct FakeArtwork {
    std::vector<QUrl> requests;
    Gate gate;

    NowPlayingPublisher::ArtworkSource source()
    {
        return [this](QUrl url, int) -> QCoro::Task<std::optional<QImage>> {
            requests.push_back(url);
            co_await qCoro(&gate, &Gate::opened);
            QImage image(4, 4, QImage::Format_RGB32);
            // The colour is derived from the URL's hash, so a test can tell which request produced
            // the shown image.
            image.fill(QColor::fromRgb(static_cast<QRgb>(qHash(url.toString()))));
            co_return image;
        };
    }
};

// Runs what the presses queued for a later pass of the event loop: a marker queued after them runs
// after them, however long the pass takes on a busy machine; a second round runs what they queued.
void drainEvents()
{
    for (int round = 0; round < 2; ++round) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// A catalog track titled "Song <id>" by "Artist", 200 seconds long, with an artwork template only
// when one is given.
Track song(std::string_view id, std::string_view album, std::optional<std::string> artwork)
{
    std::optional<ArtworkRef> ref;
    if (artwork) {
        ref = ArtworkRef(*artwork, std::nullopt, std::nullopt);
    }
    return Track(ItemRef::catalog(id), "Song " + std::string(id), "Artist", album, 200, ref);
}

// The position is `anchor` seconds at time `date`, moving at `rate`; with anchor 10, rate 1 and
// date now - 5, elapsed reads 15.
PlaybackState stateWith(const Track& track, PlaybackStatus status, double anchor, double rate, double date)
{
    PlaybackState state;
    state.status = status;
    state.current = track;
    state.position = Position{anchor, date, rate};
    return state;
}

class NowPlayingPublisherTest : public ::testing::Test {
protected:
    void startPublisher()
    {
        // Both callbacks read fixture members when they are called, so a test can change `playing`
        // after start.
        publisher.start({[this] { return playing; }, [this](Action action) { sent.push_back(std::move(action)); }});
    }

    FakeCenter center;
    FakeArtwork artwork;
    double now = 1000;
    // Declared after `center` and `artwork`, which are constructed first; the clock reads `now`,
    // so a test moves time by changing it.
    NowPlayingPublisher publisher{center, artwork.source(), [this] { return now; }};
    bool playing = false;
    std::vector<Action> sent;
};

TEST_F(NowPlayingPublisherTest, NothingBeforeStartAndOneHandlerPerCommand)
{
    publisher.update(stateWith(song("1", "A", std::nullopt), PlaybackStatus::playing, 0, 1, now));
    // Before start an update writes no info and no state, and registers no handler.
    EXPECT_EQ(center.infoWrites + center.stateWrites + center.handlerRegistrations, 0);

    startPublisher();
    startPublisher();
    // Nine commands are pressed across these tests; the second start registers none again.
    EXPECT_EQ(center.handlerRegistrations, 9);
}

TEST_F(NowPlayingPublisherTest, CommandsBecomeActionsDecidedLater)
{
    startPublisher();
    playing = true;
    center.press(RemoteCommand::play);
    center.press(RemoteCommand::pause);
    center.press(RemoteCommand::nextTrack);
    center.press(RemoteCommand::previousTrack);
    center.press(RemoteCommand::changePlaybackPosition, 42.5);
    center.press(RemoteCommand::changePlaybackPosition);
    center.press(RemoteCommand::togglePlayPause);
    // Handlers only queue the decision; nothing reaches the store until the event loop runs.
    EXPECT_TRUE(sent.empty());
    // Pressing play while loading or playing sends nothing: the decision reads the state late.
    playing = true;
    drainEvents();

    // Seven presses give five actions: play while playing and a position change without seconds
    // send nothing, and pause sends a toggle.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<Action::TogglePlayPause>(sent[0].value));
    EXPECT_TRUE(std::holds_alternative<Action::Next>(sent[1].value));
    EXPECT_TRUE(std::holds_alternative<Action::Previous>(sent[2].value));
    ASSERT_TRUE(std::holds_alternative<Action::Seek>(sent[3].value));
    EXPECT_DOUBLE_EQ(std::get<Action::Seek>(sent[3].value).seconds, 42.5);
    EXPECT_TRUE(std::holds_alternative<Action::TogglePlayPause>(sent[4].value));
}

TEST_F(NowPlayingPublisherTest, StopGoesBackToTheStartAndShowsStoppedUntilPlayingAgain)
{
    PlaybackState state = stateWith(song("1", "A", std::nullopt), PlaybackStatus::playing, 3.3, 1, now);
    // A store that applies what stopping sends and tells the publisher, as the real one does.
    publisher.start({[&] { return state.isPlaying(); },
                     [&](Action action) {
                         if (std::holds_alternative<Action::TogglePlayPause>(action.value)) {
                             state.status = state.isPlaying() ? PlaybackStatus::paused : PlaybackStatus::playing;
                         }
                         if (const auto* seek = std::get_if<Action::Seek>(&action.value)) {
                             // Rate 0 holds the position at the seek target, so elapsed reads
                             // exactly `seconds`.
                             state.position = Position{seek->seconds, now, 0};
                         }
                         sent.push_back(std::move(action));
                         // Updating inside the sink is how the publisher learns the result of each
                         // action before the next one is decided.
                         publisher.update(state);
                     }});
    publisher.update(state);

    center.press(RemoteCommand::stop);
    drainEvents();
    // Stop while playing sends a toggle to pause, then a seek to 0.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Action::TogglePlayPause>(sent[0].value));
    ASSERT_TRUE(std::holds_alternative<Action::Seek>(sent[1].value));
    EXPECT_DOUBLE_EQ(std::get<Action::Seek>(sent[1].value).seconds, 0);
    // The store is merely paused, yet the center shows stopped.
    EXPECT_EQ(center.state, NowPlayingPlaybackState::stopped);
    EXPECT_DOUBLE_EQ(center.info->elapsed, 0);

    // Stopped already: only back to the start again.
    center.press(RemoteCommand::stop);
    drainEvents();
    // Already paused, a second stop adds only the seek to 0.
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(center.state, NowPlayingPlaybackState::stopped);

    center.press(RemoteCommand::play);
    drainEvents();
    // Play leaves the stopped display, and a later pause shows paused instead of stopped.
    EXPECT_EQ(center.state, NowPlayingPlaybackState::playing);
    center.press(RemoteCommand::pause);
    drainEvents();
    EXPECT_EQ(center.state, NowPlayingPlaybackState::paused);
}

TEST_F(NowPlayingPublisherTest, RepeatAndShuffleAreShownAndChangedThroughTheStoresActions)
{
    startPublisher();
    PlaybackState state;
    state.repeatMode = RepeatMode::all;
    state.shuffle = true;
    publisher.update(state);
    EXPECT_EQ(center.repeatMode, NowPlayingRepeatMode::all);
    EXPECT_TRUE(center.shuffle);

    // Counts the sent actions whose type is that of the argument.
    const auto count = [&](auto actionCase) {
        return std::count_if(sent.begin(), sent.end(), [&](const Action& action) {
            return std::holds_alternative<decltype(actionCase)>(action.value);
        });
    };
    // Each case gives the store's mode, the requested mode and how many CycleRepeat actions reach
    // it; the counts fit a cycle off, all, one, off.
    const struct {
        RepeatMode from;
        NowPlayingRepeatMode wanted;
        long cycles;
    } cases[] = {
        {RepeatMode::off, NowPlayingRepeatMode::all, 1}, {RepeatMode::off, NowPlayingRepeatMode::one, 2},
        {RepeatMode::one, NowPlayingRepeatMode::off, 1}, {RepeatMode::all, NowPlayingRepeatMode::off, 2},
        {RepeatMode::one, NowPlayingRepeatMode::one, 0},
    };
    for (const auto& example : cases) {
        state.repeatMode = example.from;
        // The publisher must see the starting mode before the press, since the number of cycles is
        // worked out from it.
        publisher.update(state);
        sent.clear();
        center.press({RemoteCommand::changeRepeatMode, std::nullopt, example.wanted, std::nullopt});
        drainEvents();
        EXPECT_EQ(count(Action::CycleRepeat{}), example.cycles) << static_cast<int>(example.from);
        // Only cycle actions are sent, never a direct set.
        EXPECT_EQ(sent.size(), static_cast<std::size_t>(example.cycles));
    }

    sent.clear();
    center.press({RemoteCommand::changeShuffleMode, std::nullopt, std::nullopt, true});
    drainEvents();
    // Shuffle is already on, so asking for on sends nothing; asking for off sends one toggle.
    EXPECT_TRUE(sent.empty());
    center.press({RemoteCommand::changeShuffleMode, std::nullopt, std::nullopt, false});
    drainEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::ToggleShuffle>(sent[0].value));
}

TEST_F(NowPlayingPublisherTest, InformationFollowsTheState)
{
    startPublisher();
    const Track track = song("1", "A", std::nullopt);

    // Loading, nothing is heard yet, and how long the track plays is the engine's to tell.
    PlaybackState loading = stateWith(track, PlaybackStatus::loading, 0, 0, now);
    publisher.update(loading);
    ASSERT_TRUE(center.info);
    EXPECT_EQ(center.info->title, "Song 1");
    EXPECT_EQ(center.info->album, "A");
    EXPECT_DOUBLE_EQ(center.info->duration, 0);
    // With no audible length for this track the duration is 0 and marked pending.
    EXPECT_TRUE(center.info->lengthPending);
    EXPECT_DOUBLE_EQ(center.info->playbackRate, 0);
    // Loading shows as paused with rate 0.
    EXPECT_EQ(center.state, NowPlayingPlaybackState::paused);
    EXPECT_FALSE(center.info->artwork);
    loading.audibleLength = PlaybackState::AudibleLength{track.ref(), 8};
    publisher.update(loading);
    EXPECT_DOUBLE_EQ(center.info->duration, 8);
    EXPECT_FALSE(center.info->lengthPending);
    EXPECT_EQ(center.state, NowPlayingPlaybackState::paused);

    publisher.update(stateWith(track, PlaybackStatus::playing, 10, 1, now - 5));
    EXPECT_DOUBLE_EQ(center.info->elapsed, 15);
    EXPECT_DOUBLE_EQ(center.info->playbackRate, 1);
    // Once playing without an audible length, the duration comes from the track's 200 seconds.
    EXPECT_DOUBLE_EQ(center.info->duration, 200);
    EXPECT_EQ(center.state, NowPlayingPlaybackState::playing);

    publisher.update(stateWith(track, PlaybackStatus::paused, 15, 0, now));
    now += 30;
    // Paused at rate 0, thirty seconds later elapsed is still 15.
    publisher.update(stateWith(track, PlaybackStatus::paused, 15, 0, now - 30));
    EXPECT_DOUBLE_EQ(center.info->elapsed, 15);
    EXPECT_EQ(center.state, NowPlayingPlaybackState::paused);

    // A song that plays only its preview is as long as the preview.
    PlaybackState preview = stateWith(track, PlaybackStatus::playing, 40, 1, now);
    preview.audibleLength = PlaybackState::AudibleLength{track.ref(), 30};
    publisher.update(preview);
    EXPECT_DOUBLE_EQ(center.info->duration, 30);
    // Anchor 40 exceeds the 30-second audible length, so elapsed is held at 30.
    EXPECT_DOUBLE_EQ(center.info->elapsed, 30);

    publisher.update(PlaybackState());
    // An empty state clears the info and shows stopped.
    EXPECT_FALSE(center.info);
    EXPECT_EQ(center.state, NowPlayingPlaybackState::stopped);
    // None of these tracks has an artwork template, so nothing was requested.
    EXPECT_TRUE(artwork.requests.empty());
}

TEST_F(NowPlayingPublisherTest, TrackNumberAndALocalFilesLocationAreShown)
{
    startPublisher();
    Track numbered = song("1", "A", std::nullopt);
    numbered.setTrackNumber(7);
    publisher.update(stateWith(numbered, PlaybackStatus::playing, 0, 1, now));
    ASSERT_TRUE(center.info);
    EXPECT_EQ(center.info->trackNumber, 7);
    // A catalog track carries no file URL.
    EXPECT_TRUE(center.info->fileUrl.isEmpty());

    const Track local(ItemRef::local(Url::fromLocalPath("/music/Night & Day #1.flac")), "Night", "Ada", "B", 90);
    publisher.update(stateWith(local, PlaybackStatus::playing, 0, 1, now));
    EXPECT_EQ(center.info->trackNumber, std::nullopt);
    // Space, `&` and `#` in the path are percent-encoded.
    EXPECT_EQ(center.info->fileUrl, "file:///music/Night%20%26%20Day%20%231.flac");

    // A name that is not valid text keeps its bytes.
    const Track raw(ItemRef::local(Url::fromLocalPath("/music/01 Intro\xff.wav")), "Intro", "Ada", "B", 8);
    publisher.update(stateWith(raw, PlaybackStatus::playing, 0, 1, now));
    EXPECT_EQ(center.info->fileUrl, "file:///music/01%20Intro%FF.wav");
}

TEST_F(NowPlayingPublisherTest, ATrackNumberIsShownOnlyWhenItIsAPositiveNumberTheDesktopCanHold)
{
    startPublisher();
    constexpr std::int64_t intMax = std::numeric_limits<int>::max();
    // Only numbers from 1 up to the largest int are shown; zero, negatives and anything beyond int
    // give none.
    const std::vector<std::pair<std::optional<std::int64_t>, std::optional<int>>> cases = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},
        {-3, std::nullopt},
        {1, 1},
        {12, 12},
        {intMax, static_cast<int>(intMax)},
        {intMax + 1, std::nullopt},
        {std::numeric_limits<std::int64_t>::max(), std::nullopt},
    };
    // Each after a numbered track, so that a number left over from the one before shows.
    Track before = song("0", "A", std::nullopt);
    before.setTrackNumber(5);
    for (const auto& [number, shown] : cases) {
        // Each case first shows a track numbered 5, so a number left over from it would fail the
        // check.
        publisher.update(stateWith(before, PlaybackStatus::playing, 0, 1, now));
        Track track = song("1", "A", std::nullopt);
        track.setTrackNumber(number);
        publisher.update(stateWith(track, PlaybackStatus::playing, 0, 1, now));
        ASSERT_TRUE(center.info);
        EXPECT_EQ(center.info->trackNumber, shown) << (number ? std::to_string(*number) : "none");
    }
}

TEST_F(NowPlayingPublisherTest, ArtworkLoadsOncePerTemplateAndLateImagesAreDropped)
{
    startPublisher();
    const std::string coverA = "https://art.example/a/{w}x{h}.jpg";
    const std::string coverB = "https://art.example/b/{w}x{h}.jpg";

    publisher.update(stateWith(song("1", "A", coverA), PlaybackStatus::playing, 0, 1, now));
    ASSERT_EQ(artwork.requests.size(), 1u);
    // The `{w}` and `{h}` placeholders are filled with 600.
    EXPECT_EQ(artwork.requests[0].toString(), "https://art.example/a/600x600.jpg");

    // The track changes while the first cover is still downloading.
    publisher.update(stateWith(song("2", "B", coverB), PlaybackStatus::playing, 0, 1, now));
    // The second request starts while the first is still held.
    ASSERT_EQ(artwork.requests.size(), 2u);
    // One emit releases both held requests.
    emit artwork.gate.opened();
    drainEvents();
    ASSERT_TRUE(center.info);
    ASSERT_TRUE(center.info->artwork);
    // artworkKey is the template of the artwork being shown, here B's.
    EXPECT_EQ(publisher.artworkKey(), coverB);
    // The first cover arrived too, but late: what shows is the second one.
    const QRgb expected = static_cast<QRgb>(qHash(QStringLiteral("https://art.example/b/600x600.jpg"))) | 0xff000000u;
    EXPECT_EQ(center.info->artwork->pixel(0, 0), expected);
    // The cache key tells whether a later write reuses this same image.
    const qint64 coverBKey = center.info->artwork->cacheKey();

    // Same album: the cached artwork goes out with the first write, and nothing is downloaded.
    publisher.update(stateWith(song("3", "B", coverB), PlaybackStatus::playing, 0, 1, now));
    // Same template as before, so no new request is made.
    EXPECT_EQ(artwork.requests.size(), 2u);
    ASSERT_TRUE(center.info->artwork);
    EXPECT_EQ(center.info->artwork->cacheKey(), coverBKey);

    // No artwork: the cache is cleared and nothing is downloaded.
    publisher.update(stateWith(song("4", "C", std::nullopt), PlaybackStatus::playing, 0, 1, now));
    EXPECT_EQ(artwork.requests.size(), 2u);
    EXPECT_FALSE(center.info->artwork);
    // A track without artwork leaves no artworkKey.
    EXPECT_FALSE(publisher.artworkKey());
}

} // namespace
} // namespace qf

#include "NowPlayingPublisherTest.moc"
