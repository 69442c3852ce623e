/*
 * Reads the value after "--selftest" and, when there is one, queues a print of a failing result
 * for that name on the application's event loop.
 */
#include "app/shell/SelfTest.h"

#include "app/shell/ResultLine.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

namespace qf {

std::optional<QString> SelfTest::argument(const QStringList& arguments, const QString& flag)
{
    const qsizetype index = arguments.indexOf(flag);
    // Only the first occurrence of the flag counts; a flag that is the last argument gives none.
    if (index < 0 || index + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments.at(index + 1);
}

void SelfTest::runIfAsked(const QStringList& arguments)
{
    if (const std::optional<QString> name = argument(arguments, QStringLiteral("--selftest"))) {
        // A zero-delay timer runs the print once control reaches the event loop, not inside this
        // call; the name is copied into the lambda.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [name = *name] { ResultLine::print("SELFTEST ", result(name)); });
    }
}

QJsonObject SelfTest::result(const QString& name)
{
    // Whatever the name, the result fails: pass false, one check with ok false, and no notes.
    const QJsonObject check{{QStringLiteral("check"), QStringLiteral("known test with enough library songs")},
                            {QStringLiteral("ok"), false}};
    return {{QStringLiteral("test"), name},
            {QStringLiteral("pass"), false},
            {QStringLiteral("checks"), QJsonArray{check}},
            {QStringLiteral("notes"), QJsonArray{}}};
}

} // namespace qf
