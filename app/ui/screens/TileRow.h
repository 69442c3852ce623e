#pragma once

#include "core/Collection.h"

#include <QScrollArea>

#include <vector>

class QHBoxLayout;

namespace qf {

class UiStore;

// A row of collection tiles that scrolls sideways without visible scroll bars: a Home shelf or
// the collections of a search section. The tiles are made again only when the list changes.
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

private:
    UiStore& store_;
    qreal side_;
    Qt::Alignment alignment_;
    QWidget* strip_;
    QHBoxLayout* tiles_;
    std::vector<Collection> items_;
};

} // namespace qf
