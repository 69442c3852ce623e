#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qf {

// The benchmark mode, "--bench <mode>": after the first frame it measures one thing inside the
// running application and prints one "BENCH " line. No benchmark is built in yet, so every mode is
// answered as unknown.
struct BenchMode {
    // Starts the run on the main thread when "--bench" has a value; returns at once.
    static void runIfAsked(const QStringList& arguments);
    static QJsonObject result(const QString& mode);
};

} // namespace qf
