#pragma once

#include "core/Uuid.h"

#include <QString>

#include <cstdint>
#include <vector>

class QMimeData;

namespace qf {

// The rules of dragging queue rows: what a drag carries and which drops the table takes.
struct QueueDrop {
    // Private to drags inside one queue table.
    static const QString& mimeType();

    // One upper-case UUID per line, in row order.
    static QMimeData* write(const std::vector<Uuid>& ids);
    // The ids of a drag in order, skipping lines that are not a UUID; none without the type.
    static std::vector<Uuid> read(const QMimeData& data);

    // Only drags that started in this very table, and never above the first row (the first header).
    static bool accepts(bool fromThisTable, std::int64_t row);
};

} // namespace qf
