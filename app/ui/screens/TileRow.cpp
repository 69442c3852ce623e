#include "app/ui/screens/TileRow.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/Tile.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

namespace qf {

TileRow::TileRow(UiStore& store, qreal side, int spacing, Qt::Alignment alignment, QWidget* parent)
    : QScrollArea(parent), store_(store), side_(side), alignment_(alignment), strip_(new QWidget()),
      tiles_(new QHBoxLayout(strip_))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    // As tall as its tiles, so their captions are never cut.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Theme::paintWindow(*this, Theme::canvas());
    Theme::paintWindow(*strip_, Theme::canvas());
    tiles_->setContentsMargins(0, 0, 0, 0);
    tiles_->setSpacing(spacing);
    tiles_->addStretch(1);
    setWidget(strip_);
}

void TileRow::setItems(const std::vector<Collection>& items)
{
    if (items == items_)
        return;
    items_ = items;
    while (tiles_->count() > 1) {
        QLayoutItem* item = tiles_->takeAt(0);
        delete item->widget();
        delete item;
    }
    int position = 0;
    for (const Collection& collection : items_)
        tiles_->insertWidget(position++, new Tile(collection, store_, side_, strip_), 0, alignment_);
    horizontalScrollBar()->setValue(0);
    updateGeometry();
}

void TileRow::setInset(int inset)
{
    tiles_->setContentsMargins(inset, 0, inset, 0);
}

QSize TileRow::sizeHint() const
{
    return {QScrollArea::sizeHint().width(), strip_->sizeHint().height()};
}

void TileRow::wheelEvent(QWheelEvent* event)
{
    // A sideways swipe moves the row; an up-and-down wheel is left to the page around it.
    if (event->angleDelta().x() == 0) {
        event->ignore();
        return;
    }
    QScrollArea::wheelEvent(event);
}

} // namespace qf
