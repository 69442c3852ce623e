/*
 * Tests SearchView through a RecordingStore. Results show for any non-empty query, including a
 * single space, and at most five suggestions are offered. It checks captions built by
 * SearchSection::caption and upper-cased in the labels, and a failed catalog search reported
 * through the account notice. The last test covers the two-way link between the field and the
 * store: every edit sends SearchChanged, while text the store sets on refresh is neither sent back
 * nor moves the cursor. setSearch is the single step each state change takes: it replaces
 * store.current.search and refreshes the view.
 */
#include "app/ui/screens/SearchView.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/screens/CaptionButton.h"
#include "app/ui/screens/SearchSection.h"
#include "app/ui/screens/TileRow.h"
#include "app/ui/screens/tests/ScreenFixtures.h"
#include "app/ui/tables/SongTable.h"
#include "app/ui/testing/RecordingStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

void setSearch(RecordingStore& store, SearchView& view, SearchState search)
{
    // The view reads the search state only on refresh, so the two steps go together.
    store.current.search = std::move(search);
    view.refresh();
}

TEST(SearchView, AnEmptyQueryShowsOnlyTheFieldASpaceShowsTheSections)
{
    RecordingStore store;
    SearchView view(store);
    EXPECT_EQ(view.field().objectName(), QStringLiteral("search-field"));
    EXPECT_EQ(view.field().placeholderText(), QStringLiteral("Search your library and Apple Music"));
    // An empty query shows only the field.
    EXPECT_TRUE(view.results().isHidden());

    SearchState spaced;
    // A single space is not an empty query, so the sections show. The library section lists both
    // songs and hides its tiles, since there are no collections.
    spaced.query = " ";
    spaced.library = test::songs(2);
    setSearch(store, view, spaced);
    EXPECT_FALSE(view.results().isHidden());
    EXPECT_EQ(view.librarySection().table().songs().tracks().size(), 2u);
    EXPECT_EQ(view.librarySection().captionLabel().text(), QStringLiteral("IN YOUR LIBRARY \u00b7 2"));
    EXPECT_TRUE(view.librarySection().tiles().isHidden());

    // A default SearchState has an empty query, which hides the results again.
    setSearch(store, view, {});
    EXPECT_TRUE(view.results().isHidden());
}

TEST(SearchView, FiveOfEightSuggestionsAndAClickSendsExactlyItsText)
{
    RecordingStore store;
    SearchView view(store);
    SearchState search;
    search.query = "bl";
    // Eight suggestions are given, but only the first five become buttons, with upper-cased text.
    for (int i = 0; i < 8; ++i)
        search.suggestions.push_back("blue " + std::to_string(i));
    setSearch(store, view, search);
    ASSERT_EQ(view.suggestions().size(), 5u);
    EXPECT_EQ(view.suggestions()[4]->objectName(), QStringLiteral("suggestion"));
    EXPECT_EQ(view.suggestions()[4]->text(), QStringLiteral("BLUE 4"));
    view.suggestions()[1]->click();
    ASSERT_EQ(store.sent.size(), 1u);
    // The click sends the suggestion's own lower-case text, not the button's caption.
    EXPECT_EQ(std::get<Action::SearchChanged>(store.sent[0].value).text, "blue 1");
}

TEST(SearchView, CaptionsTellTheCatalogSearchAndTheSongCounts)
{
    // While the catalog is pending the caption says searching whatever the count; otherwise it
    // gives the count.
    EXPECT_EQ(SearchSection::caption(QStringLiteral("Apple Music"), 0, true),
              QStringLiteral("Apple Music · searching"));
    EXPECT_EQ(SearchSection::caption(QStringLiteral("Apple Music"), 0, false), QStringLiteral("Apple Music · 0"));
    EXPECT_EQ(SearchSection::caption(QStringLiteral("In your library"), 1234, false),
              QStringLiteral("In your library · 1234"));

    RecordingStore store;
    SearchView view(store);
    SearchState search;
    search.query = "blue";
    search.catalogPending = true;
    search.catalogCollections = {test::collection("Blue Hours"), test::collection("Bluebird")};
    setSearch(store, view, search);
    EXPECT_EQ(view.catalogSection().captionLabel().text(), QStringLiteral("APPLE MUSIC \u00b7 SEARCHING"));
    EXPECT_FALSE(view.catalogSection().tiles().isHidden());
    EXPECT_EQ(view.catalogSection().tiles().items().size(), 2u);
    // The catalog section must fit its caption plus a 140-pixel tile row with a 6-pixel gap above
    // and below.
    const int tileRowAndGaps = 6 + 140 + 6;
    EXPECT_GE(view.catalogSection().minimumSizeHint().height(),
              view.catalogSection().captionLabel().sizeHint().height() + tileRowAndGaps);
    // The library section keeps at least the minimum pane height.
    EXPECT_GE(view.librarySection().minimumSizeHint().height(), SearchSection::minimumPaneHeight);
}

// A failed catalog search shows no count of nothing found: it says that it failed and why, with Retry.
TEST(SearchView, AFailedCatalogSearchSaysSoWithRetry)
{
    RecordingStore store;
    // Authorized, so the failure's way on is Retry.
    store.current.auth = AuthStatus::authorized;
    SearchView view(store);
    SearchState search;
    search.query = "blue";
    search.catalogFailure = "The request timed out.";
    setSearch(store, view, search);
    // A failure replaces the count with not searched, so no result reads as zero found.
    EXPECT_EQ(view.catalogSection().captionLabel().text(), QStringLiteral("APPLE MUSIC \u00b7 NOT SEARCHED"));
    EXPECT_EQ(view.accountNotice().text().text(),
              QStringLiteral("Apple Music could not be searched: The request timed out."));
    EXPECT_EQ(view.accountNotice().button().text(), QStringLiteral("Retry"));
    view.accountNotice().button().click();
    EXPECT_TRUE(std::holds_alternative<Action::Retry>(store.sent.back().value));
}

TEST(SearchView, EveryEditIsSentAndTheStoresTextNeverMovesTheCursor)
{
    RecordingStore store;
    SearchView view(store);
    view.show();
    view.activateWindow();
    // The focus is the active window's: exposed is not yet active, least of all after other tests' windows.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, 60000));
    // The field takes focus as soon as the window is active.
    EXPECT_TRUE(view.field().hasFocus());

    // Each typed character sends one SearchChanged, and the third carries the whole text "blu".
    QTest::keyClicks(&view.field(), QStringLiteral("blu"));
    ASSERT_EQ(store.sent.size(), 3u);
    EXPECT_EQ(std::get<Action::SearchChanged>(store.sent[2].value).text, "blu");

    // The store's text matches the field, so the refresh leaves the text and the cursor at 1 alone
    // and sends nothing.
    view.field().setCursorPosition(1);
    SearchState search;
    search.query = "blu";
    setSearch(store, view, search);
    EXPECT_EQ(view.field().cursorPosition(), 1);
    EXPECT_EQ(store.sent.size(), 3u);

    // The store's text differs, so the field takes it, but that change is not echoed back as an
    // action.
    search.query = "blue";
    setSearch(store, view, search);
    EXPECT_EQ(view.field().text(), QStringLiteral("blue"));
    EXPECT_EQ(store.sent.size(), 3u) << "the store's own text is not sent back";
}

} // namespace
} // namespace qf
