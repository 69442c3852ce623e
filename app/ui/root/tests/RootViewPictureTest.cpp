#include "app/ui/frame/Theme.h"
#include "app/ui/root/NoticeBanner.h"
#include "app/ui/root/RootView.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/root/SidebarItem.h"
#include "app/ui/testing/RecordingStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf {
namespace {

AppState demoState()
{
    AppState state;
    state.auth = AuthStatus::authorized;
    state.libraryLoaded = true;
    state.route = Route::Library{LibraryTab::songs};
    Library& library = state.library.edit();
    for (int i = 0; i < 40; ++i)
        library.songs.emplace_back(ItemRef::catalog("s." + std::to_string(i)), "Song " + std::to_string(i),
                                   "Artist " + std::to_string(i % 7), "Album " + std::to_string(i % 5), 150 + i);
    for (const char* name : {"Evening", "Rain on the Roof", "A playlist whose name is far too long for the sidebar"})
        library.playlists.emplace_back(ItemRef::library(name), ItemKind::playlist, name, "Playlist");
    state.notice = "The album of Song 3 could not be found.";
    return state;
}

// The whole window as a user sees it. Set QUILLFERN_PICTURES to a folder to keep a copy to look at.
TEST(RootViewPicture, TheWorkingLayoutOnTheCanvas)
{
    RecordingStore store;
    store.current = demoState();
    RootView root(store);
    root.resize(1180, 760);
    root.show();
    root.refresh();
    const QImage picture = root.grab().toImage();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("main-window.png"));
    ASSERT_TRUE(picture.save(file));
    EXPECT_EQ(QImage(file).size(), QSize(1180, 760));
    if (const QByteArray keep = qgetenv("QUILLFERN_PICTURES"); !keep.isEmpty()) {
        const QString copy = QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("main-window.png"));
        QFile::remove(copy);
        QFile::copy(file, copy);
    }

    // Canvas in the corners, the lit Library row with its accent bar, the banner at the top centre.
    EXPECT_EQ(picture.pixelColor(4, 4), Theme::canvas());
    const SidebarItem& library = *root.sidebar().navigationItems()[1];
    const QPoint row = library.mapTo(&root, QPoint(0, library.height() / 2));
    EXPECT_EQ(picture.pixelColor(row), Theme::accent());
    EXPECT_EQ(picture.pixelColor(row + QPoint(library.width() - 4, 0)), Theme::raised());
    const NoticeBanner& banner = root.banner();
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.y(), NoticeBanner::topOffset);
    EXPECT_EQ(picture.pixelColor(banner.geometry().topLeft() + QPoint(4, banner.height() - 3)), Theme::raised());
    EXPECT_EQ(root.sidebar().width(), Sidebar::fixedWidth);
}

} // namespace
} // namespace qf
