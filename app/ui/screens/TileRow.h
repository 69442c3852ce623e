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
// costs its first frame, and its covers, only what is seen.
class TileRow : public QScrollArea {
    Q_OBJECT

public:
    TileRow(UiStore& store, qreal side, int spacing, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setItems(const std::vector<Collection>& items);
    // Space before the first tile and after the last, scrolled with them.
    void setInset(int inset);
    const std::vector<Collection>& items() const { return items_; }

    QSize sizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the tiles up to the first one past the row's visible end.
    void makeTilesInView();
    int widthToFill() const;

    UiStore& store_;
    qreal side_;
    int spacing_;
    Qt::Alignment alignment_;
    QWidget* strip_;
    QHBoxLayout* tiles_;
    std::vector<Collection> items_;
    std::size_t made_ = 0;
};

} // namespace qf
