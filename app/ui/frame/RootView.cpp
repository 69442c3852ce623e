/*
 * Builds the library screen: a title, a muted status line and a list of songs backed by
 * SongListModel. Each store change calls refresh, which hands the library to the model and
 * recomputes the status text; activating a row sends a Play action for the whole song list
 * starting at that row.
 */
#include "app/ui/frame/RootView.h"

#include "app/store/AppStore.h"
#include "app/ui/frame/Theme.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace qf {
namespace {

QString statusLine(const AppState& state)
{
    // Checked in order: a notice beats the access message, which beats the song count; with
    // neither a notice nor denied or restricted access, three songs read "3 songs".
    if (state.notice) {
        return QString::fromStdString(*state.notice);
    }
    if (state.auth == AuthStatus::denied || state.auth == AuthStatus::restricted) {
        return QStringLiteral("Quillfern has no access to Apple Music.");
    }
    const std::size_t songs = state.library->songs.size();
    // An empty library reads as loading until libraryLoaded is set.
    if (songs == 0) {
        return state.libraryLoaded ? QStringLiteral("Your library has no songs.")
                                   : QStringLiteral("Loading your library…");
    }
    return songs == 1 ? QStringLiteral("1 song") : QStringLiteral("%1 songs").arg(songs);
}

} // namespace

RootView::RootView(AppStore& store, QWidget* parent)
    : QWidget(parent), store(store), status_(new QLabel(this)), list_(new QListView(this))
{
    auto* title = new QLabel(QStringLiteral("Library"), this);
    title->setFont(Theme::Fonts::display(44));
    status_->setTextFormat(Qt::PlainText);
    QPalette muted = status_->palette();
    muted.setColor(QPalette::WindowText, Theme::muted());
    status_->setPalette(muted);

    list_->setModel(&model_);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    QPalette listPalette = list_->palette();
    listPalette.setColor(QPalette::Base, Theme::canvas());
    listPalette.setColor(QPalette::Text, Theme::text());
    listPalette.setColor(QPalette::Highlight, Theme::accentDeep());
    list_->setPalette(listPalette);
    connect(list_, &QListView::activated, this, &RootView::play);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 40, 32, 0);
    layout->addWidget(title);
    layout->addWidget(status_);
    layout->addWidget(list_, 1);

    connect(&store, &AppStore::changed, this, &RootView::refresh);
    // Run once here so the view shows the state that exists before the first change.
    refresh();
}

QString RootView::statusText() const
{
    return status_->text();
}

void RootView::refresh()
{
    const AppState& state = store.state();
    model_.show(state.library);
    status_->setText(statusLine(state));
}

void RootView::play(const QModelIndex& index)
{
    const std::vector<Track>& songs = model_.library()->songs;
    // A row outside the model's current song list sends nothing.
    if (index.isValid() && static_cast<std::size_t>(index.row()) < songs.size()) {
        store.send(Action::Play{songs, index.row(), std::nullopt});
    }
}

} // namespace qf
