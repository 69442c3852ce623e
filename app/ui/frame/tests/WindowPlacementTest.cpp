#include "app/ui/frame/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace qf {
namespace {

TEST(WindowPlacement, AFrameIsMovedAndShrunkIntoTheAvailableArea)
{
    struct Case {
        const char* name;
        QRect frame;
        QRect available;
        QRect expected;
    };
    const QRect fullHd(0, 0, 1920, 1200);
    // 1920x1200 at a scale factor of 2, with a 32-pixel panel at the top.
    const QRect scaled(0, 16, 960, 584);
    const std::vector<Case> cases = {
        {"fits already", {100, 100, 1180, 760}, fullHd, {100, 100, 1180, 760}},
        {"past the right and bottom edges", {1000, 800, 1180, 760}, fullHd, {740, 440, 1180, 760}},
        {"above and left of the screen", {-300, -50, 1180, 760}, fullHd, {0, 0, 1180, 760}},
        {"larger than the screen at scale 2", {-110, -80, 1180, 760}, scaled, {0, 16, 960, 584}},
        {"taller only", {200, 0, 600, 900}, scaled, {200, 16, 600, 584}},
        {"on a second screen to the right", {1800, 100, 1180, 760}, {1920, 0, 1280, 1024}, {1920, 100, 1180, 760}},
        {"no screen area", {5, 5, 1180, 760}, QRect(), {5, 5, 1180, 760}},
    };
    for (const Case& c : cases) {
        const QRect fitted = WindowPlacement::fitted(c.frame, c.available);
        EXPECT_EQ(fitted, c.expected) << c.name;
        if (!c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(fitted)) << c.name;
        }
    }
}

TEST(WindowPlacement, TheFirstWindowFitsItsScreenEvenBelowItsMinimumSize)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setMinimumSize(available.width() + 20, 520);
    window.resize(available.width() + 400, available.height() + 300);
    WindowPlacement::fitOnScreen(window, true);
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    EXPECT_EQ(window.minimumWidth(), available.width());
}

} // namespace
} // namespace qf
