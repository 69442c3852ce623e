#include "app/engine/EngineRouter.h"
#include "app/engine/tests/EngineFixtures.h"
#include "core/Url.h"
#include "platform/audio/tests/ToneFiles.h"
#include "platform/musickit/ManualPlayerClock.h"

#include <QFile>

#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

namespace qf {
namespace {

using namespace qf::testing;
using Command = EngineCommand;
using Tone = testing::ToneFiles::Tone;

// Serves one file as the preview of every catalog song.
class PreviewServer {
public:
    explicit PreviewServer(const std::string& file)
    {
        QFile wav(QString::fromStdString(file));
        wav.open(QIODevice::ReadOnly);
        body_ = wav.readAll().toStdString();
        server_.Get(R"(/previews/.*)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(body_, "audio/wav");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PreviewServer()
    {
        server_.stop();
        thread_.join();
    }

    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/previews/tone.wav").arg(port_)); }

private:
    std::string body_;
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

// Both engines on the sound device, as in the application, under SDL's dummy driver, which opens
// one device at a time.
TEST(SharedOutputTest, CatalogPauseLocalCatalogLocalEachReachTheOutput)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    ToneFiles files;
    const std::string previewFile = files.make("preview.wav", Tone{30, 440, 44100, 2, {}});
    const std::string localFile = files.make("local.wav", Tone{30, 660, 22050, 1, {}});
    PreviewServer server(previewFile);
    auto service = std::make_shared<PreviewingService>(server);
    ManualPlayer player;
    EngineRouter router(std::make_shared<MusicKitEngine>(service, player.engineOptions()),
                        std::make_shared<LocalEngine>());
    std::vector<std::string> failures;
    router.onFailure = [&failures](const PlaybackEngine::Failure& failure) { failures.push_back(failure.message); };

    const Track local(ItemRef::local(Url::fromLocalPath(localFile)), "Local tone", "Tones", "Tones", 30);
    // Playing means the engine's position, which counts frames the output took, moves on.
    const auto reachesTheOutput = [&](const Track& track) {
        const EngineReport loaded = perform(router, Command::Load{track, {}, true});
        const double from = loaded.elapsed;
        return loaded.current == track && spinUntil([&] {
                   const EngineReport now = router.report();
                   return now.current == track && now.elapsed > from + 0.1;
               });
    };

    EXPECT_TRUE(reachesTheOutput(catalogTrack("1")));
    perform(router, Command::Pause{});
    EXPECT_TRUE(reachesTheOutput(local));
    EXPECT_TRUE(reachesTheOutput(catalogTrack("2")));
    EXPECT_TRUE(reachesTheOutput(local));
    EXPECT_EQ(failures, std::vector<std::string>{});
}

} // namespace
} // namespace qf
