#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <memory>
#include <stdexcept>
#include <vector>

namespace qf::test {

// Runs quillfern-fixture-api for one test: starts it on a free loopback port with the given
// extra arguments, waits for its "LISTENING <port>" line, and kills it on destruction; should the
// test's process end first (a crash), the server ends with it.
class FixtureServer {
public:
    struct StartError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    struct Request {
        QString method;
        QString path;
        QUrlQuery query;
    };

    // Throws StartError when the server does not come up within a few seconds.
    explicit FixtureServer(const QStringList& extraArguments = {});
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    // "http://127.0.0.1:<port>", without a trailing slash.
    QString baseUrl() const;
    quint16 port() const { return listeningPort; }
    // The tokens the server accepts: the defaults unless the extra arguments set others.
    QString developerToken() const { return developer; }
    QString userToken() const { return user; }

    // The requests the server has answered since it started or was last cleared, oldest first.
    std::vector<Request> requests() const;
    void clearRequests() const;

    static QString binaryPath();

private:
    std::unique_ptr<QProcess> process;
    quint16 listeningPort = 0;
    QString developer = QStringLiteral("demo-developer-token");
    QString user = QStringLiteral("demo-user-token");
};

} // namespace qf::test
