#pragma once

#include "tools/fixture-api/FaultRules.h"
#include "tools/fixture-api/FixtureApi.h"
#include "tools/fixture-api/FixtureOptions.h"
#include "tools/fixture-api/RequestLog.h"

#include <chrono>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace qf::fixture {

// The HTTP side of the fixture account: binds a loopback port, applies the injected faults and
// hands every request to FixtureApi, each answer after the configured latency. Every request is
// logged; GET /__requests lists the log and DELETE /__requests empties it, neither of them logged
// nor subject to faults or latency.
class ApiServer {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Generates the account and binds the port; throws Error when the port cannot be bound.
    explicit ApiServer(const FixtureOptions& options);
    ~ApiServer();

    int port() const { return boundPort; }
    std::string origin() const;

    // Serves until stop() is called from another thread.
    void run();
    void stop();

private:
    void replyWithLog(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> server;
    std::unique_ptr<FixtureApi> api;
    FaultRules faults;
    RequestLog log;
    std::string host;
    std::chrono::milliseconds latency;
    int boundPort = 0;
};

} // namespace qf::fixture
