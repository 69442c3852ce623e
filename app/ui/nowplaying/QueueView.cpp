/*
 * Shows the queue's length and the shuffle and repeat state above the queue table. Each refresh
 * reads all of it from the store's playback state. Clicking a button only sends a toggle or cycle
 * action through the store, so the buttons' look changes only on a later refresh.
 */
#include "app/ui/nowplaying/QueueView.h"

#include "app/ui/frame/IconButton.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/tables/QueueTable.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qf {
namespace {

// Gives the word for the repeat button's accessible name. A value outside the three cases falls
// through to an empty string.
QString repeatWord(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::off:
        return QStringLiteral("off");
    case RepeatMode::all:
        return QStringLiteral("all");
    case RepeatMode::one:
        return QStringLiteral("one");
    }
    return {};
}

} // namespace

QueueView::QueueView(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), count_(new MonoLabel(QString(), 10, Theme::muted(), this)),
      shuffle_(new IconButton(QStringLiteral("shuffle"), 16, this)),
      repeat_(new IconButton(QStringLiteral("repeat"), 16, this)), table_(new QueueTable(store, this))
{
    shuffle_->setObjectName(QStringLiteral("shuffle"));
    repeat_->setObjectName(QStringLiteral("repeat"));
    connect(shuffle_, &IconButton::clicked, this, [this] { store_.send(Action::ToggleShuffle{}); });
    connect(repeat_, &IconButton::clicked, this, [this] { store_.send(Action::CycleRepeat{}); });

    auto* line = new QHBoxLayout;
    line->setContentsMargins(12, 12 + 22, 12, 0);
    line->addWidget(count_);
    line->addStretch(1);
    line->addWidget(shuffle_);
    line->addWidget(repeat_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(line);
    column->addWidget(table_, 1);
    // Fills the labels at once. shown_ starts empty, so this first pass never takes the early
    // return.
    refresh();
}

void QueueView::refresh()
{
    const auto& playback = store_.state().playback;
    // The table is refreshed on every call, ahead of the cache check, because its rows can change
    // while the count, shuffle and repeat stay the same.
    table_->refresh(playback.upNext);
    const Line next{playback.upNext.size(), playback.shuffle, playback.repeatMode};
    if (shown_ == next)
        return;
    shown_ = next;
    count_->setCaption(QStringLiteral("Queue · %1").arg(next.count));
    shuffle_->setActive(next.shuffle);
    shuffle_->setAccessibleName(next.shuffle ? QStringLiteral("Shuffle on") : QStringLiteral("Shuffle off"));
    // Only repeat-one swaps the symbol. All and one both light the button; off leaves it dim.
    repeat_->setSymbol(next.repeat == RepeatMode::one ? QStringLiteral("repeat.1") : QStringLiteral("repeat"));
    repeat_->setActive(next.repeat != RepeatMode::off);
    repeat_->setAccessibleName(QStringLiteral("Repeat ") + repeatWord(next.repeat));
}

void QueueView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Theme::canvas());
}

} // namespace qf
