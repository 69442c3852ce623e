#pragma once

#include "core/Collection.h"

#include <QScrollArea>

#include <vector>

class QHBoxLayout;

namespace qf {

class UiStore;

// A row of collection tiles that scrolls sideways without visible scroll bars: a Home shelf or
// the collections of a search section. The tiles are made again only when the list changes, and
// only as far as the row shows: the rest are made as it is widened or scrolled, so a long shelf
// costs its first frame, and its covers, only what is seen. The row is one Tab stop: only its
// current tile (the first until another takes the focus) takes Tab; Left and Right move the focus
// along the row.
class TileRow : public QScrollArea {
    Q_OBJECT

public:
    TileRow(UiStore& store, qreal side, int spacing, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setItems(const std::vector<Collection>& items);
    // Space before the first tile and after the last, scrolled with them.
    void setInset(int inset);
    const std::vector<Collection>& items() const { return items_; }

    QSize sizeHint() const override;
    // The tile Tab reaches in this row.
    std::size_t current() const { return current_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the tiles up to the first one past the row's visible end.
    void makeTilesInView();
    // Makes the tiles up to that many, as far as there are items.
    void makeTiles(std::size_t count);
    int widthToFill() const;
    // Makes the tile at the index the row's Tab stop.
    void makeCurrent(std::size_t index);
    QWidget* tileAt(std::size_t index) const;

    UiStore& store_;
    qreal side_;
    int spacing_;
    Qt::Alignment alignment_;
    QWidget* strip_;
    QHBoxLayout* tiles_;
    std::vector<Collection> items_;
    std::size_t made_ = 0;
    std::size_t current_ = 0;
};

} // namespace qf
