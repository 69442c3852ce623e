/*
 * Tests a playlist menu that lists editable playlists under a filter field and a New Playlist
 * item, and sends add or create actions to a recording store for the tracks a callback returns.
 * The fixture puts five playlists into the store's state, one of them not editable, and builds the
 * menu over an owner widget. Each test rebuilds or pops up the menu, sets the filter, triggers
 * items or presses Return, then checks the actions the store recorded. Prompt tests open the
 * naming dialog and click its buttons, found by their text.
 */
#include "app/ui/tables/PlaylistMenu.h"
#include "app/ui/tables/PlaylistPrompt.h"
#include "app/ui/tables/tests/Input.h"
#include "app/ui/tables/tests/TableFixtures.h"
#include "app/ui/testing/RecordingStore.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The library reference is the title prefixed with "p.", so distinct titles give distinct
// references; editable defaults to true.
Collection playlist(const std::string& title, bool editable = true)
{
    return Collection(ItemRef::library("p." + title), ItemKind::playlist, title, "", std::nullopt, editable);
}

// First push button whose text matches exactly, or null when none does.
QPushButton* button(QDialog& dialog, const QString& text)
{
    for (QPushButton* candidate : dialog.findChildren<QPushButton*>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

class PlaylistMenuTest : public ::testing::Test {
protected:
    PlaylistMenuTest()
    {
        // The titles mix case and accents for the filter tests, include "&" for the menu-text
        // check, and "Smart Mix" is not editable, so it is absent from the menu.
        setPlaylists({playlist("Jazz Café"), playlist("Smart Mix", false), playlist("Acid JAZZ"),
                      playlist("Rock & Roll"), playlist("Jàzz")});
        owner.resize(400, 300);
    }

    // Replaces the whole app state with one holding only these playlists.
    void setPlaylists(std::vector<Collection> playlists)
    {
        AppState state;
        state.library.edit().playlists = std::move(playlists);
        store.setState(std::move(state));
    }

    // Only items that are still visible count, so the result reflects the current filter, in menu
    // order.
    std::vector<std::string> visibleTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& [item, collection] : menu.playlistItems()) {
            if (item->isVisible()) {
                titles.push_back(collection.title());
            }
        }
        return titles;
    }

    // Sets the text directly rather than typing keys, so the menu must react to the text change
    // itself.
    void typeFilter(const QString& text) { menu.field().setText(text); }

    RecordingStore store;
    QWidget owner;
    std::vector<Track> chosen{test::song("One"), test::song("Two")};
    // The callback reads chosen when it is called, so a test can change chosen after the menu is
    // built.
    PlaylistMenu menu{store, [this] { return chosen; }, &owner};
};

TEST_F(PlaylistMenuTest, LayoutOfEditablePlaylistsAndTrailingItems)
{
    QAction remove(QStringLiteral("Remove from Loved"));
    menu.trailing = [&remove] { return std::vector<QAction*>{&remove}; };
    menu.rebuild();
    QStringList texts;
    for (QAction* action : menu.menu().actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The filter's item carries its name for assistive technologies; the menu draws the field.
    EXPECT_EQ(texts, (QStringList{"Find a playlist", "New Playlist…", "-", "Jazz Café", "Acid JAZZ", "Rock && Roll",
                                  "Jàzz", "-", "Remove from Loved"}));
    EXPECT_EQ(menu.menu().title(), QStringLiteral("Add to Playlist"));
    EXPECT_EQ(menu.newItem()->objectName(), QStringLiteral("new-playlist"));
    EXPECT_EQ(menu.field().objectName(), QStringLiteral("playlist-filter"));
    EXPECT_EQ(menu.field().placeholderText(), QStringLiteral("Find a playlist"));

    setPlaylists({playlist("Smart Mix", false)});
    menu.trailing = nullptr;
    menu.rebuild();
    // With no editable playlists and no trailing items, neither the playlist section nor its
    // separators appear.
    EXPECT_EQ(menu.menu().actions().size(), 2) << "the field and New Playlist… only";
}

TEST_F(PlaylistMenuTest, FilterIgnoresCaseAndAccentsAndBlankCountsAsEmpty)
{
    menu.rebuild();
    typeFilter(QStringLiteral("jazz"));
    EXPECT_EQ(visibleTitles(), (std::vector<std::string>{"Jazz Café", "Acid JAZZ", "Jàzz"}));
    // A non-blank filter turns New Playlist into an offer to create a playlist with that name, in
    // curly quotes.
    EXPECT_EQ(menu.newItem()->text(), QStringLiteral("New Playlist “jazz”"));

    // Whitespace alone counts as an empty filter: all four editable playlists show and the item
    // returns to its ellipsis text.
    typeFilter(QStringLiteral("   "));
    EXPECT_EQ(visibleTitles().size(), 4u);
    EXPECT_EQ(menu.newItem()->text(), QStringLiteral("New Playlist…"));

    // The leading space is ignored and "café" matches only "Jazz Café"; above, "jazz" also matched
    // "Jàzz", so accents do not block a match.
    typeFilter(QStringLiteral(" café"));
    EXPECT_EQ(visibleTitles(), (std::vector<std::string>{"Jazz Café"}));
}

TEST_F(PlaylistMenuTest, RebuildKeepsTheFieldAndClearsTheFilter)
{
    menu.rebuild();
    // QPointer becomes null if the field is deleted, so the ASSERT proves the rebuilds reused the
    // same line edit while clearing its text.
    QPointer<QLineEdit> field = &menu.field();
    typeFilter(QStringLiteral("rock"));
    menu.rebuild();
    menu.rebuild();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(visibleTitles().size(), 4u);
    EXPECT_EQ(menu.newItem()->text(), QStringLiteral("New Playlist…"));
}

TEST_F(PlaylistMenuTest, ReturnAddsToTheFirstVisiblePlaylistOnly)
{
    menu.menu().popup(QPoint(20, 20));
    ASSERT_TRUE(menu.menu().isVisible());
    typeFilter(QStringLiteral("acid"));
    // The New Playlist item is highlighted so the test proves Return on the field adds to the
    // first visible playlist without also running the highlighted item, then closes the menu.
    menu.menu().setActiveAction(menu.newItem());
    test::keyClick(menu.field(), Qt::Key_Return);
    ASSERT_EQ(store.sent.size(), 1u) << "the highlighted item does not also run";
    const auto& add = std::get<Action::AddToPlaylist>(store.sent[0].value);
    EXPECT_EQ(add.playlist.title(), "Acid JAZZ");
    EXPECT_EQ(add.tracks, chosen);
    EXPECT_FALSE(menu.menu().isVisible());
}

TEST_F(PlaylistMenuTest, ReturnWithAnUnmatchedFilterCreatesThePlaylistByThatName)
{
    menu.rebuild();
    // Keypad Enter works like Return, and the spaces around the name are trimmed before the
    // playlist is created.
    typeFilter(QStringLiteral("  Road Trip  "));
    test::keyClick(menu.field(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(store.sent.size(), 1u);
    const auto& create = std::get<Action::CreatePlaylist>(store.sent[0].value);
    EXPECT_EQ(create.name, "Road Trip");
    EXPECT_EQ(create.tracks, chosen);
}

TEST_F(PlaylistMenuTest, PromptTrimsTheNameAndKeepsTheTracksOfTheMomentOfChoice)
{
    owner.show();
    setPlaylists({});
    menu.rebuild();
    // With an empty filter, New Playlist opens a window-modal prompt named "playlist-prompt" as a
    // child of the owner.
    menu.newItem()->trigger();
    auto* prompt = owner.findChild<QDialog*>(QStringLiteral("playlist-prompt"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->windowModality(), Qt::WindowModal);
    // The tracks are saved here and chosen is changed afterwards, so the sent action proves the
    // tracks were taken when New Playlist was triggered, not when Create was clicked.
    const std::vector<Track> atChoice = chosen;
    chosen = {test::song("Later")};

    prompt->findChild<QLineEdit*>(QStringLiteral("playlist-name"))->setText(QStringLiteral("  Late Night  "));
    button(*prompt, QStringLiteral("Create"))->click();
    ASSERT_EQ(store.sent.size(), 1u);
    const auto& create = std::get<Action::CreatePlaylist>(store.sent[0].value);
    EXPECT_EQ(create.name, "Late Night");
    EXPECT_EQ(create.tracks, atChoice);
}

TEST_F(PlaylistMenuTest, CancelOrABlankNameSendsNothing)
{
    owner.show();
    const struct {
        const char* name;
        const char* button;
    } answers[] = {{"Named", "Cancel"}, {" \t ", "Create"}, {"", "Create"}};
    for (const auto& answer : answers) {
        QPointer<QDialog> prompt = PlaylistPrompt::ask(&owner, QStringLiteral("New Playlist"), QStringLiteral("Name"),
                                                       [this](std::string name) {
                                                           store.send(Action::CreatePlaylist{name, chosen});
                                                       });
        prompt->findChild<QLineEdit*>()->setText(QString::fromLatin1(answer.name));
        button(*prompt, QString::fromLatin1(answer.button))->click();
        // The prompt may already be deleted after the click; QPointer makes that count as closed.
        EXPECT_FALSE(prompt && prompt->isVisible());
    }
    EXPECT_TRUE(store.sent.empty());
}

TEST_F(PlaylistMenuTest, PromptShowsEvenWhenNoWindowHasFocus)
{
    // The test requires that no window is active, so the prompt must show with a null parent and
    // nothing focused.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QPointer<QDialog> prompt =
        PlaylistPrompt::ask(nullptr, QStringLiteral("New Playlist"), QStringLiteral("Name"), [this](std::string name) {
            store.send(Action::CreatePlaylist{name, chosen});
        });
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->isVisible());
    prompt->findChild<QLineEdit*>()->setText(QStringLiteral("Alone"));
    button(*prompt, QStringLiteral("Create"))->click();
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::CreatePlaylist>(store.sent[0].value).name, "Alone");
}

TEST_F(PlaylistMenuTest, AddingNoTracksSendsNothing)
{
    // With no tracks chosen, neither adding to a playlist nor New Playlist, with or without a
    // filter, may send an action or open a prompt.
    chosen.clear();
    menu.rebuild();
    menu.playlistItems().front().first->trigger();
    typeFilter(QStringLiteral("Fresh"));
    menu.newItem()->trigger();
    typeFilter(QString());
    menu.newItem()->trigger();
    EXPECT_TRUE(store.sent.empty());
    EXPECT_EQ(owner.findChild<QDialog*>(), nullptr) << "no prompt for nothing to add";
}

} // namespace
} // namespace qf
