/*
 * Checks the playback value types. Position extrapolates elapsed time from an anchor, a date and a
 * rate, and clamps the result to a finite, non-negative number. PlaybackState caps that value by
 * the current track's duration, reports which statuses count as playing, compares and hashes its
 * fields, and survives a keyed encode/decode round trip. RepeatMode cycles through three modes and
 * parses only exact raw names. Uuid::random makes version-four ids whose 36-character text parses
 * back to the same id, while malformed text is rejected.
 */
#include "core/PlaybackState.h"
#include "core/Dates.h"
#include "core/EngineReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qf;

namespace {

// Builds a catalog track whose only varying field is its duration, so a test can probe how elapsed
// time is capped.
Track trackOf(double duration)
{
    return Track(ItemRef::catalog("1"), "T", "A", "B", duration);
}

// NaN and infinity check that a broken anchor, date or clock reading never shows up in an elapsed
// value.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

// Elapsed is anchor + (now − date) × rate. For {10, 100, 1}, reading at 104 gives 10 + 4 = 14 and
// reading at 95 gives 5. Reading at 80 would give −10, so it clamps to 0. For {10, −infinity, 0},
// the sum (104 + infinity) × 0 would be NaN, so the expected 10 shows the date is not used at rate
// 0.
TEST(Position, ElapsedIsExtrapolatedAndNeverNegativeOrNaN)
{
    struct Case {
        Position position;
        double now;
        double expected;
    } cases[] = {
        {Position::zero(), 1e9, 0},     {Position::zero(), Dates::distantPast - 5, 0},
        {{10, 100, 1}, 104, 14},        {{10, 100, 1}, 95, 5}, // read before its date
        {{10, 100, 1}, 80, 0},                                 // would go below 0
        {{10, 100, 0}, 1000, 10},                              // halted
        {{notANumber, 100, 1}, 104, 0}, {{10, notANumber, 1}, 104, 0},
        {{10, 100, 1}, -infinity, 0},   {{10, -infinity, 0}, 104, 10}, // halted clock ignores a broken date
    };
    for (const Case& c : cases) {
        // Printing the three inputs lets a failing case be identified in the table.
        EXPECT_EQ(c.position.elapsed(c.now), c.expected) << c.position.anchor << " " << c.position.date << " " << c.now;
    }
}

TEST(PlaybackState, ElapsedIsCappedByCurrentDuration)
{
    PlaybackState state;
    // A fresh state has a zero position, and its elapsed time stays 0 however late the clock
    // reads.
    EXPECT_EQ(state.elapsed(500), 0);
    state.position = Position{190, 1000, 1};
    EXPECT_EQ(state.elapsed(1015), 205);
    state.current = trackOf(200);
    // 190 + (1015 − 1000) × 1 = 205 with no track; a 200-second track caps it at 200.
    EXPECT_EQ(state.elapsed(1015), 200);
    state.current = trackOf(0);
    // A zero or negative duration caps elapsed at 0.
    EXPECT_EQ(state.elapsed(1015), 0);
    state.current = trackOf(-3);
    EXPECT_EQ(state.elapsed(1015), 0);
    state.current = trackOf(notANumber);
    // A NaN duration imposes no cap, so the extrapolated 205 passes through.
    EXPECT_EQ(state.elapsed(1015), 205);
}

TEST(PlaybackState, FreshStateModesAndEquality)
{
    PlaybackState fresh;
    EXPECT_EQ(fresh.status, PlaybackStatus::stopped);
    EXPECT_EQ(fresh.position, Position::zero());
    EXPECT_EQ(fresh.position.date, Dates::distantPast);
    EXPECT_FALSE(fresh.isPlaying());
    // Loading counts as playing just like playing; paused does not, nor does the default stopped
    // status.
    for (auto [status, playing] :
         {std::pair{PlaybackStatus::loading, true}, {PlaybackStatus::playing, true}, {PlaybackStatus::paused, false}}) {
        fresh.status = status;
        EXPECT_EQ(fresh.isPlaying(), playing);
    }
    // Three steps of next return to the start mode, so the modes form a cycle of three; off is
    // followed by all.
    for (RepeatMode mode : allRepeatModes) {
        EXPECT_EQ(next(next(next(mode))), mode);
    }
    EXPECT_EQ(next(RepeatMode::off), RepeatMode::all);
    // Raw names match case-sensitively, so "One" and the unknown "buffering" both give an empty
    // optional.
    EXPECT_EQ(fromRawValue<RepeatMode>("one"), RepeatMode::one);
    EXPECT_FALSE(fromRawValue<RepeatMode>("One"));
    EXPECT_FALSE(fromRawValue<PlaybackStatus>("buffering"));

    // Equality covers the generation and the position's date. The test also expects the two
    // states' hashes to differ when only the date differs.
    PlaybackState a;
    PlaybackState b;
    b.generation = 1;
    EXPECT_NE(a, b);
    b = a;
    b.position.date = 1;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<PlaybackState>{}(a), std::hash<PlaybackState>{}(b));
}

// Every field is set to a non-default value, so a field dropped by encode or decode breaks the
// equality. Enums encode as their raw names. A fresh state has no "current" key at all and still
// decodes back to itself.
TEST(PlaybackState, KeyedEncodingRoundTrips)
{
    // The fixed seed makes the queue entry ids the same on every run.
    std::mt19937_64 random(7);
    PlaybackState state;
    state.status = PlaybackStatus::paused;
    state.current = trackOf(200);
    state.context = Collection(ItemRef::catalog("al"), ItemKind::album, "Album", "Artist");
    state.upNext = {QueueEntry{Uuid::random(random), trackOf(10), true}};
    state.history = {QueueEntry{Uuid::random(random), trackOf(20), false}};
    state.position = Position{12, 3000, 0};
    state.shuffle = true;
    state.repeatMode = RepeatMode::all;
    state.generation = 42;
    state.error = "Failed";
    KeyedValue encoded = state.encode();
    EXPECT_EQ(encoded.at("repeatMode"), KeyedValue("all"));
    EXPECT_EQ(encoded.at("status"), KeyedValue("paused"));
    EXPECT_EQ(PlaybackState::decode(encoded), state);

    PlaybackState fresh;
    EXPECT_EQ(fresh.encode().find("current"), nullptr);
    EXPECT_EQ(PlaybackState::decode(fresh.encode()), fresh);
}

TEST(Uuid, RandomIsVersionFourAndTextRoundTrips)
{
    std::mt19937_64 random(1);
    Uuid id = Uuid::random(random);
    std::string text = id.toString();
    ASSERT_EQ(text.size(), 36u);
    // Character 14 of the 8-4-4-4-12 text is the version digit, and '4' marks a random id.
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(Uuid::fromString(text), id);
    EXPECT_NE(Uuid::random(random), id);
    // Rejected: a text one character short (35), and a text with a separator replaced by 'x'.
    EXPECT_FALSE(Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5"));
    EXPECT_FALSE(Uuid::fromString("E621E1F8xC36C-495A-93FC-0C247A3E6E5F"));
    // Parsing accepts lowercase hex, and toString writes it back in uppercase.
    EXPECT_EQ(Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->toString(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}
