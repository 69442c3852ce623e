#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdio>

namespace qf {

// The one line a measurement run prints: a prefix ("BENCH ", "SELFTEST ") and compact JSON with
// sorted keys, flushed at once so whatever started the process can read it.
struct ResultLine {
    static QByteArray text(const char* prefix, const QJsonObject& result);
    static void print(const char* prefix, const QJsonObject& result, std::FILE* out = stdout);
};

} // namespace qf
