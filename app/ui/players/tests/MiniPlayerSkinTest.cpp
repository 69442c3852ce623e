#include "app/skin/SkinnedPlayerView.h"
#include "app/skin/tests/GeneratedSkin.h"
#include "app/store/tests/StoreFakes.h"
#include "app/ui/players/MiniPlayerController.h"
#include "app/ui/players/MiniPlayerView.h"

#include <QAction>
#include <QApplicationStateChangeEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A store and a skin library whose kept copy lives in the rig's own folder.
struct MiniRig {
    MiniRig()
    {
        QSettings().remove(QStringLiteral("WindowFrames/MiniPlayer"));
        std::filesystem::create_directories(scratch.path());
    }

    void keep(const test::Bytes& archive)
    {
        QFile file(library.storedPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(archive.data()), static_cast<qint64>(archive.size()));
    }

    test::StoreRig rig;
    test::TempDir scratch;
    SkinLibrary library{QString::fromStdString((scratch.path() / "skin.wsz").string()), [](const QString&) {}};
};

TEST(MiniPlayerSkin, AKeptSkinTurnsThePanelIntoTheSkinnedWindowUntilThePlainStyleIsChosen)
{
    MiniRig mini;
    mini.keep(test::GeneratedSkin::archive("[Normal]\nNumPoints=4\nPointList=3,0, 272,0, 272,116, 3,116\n"));
    MiniPlayerController controller(*mini.rig.store, mini.library);
    EXPECT_EQ(controller.panel().size(), QSize(MiniPlayerController::width, MiniPlayerController::height));
    EXPECT_FALSE(controller.skinned());

    // The kept copy is read in the background; a quick read may already be in use when toggle returns.
    controller.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return controller.skinned() != nullptr; }, 60000));
    EXPECT_EQ(controller.skinned()->skin()->name(), "Saved");
    EXPECT_EQ(controller.panel().size(), QSize(SkinnedPlayerView::width, SkinnedPlayerView::height));
    EXPECT_TRUE(controller.panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(controller.panel().isVisible());
    EXPECT_FALSE(controller.panel().mask().contains(QPoint(1, 100)));
    EXPECT_TRUE(controller.panel().mask().contains(QPoint(10, 100)));
    // The plain face's menu now offers the way back.
    QMenu& options = controller.plain().options();
    emit options.aboutToShow();
    ASSERT_EQ(options.actions().size(), 4);
    EXPECT_EQ(options.actions()[1]->text(), "Use Zivoduvav Style");
    EXPECT_EQ(options.actions()[3]->text(), "Show Quillfern");

    // Without a copy to put in the trash, so nothing reaches a trash folder outside the rig.
    QFile::remove(mini.library.storedPath());
    mini.library.clear();
    EXPECT_FALSE(controller.skinned());
    EXPECT_EQ(controller.panel().size(), QSize(MiniPlayerController::width, MiniPlayerController::height));
    EXPECT_TRUE(controller.panel().windowFlags().testFlag(Qt::FramelessWindowHint)) << "no title bar either way";
    EXPECT_TRUE(controller.panel().mask().isEmpty());
    EXPECT_TRUE(controller.panel().isVisible());
}

const char* const squareMask = "[Normal]\nNumPoints=4\nPointList=0,0, 275,0, 275,116, 0,116\n";

TEST(MiniPlayerSkin, ChangingFaceKeepsTheBottomLeftCorner)
{
    MiniRig mini;
    MiniPlayerController controller(*mini.rig.store, mini.library);
    controller.toggle();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    controller.panel().move(available.left() + 20, available.bottom() - 300);
    controller.toggle();
    const QRect plain = controller.panel().frameGeometry();

    // Shown again at the kept frame, then the kept skin arrives.
    mini.keep(test::GeneratedSkin::archive(squareMask));
    controller.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return controller.skinned() != nullptr; }, 60000));
    const QRect skinned = controller.panel().geometry();
    EXPECT_EQ(skinned.size(), QSize(SkinnedPlayerView::width, SkinnedPlayerView::height));
    EXPECT_EQ(skinned.bottomLeft(), plain.bottomLeft());

    QFile::remove(mini.library.storedPath());
    mini.library.clear();
    EXPECT_EQ(controller.panel().size(), QSize(MiniPlayerController::width, MiniPlayerController::height));
    EXPECT_EQ(controller.panel().geometry().bottomLeft(), skinned.bottomLeft());
}

TEST(MiniPlayerSkin, ASkinnedFaceGrownFromTheDefaultPlaceStaysInsideTheScreen)
{
    MiniRig mini;
    mini.keep(test::GeneratedSkin::archive(squareMask));
    MiniPlayerController controller(*mini.rig.store, mini.library);
    controller.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return controller.skinned() != nullptr; }, 60000));

    // The default place is 360 from the right and 110 below the top: the 550 by 232 face would
    // reach past both edges.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect skinned = controller.panel().geometry();
    EXPECT_TRUE(available.contains(skinned)) << skinned.x() << "," << skinned.y();
    EXPECT_EQ(skinned.right(), available.right());
    EXPECT_EQ(skinned.top(), available.top());
}

TEST(MiniPlayerSkin, TheSkinsCloseBoxKeepsTheSkinnedFrameForTheNextOpening)
{
    MiniRig mini;
    mini.keep(test::GeneratedSkin::archive(squareMask));
    MiniPlayerController controller(*mini.rig.store, mini.library);
    controller.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return controller.skinned() != nullptr; }, 60000));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    controller.panel().move(available.left() + 30, available.top() + 40);
    const QRect skinned = controller.panel().geometry();

    // The skin's close box hides the window itself.
    controller.skinned()->window()->hide();
    ASSERT_TRUE(MiniPlayerController::savedFrame().has_value());
    EXPECT_EQ(*MiniPlayerController::savedFrame(), skinned);
    controller.toggle();
    EXPECT_EQ(controller.panel().geometry(), skinned);
}

// The panel never takes the keyboard, so its title row is drawn active from the user's use of it:
// after a press on it, until another window of the application or another program is used.
TEST(MiniPlayerSkin, TheTitleBarIsActiveWhileThePanelIsTheWindowInUse)
{
    MiniRig mini;
    mini.keep(test::GeneratedSkin::archive(squareMask));
    MiniPlayerController controller(*mini.rig.store, mini.library);
    controller.toggle();
    ASSERT_TRUE(test::waitUntil([&] { return controller.skinned() != nullptr; }, 60000));
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 60000));
    QWindow& panel = *controller.panel().windowHandle();
    // A skin pixel of the title row, away from the close box.
    const auto title = [&controller] { return controller.panel().grab().toImage().pixelColor(2 * 100 + 1, 2 * 5 + 1); };
    const QColor active = test::GeneratedSkin::titleActiveColor();
    const QColor inactive = test::GeneratedSkin::titleInactiveColor();
    EXPECT_EQ(title(), inactive);

    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(title(), active) << "pressed, as when a drag starts";
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(title(), inactive) << "another window of the application pressed";

    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(300, 20));
    ASSERT_EQ(title(), active);
    QWidget third;
    third.show();
    third.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&third, 60000));
    EXPECT_EQ(title(), inactive) << "another window of the application given the keyboard";

    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(300, 20));
    ASSERT_EQ(title(), active);
    QApplicationStateChangeEvent left(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &left);
    EXPECT_EQ(title(), inactive) << "another program in use";
}

} // namespace
} // namespace qf
