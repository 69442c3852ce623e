/*
 * Builds one result line as the prefix, compact JSON and a newline; print writes it with one
 * fwrite and flushes, so a reading process gets it at once.
 */
#include "app/shell/ResultLine.h"

#include <QJsonDocument>

namespace qf {

QByteArray ResultLine::text(const char* prefix, const QJsonObject& result)
{
    // QJsonObject keeps its keys sorted, at every level.
    return QByteArray(prefix) + QJsonDocument(result).toJson(QJsonDocument::Compact) + '\n';
}

void ResultLine::print(const char* prefix, const QJsonObject& result, std::FILE* out)
{
    const QByteArray line = text(prefix, result);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out);
    std::fflush(out);
}

} // namespace qf
