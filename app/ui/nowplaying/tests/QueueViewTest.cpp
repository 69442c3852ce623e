/*
 * Checks that the queue view's status row mirrors the store's state and that its buttons send
 * actions to the store rather than change anything themselves. Each case builds a fresh recording
 * store holding an app state with a repeat mode, a shuffle flag and some queue entries, and builds
 * the view over it. It then reads the count label and both buttons, clicks shuffle and then
 * repeat, and inspects what the store recorded.
 */
#include "app/ui/nowplaying/QueueView.h"

#include "app/ui/frame/IconButton.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/testing/RecordingStore.h"
#include "core/RandomEngine.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

Track catalogSong()
{
    return Track(ItemRef::catalog("c1"), "Catalog Song", "Catalog Artist", "Album", 200,
                 ArtworkRef("", 0x336699u, std::nullopt));
}

TEST(QueueView, StatusLineFollowsQueueShuffleAndRepeat)
{
    const struct {
        RepeatMode mode;
        bool shuffle;
        std::size_t entries;
        const char* symbol;
        const char* repeatLabel;
        bool repeatActive;
    } cases[] = {
        {RepeatMode::off, false, 0, "repeat", "Repeat off", false},
        {RepeatMode::all, true, 3, "repeat", "Repeat all", true},
        {RepeatMode::one, false, 12, "repeat.1", "Repeat one", true},
    };
    // One seeded engine serves every case, so the entry ids come out the same on every run.
    RandomEngine random(7);
    for (const auto& c : cases) {
        // A fresh store per case, so sent holds only this case's two clicks.
        RecordingStore store;
        AppState state;
        state.playback.repeatMode = c.mode;
        state.playback.shuffle = c.shuffle;
        for (std::size_t i = 0; i < c.entries; ++i)
            state.playback.upNext.push_back(QueueEntry{Uuid::random(random), catalogSong(), false});
        store.current = state;
        QueueView view(store);
        // The count is the number of upNext entries, zero included: the first case expects "QUEUE
        // · 0".
        EXPECT_EQ(view.countLabel().text(), QStringLiteral("QUEUE · %1").arg(c.entries));
        EXPECT_EQ(view.shuffleButton().isActive(), c.shuffle);
        EXPECT_EQ(view.shuffleButton().accessibleName(), c.shuffle ? "Shuffle on" : "Shuffle off");
        EXPECT_EQ(view.repeatButton().symbol(), c.symbol);
        EXPECT_EQ(view.repeatButton().accessibleName(), c.repeatLabel);
        EXPECT_EQ(view.repeatButton().isActive(), c.repeatActive);
        EXPECT_EQ(view.shuffleButton().objectName(), "shuffle");
        EXPECT_EQ(view.repeatButton().objectName(), "repeat");
        view.shuffleButton().click();
        view.repeatButton().click();
        // ASSERT ends this case before sent is indexed if fewer than two actions were recorded.
        ASSERT_EQ(store.sent.size(), 2u);
        // Shuffle was clicked first, so its action must sit at index 0 and repeat's at index 1.
        EXPECT_TRUE(std::holds_alternative<Action::ToggleShuffle>(store.sent[0].value));
        EXPECT_TRUE(std::holds_alternative<Action::CycleRepeat>(store.sent[1].value));
    }
}

} // namespace
} // namespace qf
