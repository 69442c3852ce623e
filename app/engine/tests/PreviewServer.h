/*
 * Test helpers that serve one audio file over local HTTP and make a fake music service point every
 * resolved song at it. PreviewServer reads the file once and answers every /previews/ request with
 * it from a background thread; while held, each handler waits on a condition variable until
 * release(). PreviewingService wraps FakeMusicService so that a catalog engine fetches real audio
 * from that server. It keeps only a reference, so the server must outlive the service.
 */
#pragma once

#include "app/engine/tests/EngineFixtures.h"

#include <QFile>
#include <QUrl>

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qf::testing {

// Serves one file as the preview of every catalog song. Held, it answers late: each request waits
// until the test lets the answers go.
class PreviewServer {
public:
    explicit PreviewServer(const std::string& file)
    {
        QFile audio(QString::fromStdString(file));
        audio.open(QIODevice::ReadOnly);
        body_ = audio.readAll().toStdString();
        server_.Get(R"(/previews/.*)", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            // The wait rechecks held_ under the lock, so a release() that comes before the request
            // arrives lets it through at once.
            released_.wait(lock, [this] { return !held_; });
            response.set_content(body_, "audio/wav");
        });
        // The system picks a free port, which url() reports; listening then runs on its own
        // thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PreviewServer()
    {
        // Releasing first lets any handler still blocked in the wait return, so stop() and join()
        // are not left waiting on it.
        release();
        server_.stop();
        thread_.join();
    }

    void hold()
    {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/previews/tone.wav").arg(port_)); }

private:
    std::string body_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Resolves catalog tracks to songs whose previews the server serves.
class PreviewingService : public FakeMusicService {
public:
    explicit PreviewingService(const PreviewServer& server) : server_(server) {}

    QCoro::Task<std::vector<std::pair<Track, Song>>> songs(std::vector<Track> tracks) override
    {
        std::vector<std::pair<Track, Song>> resolved = co_await FakeMusicService::songs(std::move(tracks));
        for (auto& pair : resolved) {
            pair.second.previewURL = server_.url();
        }
        co_return resolved;
    }

private:
    const PreviewServer& server_;
};

} // namespace qf::testing
