#pragma once

#include "app/ui/tables/CellText.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <cstdint>
#include <unordered_map>

namespace qf {

// Draws a song table cell: one line of text, cut short with an ellipsis, on the quiet selection.
// The columns are 12 pixels apart, as half a gap on each side of every cell. The cells of the rows
// in and near view keep their laid-out text while it, and the column's width, stay the same: a
// scrolled table draws the same cells frame after frame.
class SongCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int columnGap = 12;
    static constexpr int rowHeight = 28;

    explicit SongCellDelegate(QObject* parent);

    // Reads the colours that follow the display settings, once for a whole paint pass rather than
    // once per cell, and forgets the texts of rows far from the rows in view (none: -1).
    void prepare(int firstRow, int lastRow);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static std::uint64_t cellKey(const QModelIndex& index);

    QFont textFont_;
    QFont timeFont_;
    QColor muted_;
    mutable std::unordered_map<std::uint64_t, CellText> texts_;
};

} // namespace qf
