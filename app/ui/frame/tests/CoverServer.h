/*
 * Runs an HTTP server on a free loopback port on its own thread, answering each cover request with
 * a PNG of the requested side filled with the colour from the path. Requests under /held/ block
 * their handler on a condition variable until release(). The request count is atomic because
 * handlers bump it on server threads while tests read it on the main thread. The destructor
 * releases held requests before stopping, so the listening thread can end and be joined.
 */
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qf::test {

// Serves solid covers: "/cover/RRGGBB/{w}.png" at once, "/held/RRGGBB/{w}.png" only after release().
class CoverServer {
public:
    CoverServer()
    {
        // Groups: 1 is held or cover, 2 the six lowercase hex digits of the colour, 3 the side in
        // pixels.
        server.Get(R"(/(cover|held)/([0-9a-f]{6})/(\d+)\.png)",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       // Counted before any hold, so tests can see a held request has arrived
                       // while it is still blocked.
                       ++requests;
                       if (request.matches[1] == "held") {
                           std::unique_lock lock(mutex_);
                           released_.wait(lock, [this] { return isReleased_; });
                       }
                       const int side = std::stoi(request.matches[3]);
                       QImage image(side, side, QImage::Format_RGB32);
                       image.fill(QColor(QStringLiteral("#") + QString::fromStdString(request.matches[2])));
                       QByteArray bytes;
                       QBuffer buffer(&bytes);
                       buffer.open(QIODevice::WriteOnly);
                       image.save(&buffer, "PNG");
                       response.set_content(bytes.toStdString(), "image/png");
                   });
        // Binding before the thread starts means the port is known as soon as the constructor
        // returns.
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
    }

    ~CoverServer()
    {
        // Without releasing first, a handler still waiting would keep the server from stopping and
        // the join from returning.
        release();
        server.stop();
        thread_.join();
    }

    // A URL template for a cover of this colour ("ff8000"), held back when asked.
    std::string coverTemplate(const std::string& colour, bool held = false) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + (held ? "/held/" : "/cover/") + colour + "/{w}.png";
    }

    void release()
    {
        {
            std::lock_guard lock(mutex_);
            isReleased_ = true;
        }
        released_.notify_all();
    }

    std::atomic<int> requests = 0;

private:
    httplib::Server server;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    // Stays true once set, so held requests made after release() are answered at once.
    bool isReleased_ = false;
};

} // namespace qf::test
