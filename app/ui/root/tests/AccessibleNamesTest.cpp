/*
 * Builds the widgets whose elements a screen reader reads (the playlist menu and its filter, the
 * new-playlist prompt, both search tables, the mini and notch players and the shortcuts panel),
 * then asks Qt's accessibility layer for each element and checks its role and its name against the
 * expected text, case by case.
 */
#include "app/skin/SkinLibrary.h"
#include "app/store/tests/StoreFakes.h"
#include "app/ui/panels/ShortcutsPanel.h"
#include "app/ui/players/MiniPlayerController.h"
#include "app/ui/players/NotchPlayerController.h"
#include "app/ui/screens/SearchSection.h"
#include "app/ui/screens/SearchView.h"
#include "app/ui/tables/PlaylistMenu.h"
#include "app/ui/tables/PlaylistPrompt.h"
#include "app/ui/tables/SongTable.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Returns the first top-level widget with exactly this title, or null when none has it; the
// shortcuts panel is shown through a static call that gives back no widget.
QWidget* topLevelTitled(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == title) {
            return widget;
        }
    }
    return nullptr;
}

// The role and the name a screen reader reads of each element that used to reach it unnamed, or
// named like another, or as a filler where a window stands.
TEST(AccessibleNames, EachElementReadsWithItsOwnNameAndRole)
{
    RecordingStore store;
    QWidget owner;
    // The track supplier returns none, since the test reads only names; rebuild() fills the menu
    // so that it has a first child to query.
    PlaylistMenu playlists(
        store, [] { return std::vector<Track>{}; }, &owner);
    playlists.rebuild();
    // The prompt's answer is ignored; only its name field is inspected.
    QDialog* prompt =
        PlaylistPrompt::ask(&owner, QStringLiteral("New Playlist"), QStringLiteral("Name"), [](std::string) {});
    SearchView search(store);
    // The mini player takes the rig's store, while the notch player takes the recording store.
    test::StoreRig rig;
    test::TempDir scratch;
    // The skin file sits in the test's scratch folder, and the callback passed with it does
    // nothing.
    SkinLibrary skins(QString::fromStdString((scratch.path() / "skin.wsz").string()), [](const QString&) {});
    MiniPlayerController mini(*rig.store, skins);
    NotchPlayerController notch(store);
    ShortcutsPanel::show();

    const struct {
        const char* what;
        QAccessibleInterface* element;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {"the filter's menu item", QAccessible::queryAccessibleInterface(&playlists.menu())->child(0),
         QAccessible::MenuItem, "Find a playlist"},
        {"the filter field", QAccessible::queryAccessibleInterface(&playlists.field()), QAccessible::EditableText,
         "Find a playlist"},
        {"the new playlist's name field",
         QAccessible::queryAccessibleInterface(prompt->findChild<QLineEdit*>(QStringLiteral("playlist-name"))),
         QAccessible::EditableText, "Name"},
        {"the library's search results", QAccessible::queryAccessibleInterface(&search.librarySection().table()),
         QAccessible::Table, "Songs in your library"},
        {"the catalog's search results", QAccessible::queryAccessibleInterface(&search.catalogSection().table()),
         QAccessible::Table, "Songs on Apple Music"},
        {"the mini player", QAccessible::queryAccessibleInterface(&mini.panel()), QAccessible::Window, "Mini Player"},
        {"the notch player", QAccessible::queryAccessibleInterface(&notch.panel()), QAccessible::Window,
         "Notch Player"},
        {"the shortcuts panel",
         QAccessible::queryAccessibleInterface(topLevelTitled(QStringLiteral("Keyboard Shortcuts"))),
         QAccessible::Window, "Keyboard Shortcuts"},
    };
    for (const auto& c : cases) {
        // ASSERT ends the test here, so a null element is never asked for its role or name.
        ASSERT_NE(c.element, nullptr) << c.what;
        EXPECT_EQ(c.element->role(), c.role) << c.what;
        EXPECT_EQ(c.element->text(QAccessible::Name).toStdString(), c.name) << c.what;
    }
    // Closes the two windows the test opened, found again by title for the shortcuts panel.
    topLevelTitled(QStringLiteral("Keyboard Shortcuts"))->close();
    prompt->reject();
}

} // namespace
} // namespace qf
