/*
 * Builds the Home page inside a resizable scroll area: a title whose second line tells the
 * library's size, an account notice, an empty caption, and shelves of recently played items and
 * recommendations. refresh rereads the store's state each time. It retitles only when the song
 * line's text changed, takes the notice from forHome, shows the caption only without a message and
 * with both shelves empty, and hides each shelf whose list is empty.
 */
#include "app/ui/screens/HomeView.h"

#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/screens/TileRow.h"

#include <QLocale>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr qreal shelfTileSide = 160;

} // namespace

QString HomeView::songsLine(std::size_t songs)
{
    // Groups digits by the default locale; with an English locale, 20000 gives "20,000 songs in
    // your library".
    return QLocale().toString(static_cast<qulonglong>(songs)) + QStringLiteral(" songs in your library");
}

QString HomeView::songsLine(const AppState& state)
{
    // A launch shows the count of a library whose songs are still being read.
    if (state.restoringSongs || (state.libraryLoaded && !state.savedLibraryUnreadable)) {
        // A count still being restored wins over the library's size. For example, 1200 songs being
        // restored shows "1,200 songs" while the library is still empty.
        return songsLine(state.restoringSongs.value_or(state.library->songs.size()));
    }
    // A library that has never loaded, or whose saved songs did not read, has no count to show: its
    // load runs, is about to run once Apple Music answers, or failed.
    const bool loading = state.libraryLoad.running || (state.auth == AuthStatus::unknown && !state.libraryLoad.failure);
    // For example, auth still unknown with no failure recorded reads as loading even though no
    // load is running yet.
    if (loading) {
        return QStringLiteral("Loading your library");
    }
    // Neither loaded nor loading: the text tells an unreadable saved library apart from none at
    // all.
    return state.savedLibraryUnreadable ? QStringLiteral("The saved library could not be read")
                                        : QStringLiteral("No library loaded");
}

QString HomeView::emptyCaption(bool loading)
{
    return loading ? QStringLiteral("Loading") : QStringLiteral("Nothing yet");
}

HomeView::HomeView(UiStore& store, QWidget* parent)
    : QScrollArea(parent), store_(store), page_(new QWidget()),
      title_(new ScreenTitle(QStringLiteral("Tonight"), QString(), page_)),
      caption_(new MonoLabel(QString(), 10, Theme::muted(), page_)), accountNotice_(new AccountNotice(store, page_))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // Tab goes to the tiles, and the page scrolls to the one that takes the focus.
    setFocusPolicy(Qt::NoFocus);
    Theme::paintWindow(*this, Theme::canvas());
    Theme::paintWindow(*page_, Theme::canvas());

    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(24, 36, 24, 24);
    column->setSpacing(48);
    column->addWidget(title_);
    // The page's column already insets it.
    accountNotice_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(accountNotice_);
    column->addWidget(caption_);
    // addShelf appends to the page's layout, so the shelves must be added after the caption and
    // before the closing stretch.
    recentlyPlayed_ = addShelf(QStringLiteral("Recently played"), recentlyPlayedShelf_);
    recommendations_ = addShelf(QStringLiteral("For you"), recommendationsShelf_);
    column->addStretch(1);
    setWidget(page_);
    refresh();
}

TileRow* HomeView::addShelf(const QString& caption, QWidget*& shelf)
{
    // The shelf is passed back through the reference so refresh can hide it together with its
    // caption label.
    shelf = new QWidget(page_);
    auto* column = new QVBoxLayout(shelf);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new MonoLabel(caption, 10, Theme::muted(), shelf));
    auto* row = new TileRow(store_, shelfTileSide, 24, Qt::AlignTop, shelf);
    column->addWidget(row);
    // The cast relies on the page's layout being the QVBoxLayout made in the constructor.
    static_cast<QVBoxLayout*>(page_->layout())->addWidget(shelf);
    return row;
}

void HomeView::refresh()
{
    const AppState& state = store_.state();
    const QString songsText = songsLine(state);
    // shownSongs_ starts empty, so the first refresh always sets the title.
    if (shownSongs_ != songsText) {
        shownSongs_ = songsText;
        title_->setTitle(QStringLiteral("Tonight"), songsText);
    }
    const std::optional<AccountMessage> message = AccountMessage::forHome(state);
    accountNotice_->setMessage(message);
    const Home& home = state.home;
    caption_->setCaption(emptyCaption(state.homeLoad.running));
    // The caption is hidden while the notice speaks for the page.
    caption_->setVisible(!message && home.recentlyPlayed.empty() && home.recommendations.empty());
    recentlyPlayed_->setItems(home.recentlyPlayed);
    recentlyPlayedShelf_->setVisible(!home.recentlyPlayed.empty());
    recommendations_->setItems(home.recommendations);
    recommendationsShelf_->setVisible(!home.recommendations.empty());
}

} // namespace qf
