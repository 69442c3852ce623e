#include "app/skin/SkinnedPlayerView.h"
#include "app/skin/tests/GeneratedSkin.h"
#include "app/store/tests/StoreFakes.h"
#include "app/ui/players/MiniPlayerController.h"

#include <QFile>
#include <QSettings>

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

    controller.toggle();
    EXPECT_EQ(controller.panel().size(), QSize(MiniPlayerController::width, MiniPlayerController::height));
    EXPECT_FALSE(controller.skinned());

    ASSERT_TRUE(test::waitUntil([&] { return controller.skinned() != nullptr; }, 10000));
    EXPECT_EQ(controller.skinned()->skin()->name(), "Saved");
    EXPECT_EQ(controller.panel().size(), QSize(SkinnedPlayerView::width, SkinnedPlayerView::height));
    EXPECT_TRUE(controller.panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(controller.panel().isVisible());
    EXPECT_FALSE(controller.panel().mask().contains(QPoint(1, 100)));
    EXPECT_TRUE(controller.panel().mask().contains(QPoint(10, 100)));

    // Without a copy to put in the trash, so nothing reaches a trash folder outside the rig.
    QFile::remove(mini.library.storedPath());
    mini.library.clear();
    EXPECT_FALSE(controller.skinned());
    EXPECT_EQ(controller.panel().size(), QSize(MiniPlayerController::width, MiniPlayerController::height));
    EXPECT_FALSE(controller.panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(controller.panel().mask().isEmpty());
    EXPECT_TRUE(controller.panel().isVisible());
}

} // namespace
} // namespace qf
