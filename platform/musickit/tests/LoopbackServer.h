#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf::test {

// A small HTTP server on 127.0.0.1 for protocol cases the fixture account does not make:
// each test installs its own handlers and reads back what arrived.
class LoopbackServer {
public:
    struct Received {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> params;
        std::string query;
        std::string authorization;
        std::string userToken;
        std::string contentType;
        // As sent, with its percent-encoding.
        std::string target;
    };

    // Handlers send JSON with this type: with a charset named, cpp-httplib sends it as it is;
    // otherwise it brotli-compresses it at its slowest setting for every client that accepts "br",
    // which costs tens of milliseconds a reply.
    static constexpr const char* jsonType = "application/json; charset=utf-8";

    LoopbackServer()
    {
        // Recorded before the handler runs, so a finished reply means the request is on the list.
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex_);
            Received received{request.method,
                              request.path,
                              {request.params.begin(), request.params.end()},
                              request.target.substr(request.path.size()),
                              request.get_header_value("Authorization"),
                              request.get_header_value("Music-User-Token"),
                              request.get_header_value("Content-Type"),
                              request.target};
            received_.push_back(std::move(received));
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // A reply goes out in two writes; without this each waits for a delayed acknowledgement.
        server_.set_tcp_nodelay(true);
        // A kept-alive connection holds a thread: enough for every connection a client opens to
        // read pages side by side, so that none waits for another's keep-alive to run out.
        server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }

    ~LoopbackServer()
    {
        server_.stop();
        thread_.join();
    }

    httplib::Server& server() { return server_; }
    int port() const { return port_; }
    QUrl baseURL() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

    std::vector<Received> received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Received> received_;
};

} // namespace qf::test
