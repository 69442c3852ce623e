#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qf::test {

// A loopback HTTP server for one test that answers its first request with a 200 whose body never
// ends: it sends until the client closes the connection or the test ends the server, however long
// that takes on a busy machine.
class EndlessServer {
public:
    enum class Body {
        // No length and no framing, as fast as the client takes it.
        unframed,
        // "Transfer-Encoding: chunked" in 64 KiB chunks, as fast as the client takes them.
        chunked,
        // No length, one byte every trickleInterval: never silent long enough for a client's
        // inactivity limit, never done.
        trickle,
    };
    static constexpr std::chrono::milliseconds trickleInterval{50};

    explicit EndlessServer(Body body = Body::unframed);
    ~EndlessServer();
    EndlessServer(const EndlessServer&) = delete;
    EndlessServer& operator=(const EndlessServer&) = delete;

    // "http://127.0.0.1:<port>" with the given path.
    QString url(const QString& path = QStringLiteral("/")) const;

    // Starts clients against the servers given, each with the whole-download deadline given, and
    // returns once they have all given up.
    using DeadlineTrial =
        std::function<void(const std::vector<EndlessServer*>& servers, std::chrono::milliseconds deadline)>;
    // Runs `trial` against `count` trickling servers and judges that each client closed the
    // connection its body was coming on. On a busy machine a deadline can pass before its request
    // has even gone out; then no body was cut off (Qt keeps the connection it opened idle for the
    // next request), so the trial is run again with a deadline four times as long, from 300 ms
    // until every request arrives.
    static ::testing::AssertionResult closesAtItsDeadline(int count, const DeadlineTrial& trial);

    // Whether a request has arrived, and whether the server has stopped sending, and why.
    bool requested() const { return requested_; }
    bool ended() const { return ended_; }
    bool closedByClient() const { return closedByClient_; }
    std::uint64_t bytesSent() const { return bytesSent_; }
    // Fewer bytes than this sent in all means the client stopped reading soon after it refused the
    // body. What arrives between the refusal and the close reaching the socket grows with the
    // machine's load (tens of MiB on a busy one); a client that reads on takes gigabytes.
    static constexpr std::uint64_t readOnBytes = std::uint64_t{1} << 30;
    // The most a client that stops reading past `cap`, and holds no more than a few MiB of the
    // body meanwhile, gets sent before its close, however slow it is: the cap, those MiB, and what
    // the two kernel socket buffers between it and the server take at the largest sizes the system
    // grants them.
    static std::uint64_t mostSentToABoundedClient(std::uint64_t cap);
    // Runs the event loop until the server has stopped sending or `patience` has passed; whether
    // it stopped. The patience only keeps a client that never closes from hanging its test.
    bool waitForEnd(std::chrono::milliseconds patience = std::chrono::minutes(2)) const;

private:
    void serve();
    void pour(int client, const std::string& head, const std::string& unit);
    void trickle(int client, const std::string& head);
    // Waits for the socket to be ready for `events`; false when `until` passed or the server is
    // being ended first.
    bool waitFor(int socket, short events,
                 std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max()) const;

    Body body_;

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> requested_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> closedByClient_{false};
    std::atomic<std::uint64_t> bytesSent_{0};
    std::thread thread_;
};

} // namespace qf::test
