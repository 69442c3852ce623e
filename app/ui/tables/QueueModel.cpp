/*
 * Holds the flat list of QueueRow values built from the up-next entries and tells attached views
 * how it changes. update chooses the cheapest notice: nothing when the rows are equal, one
 * dataChanged when only their contents differ, and otherwise a RowDiff script applied as batched
 * removals and insertions. data answers the display, accessible and identifier roles differently
 * for headers and entries. flags and the drag and drop settings let entries be dragged and moved
 * between rows.
 */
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

bool QueueModel::update(const std::vector<QueueEntry>& upNext)
{
    std::vector<QueueRow> next = QueueRow::rows(upNext);
    if (next == rows_) {
        return false;
    }
    if (QueueRow::sameShape(rows_, next)) {
        rows_ = std::move(next);
        // Same shape means the same count and the same header positions, so views keep their rows
        // and only repaint. rows_ cannot be empty here, because a fresh build always holds the
        // Next up header and an empty old list never matches it.
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
        return true;
    }
    // The script's single-row edits, with each run of neighbouring rows told to the views at once:
    // the same change, without a view's work per row.
    const std::vector<RowDiff::Edit> script = RowDiff::script(rows_, next);
    for (std::size_t i = 0; i < script.size();) {
        const RowDiff::Edit::Kind kind = script[i].kind;
        std::size_t end = i + 1;
        if (kind == RowDiff::Edit::Kind::remove) {
            // Removal offsets in a run go down by one, such as 7, 6, 5, so the run's last edit
            // holds the lowest row, and rows 5 to 7 go in one call.
            while (end < script.size() && script[end].kind == kind && script[end].offset + 1 == script[end - 1].offset)
                ++end;
            const auto first = static_cast<std::ptrdiff_t>(script[end - 1].offset);
            const auto last = static_cast<std::ptrdiff_t>(script[i].offset);
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
            rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
            endRemoveRows();
        } else {
            // Insertion offsets go up by one, such as 2, 3, 4, so rows 2 to 4 are copied from the
            // same positions in `next` in one call.
            while (end < script.size() && script[end].kind == kind && script[end].offset == script[end - 1].offset + 1)
                ++end;
            const auto first = static_cast<std::ptrdiff_t>(script[i].offset);
            const auto last = static_cast<std::ptrdiff_t>(script[end - 1].offset);
            beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
            rows_.insert(rows_.begin() + first, next.begin() + first, next.begin() + last + 1);
            endInsertRows();
        }
        i = end;
    }
    return true;
}

int QueueModel::rowCount(const QModelIndex& parent) const
{
    // As a flat list, only the invisible root has children.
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
        return QString::fromUtf8(entry.track.title());
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2").arg(QString::fromUtf8(entry.track.title()),
                                            QString::fromUtf8(entry.track.artist()));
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
    // Only entries can be selected or dragged; headers are just shown.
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
    // Only moves are offered, so a drag is never a copy.
    return Qt::MoveAction;
}

Qt::DropActions QueueModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

} // namespace qf
