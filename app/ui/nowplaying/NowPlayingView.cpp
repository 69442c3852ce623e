#include "app/ui/nowplaying/NowPlayingView.h"

#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/UiStore.h"

#include <QVBoxLayout>

namespace qf {

NowPlayingView::NowPlayingView(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), title_(new ScreenTitle(QString(), std::nullopt, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(title_);
    layout->addStretch(1);
    refresh();
}

void NowPlayingView::refresh()
{
    const auto& current = store_.state().playback.current;
    std::optional<std::pair<std::string, std::string>> track;
    if (current)
        track.emplace(current->title(), current->artist());
    if (refreshed_ && track == shown_)
        return;
    refreshed_ = true;
    shown_ = track;
    if (track)
        title_->setTitle(QString::fromStdString(track->first), QString::fromStdString(track->second));
    else
        title_->setTitle(QStringLiteral("Nothing playing"));
}

} // namespace qf
