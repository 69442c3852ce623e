/*
 * Encodes queue row ids as newline-separated text under a private MIME type and decodes them
 * again, skipping stray whitespace and lines that are not ids.
 */
#include "app/ui/tables/QueueDrop.h"

#include <QMimeData>

namespace qf {

const QString& QueueDrop::mimeType()
{
    static const QString type = QStringLiteral("com.tolvane.quillfern.queue-row");
    return type;
}

QMimeData* QueueDrop::write(const std::vector<Uuid>& ids)
{
    QByteArray lines;
    for (const Uuid& id : ids) {
        // A separator goes only between ids, so the data never ends in a newline.
        if (!lines.isEmpty()) {
            lines.append('\n');
        }
        lines.append(QByteArray::fromStdString(id.toString()));
    }
    auto* data = new QMimeData;
    data->setData(mimeType(), lines);
    return data;
}

std::vector<Uuid> QueueDrop::read(const QMimeData& data)
{
    std::vector<Uuid> ids;
    if (!data.hasFormat(mimeType())) {
        return ids;
    }
    for (const QByteArray& line : data.data(mimeType()).split('\n')) {
        // Trimming removes stray spaces or carriage returns, and a line that does not parse is
        // skipped without failing the whole drop.
        if (auto id = Uuid::fromString(line.trimmed().toStdString())) {
            ids.push_back(*id);
        }
    }
    return ids;
}

bool QueueDrop::accepts(bool fromThisTable, std::int64_t row)
{
    return fromThisTable && row > 0;
}

} // namespace qf
