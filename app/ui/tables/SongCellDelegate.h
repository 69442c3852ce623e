#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QStyledItemDelegate>

namespace qf {

// Draws a song table cell: one line of text, cut short with an ellipsis, on the quiet selection.
// The columns are 12 pixels apart, as half a gap on each side of every cell.
class SongCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int columnGap = 12;
    static constexpr int rowHeight = 28;

    explicit SongCellDelegate(QObject* parent);

    // Reads the colours that follow the display settings, once for a whole paint pass rather than
    // once per cell.
    void prepare();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont textFont_;
    QFont timeFont_;
    QFontMetrics textMetrics_;
    QFontMetrics timeMetrics_;
    QColor muted_;
};

} // namespace qf
