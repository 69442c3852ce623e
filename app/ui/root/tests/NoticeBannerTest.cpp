/*
 * Checks the notice banner against a RecordingStore. BannerRig writes a text into the store's
 * current notice, refreshes the banner, and counts the DismissNotice actions the banner sends
 * back. Timers go through ManualTimers, which only records each delay and callback. A test makes a
 * notice expire by calling a pending callback itself, in any order, and even after the banner has
 * been deleted.
 */
#include "app/ui/root/NoticeBanner.h"
#include "app/ui/testing/RecordingStore.h"

#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Holds the banner's timers so the test decides when each one's time is up.
struct ManualTimers {
    struct Pending {
        std::chrono::milliseconds delay;
        std::function<void()> then;
    };
    std::vector<Pending> pending;

    // Nothing here ever runs a callback or removes an entry, so pending[i] keeps its place after
    // it fires and indexes count every schedule call made so far.
    NoticeBanner::Schedule schedule()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> then) {
            pending.push_back({delay, std::move(then)});
        };
    }
};

struct BannerRig {
    RecordingStore store;
    ManualTimers timers;
    QWidget window;
    // Declared after store, timers and window, so all three are built before this initializer
    // hands them to the banner.
    NoticeBanner* banner = new NoticeBanner(store, &window, timers.schedule());

    BannerRig()
    {
        window.resize(900, 600);
        window.show();
    }

    void notice(std::optional<std::string> text)
    {
        store.current.notice = std::move(text);
        banner->refresh();
    }

    int dismissals() const
    {
        // Counts only DismissNotice actions; any other action the banner sends is ignored.
        return static_cast<int>(std::count_if(store.sent.begin(), store.sent.end(), [](const Action& action) {
            return std::holds_alternative<Action::DismissNotice>(action.value);
        }));
    }
};

TEST(NoticeBanner, AbsentWithoutANoticeAndShownAtTheTopCentre)
{
    BannerRig rig;
    EXPECT_FALSE(rig.banner->isVisible());
    EXPECT_TRUE(rig.timers.pending.empty());

    rig.notice("The album could not be found.");
    EXPECT_TRUE(rig.banner->isVisible());
    EXPECT_EQ(rig.banner->text(), QStringLiteral("The album could not be found."));
    EXPECT_EQ(rig.banner->y(), NoticeBanner::topOffset);
    // The window is 900 wide, so a centred banner has its centre at x 450 (give or take 1 for an
    // odd width). Its width leaves at least 24 on each side: 900 - 48 = 852.
    EXPECT_NEAR(rig.banner->geometry().center().x(), 450, 1);
    EXPECT_LE(rig.banner->width(), 900 - 48);

    rig.notice(std::nullopt);
    EXPECT_FALSE(rig.banner->isVisible());
}

TEST(NoticeBanner, ExpiresAfterItsTimeRestartedOnlyByANewText)
{
    BannerRig rig;
    rig.notice("First");
    ASSERT_EQ(rig.timers.pending.size(), 1u);
    EXPECT_EQ(rig.timers.pending[0].delay, std::chrono::milliseconds(6000));

    // The same text again keeps the running timer.
    rig.notice("First");
    EXPECT_EQ(rig.timers.pending.size(), 1u);

    // A different text gets a full time of its own; the first timer then sends nothing.
    rig.notice("Second");
    ASSERT_EQ(rig.timers.pending.size(), 2u);
    rig.timers.pending[0].then();
    EXPECT_EQ(rig.dismissals(), 0);
    rig.timers.pending[1].then();
    EXPECT_EQ(rig.dismissals(), 1);
}

TEST(NoticeBanner, ATimerOutlivingItsNoticeSendsNothing)
{
    BannerRig rig;
    rig.notice("Gone soon");
    // Clearing the notice leaves its timer in pending, so the next line can fire it after the
    // notice is gone.
    rig.notice(std::nullopt);
    rig.timers.pending[0].then();
    EXPECT_EQ(rig.dismissals(), 0);

    rig.notice("Gone soon");
    ASSERT_EQ(rig.timers.pending.size(), 2u);
    // The banner's queued callback stays in pending after the delete, so calling it next checks
    // that a late expiry still sends nothing.
    delete rig.banner;
    rig.timers.pending[1].then();
    EXPECT_EQ(rig.dismissals(), 0);
}

TEST(NoticeBanner, AClickDismisses)
{
    BannerRig rig;
    rig.notice("Click me");
    QTest::mouseClick(rig.banner, Qt::LeftButton);
    EXPECT_EQ(rig.dismissals(), 1);
}

} // namespace
} // namespace qf
