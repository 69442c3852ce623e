/*
 * Builds a sideways-scrolling strip of Tile widgets lazily from items_. setItems clears the strip
 * and the counters; makeTilesInView works out how many tiles reach just past the visible end, and
 * makeTiles creates tiles up to that count. The same two steps run on every resize and scroll.
 * made_ counts the tiles created so far, and current_ is the index of the one tile that takes Tab.
 * The event filter on each tile moves current_ when a tile takes the focus, and turns Left and
 * Right into moves along the row, creating the next tile first when it is not made yet.
 */
#include "app/ui/screens/TileRow.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/Tile.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qf {

TileRow::TileRow(UiStore& store, qreal side, int spacing, Qt::Alignment alignment, QWidget* parent)
    : QScrollArea(parent), store_(store), side_(side), spacing_(spacing), alignment_(alignment), strip_(new QWidget()),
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
    // The stretch stays the last layout item: setItems removes everything before it, and the tiles
    // are inserted ahead of it.
    tiles_->addStretch(1);
    // setWidget takes ownership of strip_, which was created without a parent.
    setWidget(strip_);
    // Any scroll, including the one from ensureWidgetVisible, creates the tiles that come into
    // view.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TileRow::makeTilesInView);
}

void TileRow::setItems(const std::vector<Collection>& items)
{
    // Equal items keep the tiles, the scroll position and the current tile as they are.
    if (items == items_)
        return;
    items_ = items;
    // Removes every tile and leaves only the stretch, deleting both the widget and its layout
    // item.
    while (tiles_->count() > 1) {
        QLayoutItem* item = tiles_->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Resetting both counters makes the first new tile the row's Tab stop again.
    made_ = 0;
    current_ = 0;
    horizontalScrollBar()->setValue(0);
    makeTilesInView();
    // The height hint follows the strip's height, which changes as tiles are made and removed.
    updateGeometry();
}

int TileRow::widthToFill() const
{
    const int shown = viewport()->width();
    if (isVisible())
        return shown;
    // Until the row is shown its width is not known: the window it will show in bounds it, and
    // before that window has a size, no screen shows more than its own width.
    if (const QWidget* top = window(); top != this && top->testAttribute(Qt::WA_Resized))
        return std::max(shown, top->width());
    int widest = shown;
    for (const QScreen* screen : QGuiApplication::screens())
        widest = std::max(widest, screen->availableGeometry().width());
    return widest;
}

void TileRow::makeTilesInView()
{
    const int shown = widthToFill();
    // The right edge of the view in strip coordinates, measured from the first tile rather than
    // from the inset.
    const int end = horizontalScrollBar()->value() + shown - tiles_->contentsMargins().left();
    // Each tile takes side plus spacing, and one more tile is made past the edge. With side 96 and
    // spacing 12 the step is 108, so an end of 500 gives ceil(4.63) = 5, plus 1, six tiles. A
    // negative end counts as 0.
    const auto inView = static_cast<std::size_t>(std::max(0.0, std::ceil(end / (side_ + spacing_)))) + 1;
    makeTiles(inView);
}

void TileRow::makeTiles(std::size_t count)
{
    // Never more than there are items, so a large count is safe to pass.
    const std::size_t wanted = std::min(items_.size(), count);
    for (; made_ < wanted; ++made_) {
        auto* tile = new Tile(items_[made_], store_, side_, strip_);
        // Only the tile at current_ takes Tab; the rest are reached with the arrow keys.
        tile->setFocusPolicy(made_ == current_ ? Qt::TabFocus : Qt::NoFocus);
        tile->installEventFilter(this);
        // Inserted at its own index, ahead of the stretch, so the layout's order matches items_.
        tiles_->insertWidget(static_cast<int>(made_), tile, 0, alignment_);
        // At once rather than on the layout's next pass, so an arrow key can move the focus to it.
        tile->show();
    }
}

QWidget* TileRow::tileAt(std::size_t index) const
{
    // Indexes at or past made_ give null, so the stretch is never taken for a tile.
    QLayoutItem* item = index < made_ ? tiles_->itemAt(static_cast<int>(index)) : nullptr;
    return item ? item->widget() : nullptr;
}

void TileRow::makeCurrent(std::size_t index)
{
    if (QWidget* old = tileAt(current_))
        old->setFocusPolicy(Qt::NoFocus);
    current_ = index;
    if (QWidget* tile = tileAt(current_))
        tile->setFocusPolicy(Qt::TabFocus);
}

bool TileRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // A widget that is not in the layout gives -1 and leaves current_ alone.
        const int index = tiles_->indexOf(static_cast<QWidget*>(watched));
        if (index >= 0)
            makeCurrent(static_cast<std::size_t>(index));
        // Returning false lets the tile handle the focus event as usual.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool left = key->key() == Qt::Key_Left;
    // Only Left and Right without modifiers are handled; every other key reaches the tile.
    if ((!left && key->key() != Qt::Key_Right) || key->modifiers() != Qt::NoModifier)
        return false;
    // At either end the key is consumed without a move, so the arrows never carry the focus out of
    // the row.
    if ((left && current_ == 0) || (!left && current_ + 1 >= items_.size()))
        return true;
    const std::size_t next = left ? current_ - 1 : current_ + 1;
    // The tile to the right may not be made yet; making up to next + 1 creates it before it is
    // looked up.
    makeTiles(next + 1);
    if (QWidget* tile = tileAt(next)) {
        makeCurrent(next);
        // Scrolls the tile fully into view with no margin; that scroll in turn makes any newly
        // visible tiles.
        ensureWidgetVisible(tile, 0, 0);
        tile->setFocus(Qt::TabFocusReason);
    }
    return true;
}

void TileRow::setInset(int inset)
{
    tiles_->setContentsMargins(inset, 0, inset, 0);
}

QSize TileRow::sizeHint() const
{
    // The width comes from the scroll area and the height from the strip, so the fixed vertical
    // size matches the tiles' height.
    return {QScrollArea::sizeHint().width(), strip_->sizeHint().height()};
}

void TileRow::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A wider row shows more tiles, so they are made as soon as the size changes.
    makeTilesInView();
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
