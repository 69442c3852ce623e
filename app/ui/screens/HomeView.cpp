#include "app/ui/screens/HomeView.h"

#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/UiStore.h"

#include <QLocale>
#include <QVBoxLayout>

namespace qf {

namespace {

QString songsLine(std::size_t songs)
{
    return QLocale().toString(static_cast<qulonglong>(songs)) + QStringLiteral(" songs in your library");
}

} // namespace

HomeView::HomeView(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store),
      title_(new ScreenTitle(QStringLiteral("Tonight"), songsLine(store.state().library->songs.size()), this))
{
    shownSongs_ = store.state().library->songs.size();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 36, 24, 24);
    layout->addWidget(title_);
    layout->addStretch(1);
}

void HomeView::refresh()
{
    const std::size_t songs = store_.state().library->songs.size();
    if (songs == shownSongs_)
        return;
    shownSongs_ = songs;
    title_->setTitle(QStringLiteral("Tonight"), songsLine(songs));
}

} // namespace qf
