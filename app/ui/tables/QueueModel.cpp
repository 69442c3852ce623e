#include "app/ui/tables/QueueModel.h"

#include "app/ui/tables/QueueDrop.h"
#include "app/ui/tables/RowDiff.h"

namespace qf {

const QueueEntry* QueueModel::entry(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return nullptr;
    }
    return rows_[static_cast<std::size_t>(row)].entry();
}

void QueueModel::update(const std::vector<QueueEntry>& upNext)
{
    std::vector<QueueRow> next = QueueRow::rows(upNext);
    if (next == rows_) {
        return;
    }
    if (QueueRow::sameShape(rows_, next)) {
        rows_ = std::move(next);
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
        return;
    }
    const std::vector<RowDiff::Edit> script = RowDiff::script(rows_, next);
    for (const RowDiff::Edit& edit : script) {
        const int row = static_cast<int>(edit.offset);
        if (edit.kind == RowDiff::Edit::Kind::remove) {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
        } else {
            beginInsertRows({}, row, row);
            rows_.insert(rows_.begin() + row, next[edit.offset]);
            endInsertRows();
        }
    }
}

int QueueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant QueueModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) {
        return {};
    }
    const QueueRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (const QueueRow::Header* header = row.header()) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(header->title);
        case identifierRole:
            return QString::fromStdString(header->id);
        default:
            return {};
        }
    }
    const QueueEntry& entry = *row.entry();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(entry.track.title());
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2").arg(QString::fromStdString(entry.track.title()),
                                            QString::fromStdString(entry.track.artist()));
    case identifierRole:
        return entry.isUserQueued ? QStringLiteral("queue-row-yours") : QStringLiteral("queue-row");
    default:
        return {};
    }
}

Qt::ItemFlags QueueModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled; // drops land between rows, never on one
    }
    if (entry(index.row())) {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }
    return Qt::ItemIsEnabled;
}

QStringList QueueModel::mimeTypes() const
{
    return {QueueDrop::mimeType()};
}

Qt::DropActions QueueModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions QueueModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

} // namespace qf
