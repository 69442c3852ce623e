#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/root/NoticeBanner.h"
#include "app/ui/root/RootView.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/root/SidebarItem.h"
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/screens/CollectionView.h"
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

// An album whose songs could not be loaded reads from the top like a loaded one: the header first,
// what failed under it, the canvas below; and there is nothing to play. In the smallest window and a large one.
TEST(RootViewPicture, AFailedAlbumPageKeepsItsHeaderAtTheTop)
{
    for (const QSize size : {QSize(820, 520), QSize(1440, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        RecordingStore store;
        store.current = demoState();
        store.current.notice.reset();
        const Collection album(ItemRef::library("l.1"), ItemKind::album, "Blue Hours", "June Lake");
        store.current.route = Route::Collection{album};
        store.current.collectionFailures[album.ref()] = "Apple Music answered with an error (HTTP 500).";
        RootView root(store);
        root.resize(size);
        root.show();
        root.refresh();
        auto* page = qobject_cast<CollectionView*>(root.screen());
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->notice(), nullptr);
        const QImage picture = root.grab().toImage();
        if (const QByteArray keep = qgetenv("QUILLFERN_PICTURES"); !keep.isEmpty())
            picture.save(
                QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("failed-album-%1.png").arg(size.width())));

        const auto top = [&root](const QWidget& widget) { return widget.mapTo(&root, QPoint()).y(); };
        const auto bottom = [&](const QWidget& widget) { return top(widget) + widget.height(); };
        const ArtworkView& cover = *page->findChild<ArtworkView*>();
        // The header's top line is the cover's or the kind's above the title, whichever is higher.
        const int headerTop = std::min(top(cover), top(*page->findChild<MonoLabel*>()));
        EXPECT_EQ(headerTop, top(*page) + 24);
        EXPECT_EQ(top(*page->notice()), bottom(cover) + 24);
        EXPECT_FALSE(page->playButton()->isEnabled());
        EXPECT_FALSE(page->shuffleButton()->isEnabled());
        // The cover is drawn where the header begins, and only canvas lies below the Retry button.
        EXPECT_NE(picture.pixelColor(cover.mapTo(&root, QPoint(cover.width() / 2, 4))), Theme::canvas());
        const QWidget& retry = page->notice()->button();
        for (int y = bottom(retry) + 1; y < bottom(*page); y += 8)
            ASSERT_EQ(picture.pixelColor(page->mapTo(&root, QPoint(page->width() / 2, 0)).x(), y), Theme::canvas())
                << "at y " << y;
    }
}

} // namespace
} // namespace qf
