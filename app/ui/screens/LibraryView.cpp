#include "app/ui/screens/LibraryView.h"

#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/tables/SongTable.h"

#include <QVBoxLayout>

namespace qf {

LibraryView::LibraryView(UiStore& store, LibraryTab tab, QWidget* parent)
    : QWidget(parent), store_(store), tab_(tab), count_(new MonoLabel(QString(), 10, Theme::muted(), this)),
      songs_(new SongTable(store, true, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(12);
    auto* title = new ScreenTitle(QStringLiteral("Library"), std::nullopt, this);
    layout->addWidget(title);
    layout->addWidget(count_);
    layout->addWidget(songs_, 1);
    for (QWidget* inset : {static_cast<QWidget*>(title), static_cast<QWidget*>(count_)})
        inset->setContentsMargins(24, 0, 24, 0);
    refresh();
}

void LibraryView::setTab(LibraryTab tab)
{
    tab_ = tab;
}

void LibraryView::refresh()
{
    const AppState& state = store_.state();
    const auto& current = state.playback.current;
    std::optional<ItemRef> playing = current ? std::optional<ItemRef>(current->ref()) : std::nullopt;
    if (shownLibrary_ && &**shownLibrary_ == &*state.library && shownPlaying_ == playing)
        return;
    shownLibrary_ = state.library;
    shownPlaying_ = std::move(playing);
    const std::vector<Track>& songs = state.library->songs;
    songs_->refresh(songs, std::nullopt);
    count_->setCaption(QStringLiteral("%1 songs").arg(songs.size()));
}

} // namespace qf
