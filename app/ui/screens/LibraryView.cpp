#include "app/ui/screens/LibraryView.h"

#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"

#include <QListView>
#include <QVBoxLayout>

namespace qf {

LibraryView::LibraryView(UiStore& store, LibraryTab tab, QWidget* parent)
    : QWidget(parent), store_(store), tab_(tab), count_(new MonoLabel(QString(), 10, Theme::muted(), this)),
      list_(new QListView(this))
{
    list_->setObjectName(QStringLiteral("song-table"));
    list_->setModel(&model_);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFont(Theme::Fonts::system(13));
    connect(list_, &QListView::activated, this, &LibraryView::play);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(12);
    auto* title = new ScreenTitle(QStringLiteral("Library"), std::nullopt, this);
    layout->addWidget(title);
    layout->addWidget(count_);
    layout->addWidget(list_, 1);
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
    model_.show(store_.state().library);
    count_->setCaption(QStringLiteral("%1 songs").arg(model_.rowCount()));
}

void LibraryView::play(const QModelIndex& index)
{
    const std::vector<Track>& songs = model_.library()->songs;
    if (index.isValid() && static_cast<std::size_t>(index.row()) < songs.size())
        store_.send(Action::Play{songs, index.row(), std::nullopt});
}

} // namespace qf
