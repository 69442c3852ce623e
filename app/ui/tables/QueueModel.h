#pragma once

#include "app/ui/tables/QueueRow.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace qf {

// The queue table's rows: "Playing next" and "Next up" headers over their entries. A change that
// keeps the rows' shape is one data change; any other becomes single-row removals and insertions,
// so the scroll position and the selection of unaffected rows survive.
class QueueModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The accessibility identifier of a row: "queue-playing-next", "queue-next-up", "queue-row-yours"
    // or "queue-row".
    static constexpr int identifierRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    const std::vector<QueueRow>& rows() const { return rows_; }
    const QueueEntry* entry(int row) const;

    // True when the rows changed.
    bool update(const std::vector<QueueEntry>& upNext);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    std::vector<QueueRow> rows_;
};

} // namespace qf
