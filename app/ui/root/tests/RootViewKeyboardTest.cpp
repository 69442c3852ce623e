#include "app/ui/root/RootView.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/root/SidebarItem.h"
#include "app/ui/screens/LibraryView.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

Track song(const std::string& title)
{
    return Track(ItemRef::library("i." + title), title, "Artist of " + title, "Album of " + title, 200);
}

// The library's songs with a playlist, and a song playing, in a window as small as the app allows.
struct KeyboardRig {
    KeyboardRig()
    {
        store.current.auth = AuthStatus::authorized;
        store.current.libraryLoaded = true;
        store.current.library = Library{{song("Amber"), song("Birch"), song("Cedar")}, {}, {}, {}};
        store.current.library.edit().playlists = {
            Collection(ItemRef::library("p.1"), ItemKind::playlist, "Evening", "Playlist")};
        store.current.route = Route{Route::Library{LibraryTab::songs}};
        store.current.playback.current = song("Amber");
        root.resize(820, 520);
        root.refresh();
        root.show();
        root.activateWindow();
    }

    QWidget* focus() const { return QApplication::focusWidget(); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = focus() ? focus() : &root;
        QTest::keyClick(target, key, modifiers);
    }

    RecordingStore store;
    RootView root{store};
};

// What distinguishes a control on the way round: its identifier, or its class.
QString nameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

TEST(RootViewKeyboard, TabGoesRoundSidebarScreenTableAndTransportAndEachStopIsDrawn)
{
    KeyboardRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.root));
    rig.root.setFocus();

    std::vector<QString> stops;
    for (int step = 0; step < 40; ++step) {
        const QImage before = rig.root.grab().toImage();
        rig.press(Qt::Key_Tab);
        QWidget* focused = rig.focus();
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(rig.root.isAncestorOf(focused)) << nameOf(focused).toStdString();
        const QImage after = rig.root.grab().toImage();
        // The focused control looks different from the moment before it had the focus.
        const QRect area = QRect(focused->mapTo(&rig.root, QPoint()), focused->size()) & rig.root.rect();
        EXPECT_NE(before.copy(area), after.copy(area)) << "no visible focus on " << nameOf(focused).toStdString();
        if (!stops.empty() && focused == rig.root.sidebar().navigationItems().front())
            break;
        stops.push_back(nameOf(focused));
    }
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), "sidebar-item");
    const auto at = [&](const char* name) {
        return std::find(stops.begin(), stops.end(), QString::fromLatin1(name)) - stops.begin();
    };
    // The five sidebar items, the screen's controls, then its table, then the transport bar.
    EXPECT_EQ(std::count(stops.begin(), stops.end(), QStringLiteral("sidebar-item")), 5);
    EXPECT_LT(at("sidebar-item"), at("library-tab-songs"));
    EXPECT_LT(at("library-tab-songs"), at("shuffle-library"));
    EXPECT_LT(at("shuffle-library"), at("song-table"));
    EXPECT_LT(at("song-table"), at("previous"));
    for (const char* control : {"previous", "play-pause", "next", "heart", "route-picker"})
        EXPECT_LT(at(control), static_cast<std::ptrdiff_t>(stops.size())) << control;

    // Shift+Tab walks back the same way.
    rig.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(nameOf(rig.focus()), stops.back());
}

TEST(RootViewKeyboard, SpacePressesTheFocusedSidebarItem)
{
    KeyboardRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.root));
    SidebarItem* home = rig.root.sidebar().navigationItems().front();
    home->setFocus(Qt::TabFocusReason);
    // Space on a focused button presses it (the key monitor leaves it to the button).
    rig.press(Qt::Key_Space);
    ASSERT_EQ(rig.store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(rig.store.sent[0].value).route, Route(Route::Home{}));
}

TEST(RootViewKeyboard, SidebarItemsAreAnnouncedAsSelectableListItemsThatCanBePressed)
{
    KeyboardRig rig;
    const SidebarItem* library = rig.root.sidebar().navigationItems()[1];
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(const_cast<SidebarItem*>(library));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), "Library, Ctrl+L");
    EXPECT_TRUE(item->state().selectable);
    EXPECT_TRUE(item->state().selected);
    EXPECT_FALSE(item->state().checkable);
    QAccessibleInterface* home = QAccessible::queryAccessibleInterface(rig.root.sidebar().navigationItems().front());
    EXPECT_FALSE(home->state().selected);
    ASSERT_NE(home->actionInterface(), nullptr);
    home->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(rig.store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(rig.store.sent[0].value).route, Route(Route::Home{}));
}

} // namespace
} // namespace qf
