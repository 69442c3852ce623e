#include "app/ui/screens/TileRow.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/Tile.h"

#include <QGuiApplication>
#include <QHBoxLayout>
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
    tiles_->addStretch(1);
    setWidget(strip_);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TileRow::makeTilesInView);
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
    made_ = 0;
    horizontalScrollBar()->setValue(0);
    makeTilesInView();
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
    const int end = horizontalScrollBar()->value() + shown - tiles_->contentsMargins().left();
    const auto inView = static_cast<std::size_t>(std::max(0.0, std::ceil(end / (side_ + spacing_)))) + 1;
    const std::size_t wanted = std::min(items_.size(), inView);
    for (; made_ < wanted; ++made_)
        tiles_->insertWidget(static_cast<int>(made_), new Tile(items_[made_], store_, side_, strip_), 0, alignment_);
}

void TileRow::setInset(int inset)
{
    tiles_->setContentsMargins(inset, 0, inset, 0);
}

QSize TileRow::sizeHint() const
{
    return {QScrollArea::sizeHint().width(), strip_->sizeHint().height()};
}

void TileRow::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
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
