/*
 * Tests ArtworkView against a local CoverServer through a real ArtworkLoader: a cached cover
 * appears in the first paint, a blank square has a one-pixel border, the blankWhileCached counter,
 * sides and templates that never reach the server, a late response for a reused view, and how
 * settle changes what shows during a change. Covers are solid colours, so one pixel tells which
 * cover is shown.
 */
#include "app/ui/frame/ArtworkView.h"
#include "app/data/ArtworkLoader.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/tests/CoverServer.h"

#include <QPainter>

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf {
namespace {

// A 40-point side asks for 80 pixels, as pixelSide(40) gives.
constexpr qreal side = 40;
constexpr int pixels = 80;

QUrl coverUrl(const std::string& coverTemplate)
{
    const std::optional<Url> url = ArtworkRef(coverTemplate, std::nullopt, std::nullopt).url(pixels);
    return QUrl(QString::fromStdString(url->relative()));
}

ArtworkRef artwork(const std::string& coverTemplate)
{
    return ArtworkRef(coverTemplate, std::nullopt, std::nullopt);
}

// An invalid QColor stands for no image, which never equals a cover's colour.
QColor shownColour(const ArtworkView& view)
{
    return view.image().isNull() ? QColor() : view.image().pixelColor(0, 0);
}

struct ArtworkRig {
    test::CoverServer server;
    ArtworkLoader loader;

    // Waits for the loader to fetch and keep the cover, so a view made afterwards finds it cached.
    void cache(const std::string& coverTemplate)
    {
        ASSERT_TRUE(QCoro::waitFor(loader.image(coverUrl(coverTemplate), pixels)));
    }
};

TEST(ArtworkView, ACachedCoverIsInTheFirstPaintAndCountsNothing)
{
    ArtworkRig rig;
    const std::string orange = rig.server.coverTemplate("ff8000");
    rig.cache(orange);
    // blankWhileCached is a static count shared across tests, so only its change is compared.
    const int blankBefore = ArtworkView::blankWhileCached;

    ArtworkView view(artwork(orange), side, false, rig.loader);
    // grab before show already paints the cover, which is what in the first paint means.
    EXPECT_EQ(view.grab().toImage().pixelColor(20, 20), QColor(255, 128, 0));
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownColour(view), QColor(255, 128, 0));
    EXPECT_EQ(ArtworkView::blankWhileCached, blankBefore);
    // One request in all: the view used the loader's cached image instead of fetching again.
    EXPECT_EQ(rig.server.requests.load(), 1);
}

TEST(ArtworkView, ABlankSquareHasAOnePixelHairlineBorderPaintedOnce)
{
    ArtworkView view(std::nullopt, 5, false);
    const QImage shown = view.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(5, 5));
    QImage blend(1, 1, QImage::Format_ARGB32_Premultiplied);
    blend.fill(Theme::raised());
    QPainter(&blend).fillRect(0, 0, 1, 1, Theme::hairline());
    // The expected border is the hairline colour painted over the raised fill, blended the same
    // way the view's painting blends it.
    const QColor border = blend.pixelColor(0, 0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool edge = x == 0 || y == 0 || x == 4 || y == 4;
            EXPECT_EQ(shown.pixelColor(x, y).rgb(), (edge ? border : Theme::raised()).rgb()) << x << "," << y;
        }
    }
}

TEST(ArtworkView, AViewMadeBeforeItsCoverWasCachedCountsOneBlankFrame)
{
    ArtworkRig rig;
    const std::string orange = rig.server.coverTemplate("ff8000");
    ArtworkView view(artwork(orange), side, false, rig.loader);
    EXPECT_TRUE(view.image().isNull());
    rig.cache(orange);
    const int blankBefore = ArtworkView::blankWhileCached;
    view.show();
    EXPECT_EQ(shownColour(view), QColor(255, 128, 0));
    // The view was made before the cover was cached, so showing it now counts one blank frame.
    EXPECT_EQ(ArtworkView::blankWhileCached, blankBefore + 1);
}

TEST(ArtworkView, UnusableSidesAndTemplatesNeverReachTheLoader)
{
    EXPECT_EQ(ArtworkView::pixelSide(40), 80);
    // A side of 0.74 still gives one pixel rather than none.
    EXPECT_EQ(ArtworkView::pixelSide(0.74), 1);
    EXPECT_EQ(ArtworkView::pixelSide(0), 0);
    const double unusable[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), -1, 1e300};
    ArtworkRig rig;
    std::vector<std::unique_ptr<ArtworkView>> views;
    for (const double bad : unusable) {
        EXPECT_FALSE(ArtworkView::pixelSide(bad)) << bad;
        views.push_back(
            std::make_unique<ArtworkView>(artwork(rig.server.coverTemplate("00ff00")), bad, false, rig.loader));
    }
    views.push_back(std::make_unique<ArtworkView>(artwork("not a cover {w} x {h}"), side, false, rig.loader));
    for (const auto& view : views)
        view->show();
    // Gives any request the views might wrongly make time to reach the server before the count is
    // checked.
    QTest::qWait(200);
    EXPECT_EQ(rig.server.requests.load(), 0);
    for (const auto& view : views)
        EXPECT_TRUE(view->image().isNull());
}

TEST(ArtworkView, ALateCoverForAReusedViewIsDropped)
{
    ArtworkRig rig;
    const std::string late = rig.server.coverTemplate("ff0000", true);
    const std::string blue = rig.server.coverTemplate("0000ff");
    ArtworkView view(artwork(late), side, false, rig.loader);
    view.show();
    // The held red request is now in flight and blocked on the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.server.requests.load() == 1; }, 60000));

    view.setArtwork(artwork(blue));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownColour(view) == QColor(0, 0, 255); }, 60000));
    rig.server.release();
    // Once the late cover is in the loader's cache its response has come back; processing events
    // then lets any delivery to the view run, and blue must remain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.loader.cached(coverUrl(late)).has_value(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownColour(view), QColor(0, 0, 255));
}

TEST(ArtworkView, WithoutSettleAChangeBlanksAtOnceWithSettleTheOldCoverStays)
{
    ArtworkRig rig;
    const std::string orange = rig.server.coverTemplate("ff8000");
    const std::string late = rig.server.coverTemplate("00ff00", true);
    rig.cache(orange);
    ArtworkView quick(artwork(orange), side, false, rig.loader);
    ArtworkView settling(artwork(orange), side, true, rig.loader);
    quick.show();
    settling.show();

    quick.setArtwork(artwork(late));
    settling.setArtwork(artwork(late));
    // Without settle the old cover is dropped at once; with settle orange stays until green
    // arrives.
    EXPECT_TRUE(quick.image().isNull());
    EXPECT_EQ(shownColour(settling), QColor(255, 128, 0));

    rig.server.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownColour(settling) == QColor(0, 255, 0); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownColour(quick) == QColor(0, 255, 0); }, 60000));
}

} // namespace
} // namespace qf
