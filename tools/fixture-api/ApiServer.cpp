#include "tools/fixture-api/ApiServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <cctype>
#include <thread>

namespace qf::fixture {

namespace {

// Request bodies are small JSON objects; anything larger is refused before it is read.
constexpr std::size_t maxBodyBytes = 1 << 20;

// A delayed answer holds its thread while it waits, and a keep-alive connection holds one between
// requests: enough threads that concurrent clients each wait their own delay instead of queueing.
constexpr std::size_t servingThreads = 64;

ApiRequest exchange(const httplib::Request& request)
{
    ApiRequest converted;
    // A HEAD request is answered like GET; the socket layer leaves out the body.
    converted.method = request.method == "HEAD" ? "GET" : request.method;
    converted.path = request.path;
    for (const auto& [name, value] : request.params) {
        converted.query.emplace(name, value);
    }
    for (const auto& [name, value] : request.headers) {
        std::string lower;
        for (const auto character : name) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        }
        converted.headers.emplace(lower, value);
    }
    converted.body = request.body;
    return converted;
}

const std::string requestLogPath = "/__requests";

// With a charset named, cpp-httplib sends JSON as it is; otherwise it brotli-compresses it at its
// slowest setting for every client that accepts "br", which costs tens of milliseconds a page.
std::string contentType(const std::string& type)
{
    return type == "application/json" ? "application/json; charset=utf-8" : type;
}

void reply(const ApiResponse& response, httplib::Response& target)
{
    target.status = response.status;
    for (const auto& [name, value] : response.headers) {
        target.set_header(name, value);
    }
    if (!response.body.empty() || !response.contentType.empty()) {
        target.set_content(response.body, contentType(response.contentType));
    }
}

} // namespace

ApiServer::ApiServer(const FixtureOptions& options)
    : server(std::make_unique<httplib::Server>()), host(options.host), latency(options.latency)
{
    for (const auto& rule : options.faults) {
        faults.add(rule);
    }
    server->set_payload_max_length(maxBodyBytes);
    // A response goes out as headers and body in two writes; with Nagle the body waits for the
    // client's delayed acknowledgement (40 ms) on every kept-alive connection.
    server->set_tcp_nodelay(true);
    server->new_task_queue = [] { return new httplib::ThreadPool(servingThreads); };
    // cpp-httplib listens with a backlog of 5: a client that opens many connections at once would
    // have the extra handshakes dropped and retried a second later, so the backlog is raised.
    socket_t listening = INVALID_SOCKET;
    server->set_socket_options([&listening](socket_t socket) {
        httplib::default_socket_options(socket);
        listening = socket;
    });
    boundPort = options.port == 0 ? server->bind_to_any_port(host) : options.port;
    if (boundPort <= 0 || (options.port != 0 && !server->bind_to_port(host, options.port))) {
        throw Error("Could not listen on " + host + " port " + std::to_string(options.port) + ".");
    }
    server->set_socket_options(httplib::default_socket_options);
    if (listening != INVALID_SOCKET) {
        ::listen(listening, SOMAXCONN);
    }
    api = std::make_unique<FixtureApi>(DemoAccount::generate(options.seed, options.songs),
                                       FixtureApi::Tokens{options.developerToken, options.userToken}, origin(),
                                       options.playlistListingLag);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        if (request.path == requestLogPath) {
            replyWithLog(request, response);
            return;
        }
        log.record(request.method, request.target);
        const auto outcome = faults.apply(request.target);
        if (const auto delay = latency + outcome.delay; delay.count() > 0) {
            std::this_thread::sleep_for(delay);
        }
        reply(outcome.response ? *outcome.response : api->handle(exchange(request)), response);
    };
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Delete(".*", handler);
    server->Patch(".*", handler);
}

ApiServer::~ApiServer() = default;

void ApiServer::replyWithLog(const httplib::Request& request, httplib::Response& response)
{
    if (request.method == "DELETE") {
        log.clear();
        response.status = 204;
    } else if (request.method == "GET" || request.method == "HEAD") {
        response.set_content(log.json(), contentType("application/json"));
    } else {
        response.status = 405;
    }
}

std::string ApiServer::origin() const
{
    const auto address = host.find(':') == std::string::npos ? host : "[" + host + "]";
    return "http://" + address + ":" + std::to_string(boundPort);
}

void ApiServer::run()
{
    server->listen_after_bind();
}

void ApiServer::stop()
{
    server->stop();
}

} // namespace qf::fixture
