/*
 * Queues the "--bench" run for the event loop and prints its result through ResultLine. result
 * answers every mode with an "unknown mode" error object.
 */
#include "app/shell/BenchMode.h"

#include "app/shell/ResultLine.h"
#include "app/shell/SelfTest.h"

#include <QCoreApplication>
#include <QTimer>

namespace qf {

void BenchMode::runIfAsked(const QStringList& arguments)
{
    if (const std::optional<QString> mode = SelfTest::argument(arguments, QStringLiteral("--bench"))) {
        // A zero delay makes the print run once the event loop is turning.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [mode = *mode] { ResultLine::print("BENCH ", result(mode)); });
    }
}

QJsonObject BenchMode::result(const QString& mode)
{
    return {{QStringLiteral("mode"), mode}, {QStringLiteral("error"), QStringLiteral("unknown mode")}};
}

} // namespace qf
