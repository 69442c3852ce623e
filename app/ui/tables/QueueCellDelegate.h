#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace qf {

struct QueueEntry;

// Draws the queue table's rows: a header as a small upper-case caption, an entry as title over
// artist with its time at the right, on the quiet selection.
class QueueCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int headerHeight = 26;
    static constexpr int entryHeight = 36;

    explicit QueueCellDelegate(QObject* parent);

    // Reads the colours that follow the display settings, once for a whole paint pass rather than
    // once per row.
    void prepare();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintHeader(QPainter& painter, const QRect& cell, const QString& title) const;
    void paintEntry(QPainter& painter, const QRect& cell, const QueueEntry& entry) const;

    QFont headerFont_;
    QFont titleFont_;
    QFont smallFont_;
    QColor muted_;
};

} // namespace qf
