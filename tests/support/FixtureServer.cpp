/*
 * Starts the fixture server as a child process that ends with the test and learns its port from
 * the line of standard output that begins with LISTENING. After that it talks to the server over
 * plain HTTP: requests() reads the server's record of requests from /__requests, and
 * clearRequests() empties it. The token fields are read from the same extra arguments the server
 * is given, so they match what it accepts.
 */
#include "tests/support/FixtureServer.h"

#include "tests/support/EndsWithTest.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

namespace qf::test {

QString FixtureServer::binaryPath()
{
    return QStringLiteral(QF_FIXTURE_SERVER_BINARY);
}

FixtureServer::FixtureServer(const QStringList& extraArguments) : process(std::make_unique<QProcess>())
{
    // Stops one short of the end, so each flag has a value after it. A trailing flag with no value
    // is ignored, and a repeated flag keeps its last value.
    for (qsizetype index = 0; index + 1 < extraArguments.size(); ++index) {
        if (extraArguments[index] == QLatin1String("--developer-token")) {
            developer = extraArguments[index + 1];
        } else if (extraArguments[index] == QLatin1String("--user-token")) {
            user = extraArguments[index + 1];
        }
    }
    // The server's complaints go straight to the test's own error output.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endsWithTest(*process);
    // The extra arguments follow the fixed ones. The actual port is learned from the output.
    process->start(binaryPath(), QStringList{"--port", "0", "--host", "127.0.0.1"} + extraArguments);
    if (!process->waitForStarted(60000)) {
        throw StartError("Could not start " + binaryPath().toStdString() + ": " + process->errorString().toStdString());
    }
    const QDeadlineTimer deadline(60000);
    QByteArray output;
    while (!deadline.hasExpired()) {
        // readLine may return part of a line, so pieces collect in output until a newline ends it,
        // and other whole lines are dropped. For "LISTENING 40123", the text after the
        // ten-character prefix gives port 40123.
        if (process->canReadLine() || process->waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            output += process->readLine();
            if (output.endsWith('\n')) {
                const auto line = output.trimmed();
                if (line.startsWith("LISTENING ")) {
                    listeningPort = static_cast<quint16>(line.mid(10).toUInt());
                    return;
                }
                output.clear();
            }
        } else if (process->state() == QProcess::NotRunning) {
            break;
        }
    }
    process->kill();
    process->waitForFinished(3000);
    throw StartError("The fixture server did not report its port.");
}

FixtureServer::~FixtureServer()
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(3000);
    }
}

QString FixtureServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(listeningPort);
}

std::vector<FixtureServer::Request> FixtureServer::requests() const
{
    httplib::Client client("127.0.0.1", listeningPort);
    const httplib::Result result = client.Get("/__requests");
    if (!result || result->status != 200) {
        throw std::runtime_error("The fixture server did not list its requests.");
    }
    std::vector<Request> list;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    for (const QJsonValue& entry : document.object().value(QLatin1String("requests")).toArray()) {
        // A placeholder scheme and host make the recorded target, a path with its query, into a
        // URL that QUrl can split into path and query.
        const QUrl target(QLatin1String("http://host") + entry.toObject().value(QLatin1String("target")).toString());
        list.push_back({entry.toObject().value(QLatin1String("method")).toString(), target.path(), QUrlQuery(target)});
    }
    return list;
}

void FixtureServer::clearRequests() const
{
    httplib::Client client("127.0.0.1", listeningPort);
    const httplib::Result result = client.Delete("/__requests");
    // Clearing is answered with 204; any other status, or no answer at all, throws.
    if (!result || result->status != 204) {
        throw std::runtime_error("The fixture server did not clear its requests.");
    }
}

} // namespace qf::test
