#include "app/data/ArtworkLoader.h"

#include "tests/support/EndlessServer.h"
#include "tests/support/WaitUntil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryFile>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace qf {
namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A BMP header that claims a huge bitmap but carries no pixels.
QByteArray hugeBmpHeader()
{
    QByteArray header(54, '\0');
    auto put32 = [&](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            header[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 100000);
    put32(22, 100000);
    header[26] = 1;
    header[28] = 24;
    return header;
}

class ArtworkServer {
public:
    ArtworkServer()
    {
        server.Get(R"(/cover/(\d+)x(\d+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            ++downloads;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const QByteArray body = png(std::stoi(request.matches[1]), std::stoi(request.matches[2]));
            response.set_content(body.toStdString(), "image/png");
        });
        server.Get(R"(/slow/(\d+)\.png)", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            response.set_content(png(8, 8).toStdString(), "image/png");
        });
        server.Get("/broken", [this](const httplib::Request&, httplib::Response& response) {
            ++downloads;
            response.status = 404;
            response.set_content("<html>not found</html>", "text/html");
        });
        server.Get("/huge.bmp", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(hugeBmpHeader().toStdString(), "image/bmp");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~ArtworkServer()
    {
        server.stop();
        thread.join();
    }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)); }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> downloads = 0;
};

TEST(ArtworkLoader, ConcurrentRequestsShareOneDownloadAndTheCacheAnswersLater)
{
    ArtworkServer server;
    ArtworkLoader loader;
    const QUrl url = server.url("/cover/800x400.png");

    EXPECT_FALSE(loader.cached(url));
    auto first = loader.image(url, 600);
    auto second = loader.image(url, 100);
    const std::optional<QImage> a = QCoro::waitFor(first);
    const std::optional<QImage> b = QCoro::waitFor(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(server.downloads.load(), 1);
    // The first request's size applies to everyone who joined it.
    EXPECT_EQ(a->size(), QSize(600, 300));
    EXPECT_EQ(b->size(), QSize(600, 300));

    const std::optional<QImage> cached = QCoro::waitFor(loader.image(url, 50));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), QSize(600, 300));
    EXPECT_EQ(server.downloads.load(), 1);
    // Read without waiting, the same image.
    ASSERT_TRUE(loader.cached(url));
    EXPECT_EQ(loader.cached(url)->cacheKey(), cached->cacheKey());
}

TEST(ArtworkLoader, AStoppedCallerGetsNothingAndADownloadNobodyWantsIsGivenUp)
{
    ArtworkServer server;
    ArtworkLoader loader;
    const QUrl url = server.url("/cover/300x300.png");

    // One of two callers stops: the shared download goes on for the other.
    std::stop_source leaving;
    auto left = loader.image(url, 300, leaving.get_token());
    auto staying = loader.image(url, 300);
    leaving.request_stop();
    EXPECT_FALSE(QCoro::waitFor(left));
    EXPECT_TRUE(QCoro::waitFor(staying));
    EXPECT_EQ(server.downloads.load(), 1);

    // The only caller stops while the download runs: it ends without an image and caches nothing,
    // so the next request downloads again.
    const QUrl other = server.url("/cover/200x200.png");
    std::stop_source stop;
    auto stopped = loader.image(other, 300, stop.get_token());
    stop.request_stop();
    EXPECT_FALSE(QCoro::waitFor(stopped));
    EXPECT_FALSE(loader.cached(other));
    EXPECT_TRUE(QCoro::waitFor(loader.image(other, 300)));
    ASSERT_TRUE(loader.cached(other));

    // A caller that stopped before asking starts nothing.
    std::stop_source early;
    early.request_stop();
    const int before = server.downloads.load();
    EXPECT_FALSE(QCoro::waitFor(loader.image(server.url("/cover/100x100.png"), 300, early.get_token())));
    EXPECT_EQ(server.downloads.load(), before);
}

TEST(ArtworkLoader, PausedDownloadsStartWhenResumedAndAStopWhilePausedEndsAtOnce)
{
    ArtworkServer server;
    ArtworkLoader loader;
    loader.pauseDownloads();
    const QUrl kept = server.url("/cover/120x120.png");
    const QUrl dropped = server.url("/cover/90x90.png");
    auto waiting = loader.image(kept, 300);
    std::stop_source stop;
    auto leaving = loader.image(dropped, 300, stop.get_token());
    stop.request_stop();
    // The stopped caller has its answer without the downloads being resumed.
    EXPECT_FALSE(QCoro::waitFor(leaving));
    // Long enough for a download that was not held back to reach the server.
    QDeadlineTimer settle(300);
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(server.downloads.load(), 0);

    loader.resumeDownloads();
    const std::optional<QImage> image = QCoro::waitFor(waiting);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(120, 120));
    // Only the cover somebody still wanted was downloaded.
    EXPECT_EQ(server.downloads.load(), 1);
    EXPECT_FALSE(loader.cached(dropped));
}

// A screenful of covers from a slow server: each download's time counts from when it is sent, so
// the ones that wait for a connection behind the first few still load. Qt's own queue would have
// run their time out before they were sent.
TEST(ArtworkLoader, CoversWaitingForAConnectionStillLoadFromASlowServer)
{
    ArtworkServer server;
    ArtworkLoader loader(std::chrono::milliseconds(3000));
    // Fifteen rounds of the connections at 300 ms each: well past the timeout in all.
    const int covers = ArtworkLoader::concurrentDownloads * 15;
    std::vector<QCoro::Task<std::optional<QImage>>> loads;
    for (int cover = 0; cover < covers; ++cover) {
        loads.push_back(loader.image(server.url(QStringLiteral("/slow/%1.png").arg(cover)), 8));
    }
    int loaded = 0;
    for (QCoro::Task<std::optional<QImage>>& load : loads) {
        loaded += QCoro::waitFor(load) ? 1 : 0;
    }
    EXPECT_EQ(loaded, covers);
}

TEST(ArtworkLoader, TheCacheIsBoundedByDecodedBytes)
{
    ArtworkServer server;
    ArtworkLoader loader;
    // Four 2000 × 2000 bitmaps take 64 MB, more than the cache holds: the oldest goes.
    const auto cover = [&](int i) { return server.url(QStringLiteral("/cover/2000x%1.png").arg(2000 - i)); };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(QCoro::waitFor(loader.image(cover(i), 2000)));
    }
    EXPECT_EQ(server.downloads.load(), 4);
    ASSERT_TRUE(QCoro::waitFor(loader.image(cover(3), 2000)));
    EXPECT_EQ(server.downloads.load(), 4);
    ASSERT_TRUE(QCoro::waitFor(loader.image(cover(0), 2000)));
    EXPECT_EQ(server.downloads.load(), 5);
}

TEST(ArtworkLoader, SmallImagesKeepTheirSize)
{
    ArtworkServer server;
    ArtworkLoader loader;
    const std::optional<QImage> image = QCoro::waitFor(loader.image(server.url("/cover/40x30.png"), 600));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 30));
}

TEST(ArtworkLoader, FailuresYieldNoImageAndAreTriedAgain)
{
    ArtworkServer server;
    ArtworkLoader loader;
    EXPECT_FALSE(QCoro::waitFor(loader.image(server.url("/broken"), 300)));
    EXPECT_FALSE(QCoro::waitFor(loader.image(server.url("/broken"), 300)));
    EXPECT_EQ(server.downloads.load(), 2);

    EXPECT_FALSE(QCoro::waitFor(loader.image(server.url("/huge.bmp"), 300)));
    EXPECT_FALSE(QCoro::waitFor(loader.image(QUrl("http://127.0.0.1:1/refused.png"), 300)));

    // An image that never ends is refused past the cap, and its connection closes.
    test::EndlessServer endless;
    EXPECT_FALSE(QCoro::waitFor(loader.image(QUrl(endless.url("/endless.png")), 300)));
    ASSERT_TRUE(endless.waitForEnd());
    EXPECT_TRUE(endless.closedByClient());
}

// Covers that come a byte at a time take every connection, but only until the timeout, counted
// from when each was sent: then they give up their connections and the cover waiting behind them
// arrives.
TEST(ArtworkLoader, CoversThatTrickleInGiveUpTheirConnectionsInTime)
{
    ArtworkServer server;
    // Each loader outlives the judging: ending it would close every connection it holds.
    std::vector<std::unique_ptr<ArtworkLoader>> loaders;
    EXPECT_TRUE(test::EndlessServer::closesAtItsDeadline(
        ArtworkLoader::concurrentDownloads,
        [&](const std::vector<test::EndlessServer*>& trickling, std::chrono::milliseconds deadline) {
            ArtworkLoader& loader = *loaders.emplace_back(std::make_unique<ArtworkLoader>(deadline));
            std::vector<QCoro::Task<std::optional<QImage>>> slow;
            for (test::EndlessServer* trickle : trickling) {
                slow.push_back(loader.image(QUrl(trickle->url("/slow.png")), 300));
            }
            std::optional<std::optional<QImage>> behind;
            auto waitBehind = [&]() -> QCoro::Task<> {
                QCoro::Task<std::optional<QImage>> asked = loader.image(server.url("/cover/40x30.png"), 600);
                behind = co_await std::move(asked);
            };
            const QCoro::Task<> waiting = waitBehind();
            ASSERT_TRUE(test::waitUntil([&] { return behind.has_value(); }, 120000)) << "the cover behind never came";
            EXPECT_TRUE(*behind);
            for (QCoro::Task<std::optional<QImage>>& task : slow) {
                EXPECT_FALSE(QCoro::waitFor(std::move(task)));
            }
        }));
}

TEST(ArtworkLoader, OnlyWebAddressesAreFetched)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(png(10, 10));
    file.flush();
    ArtworkLoader loader;
    EXPECT_FALSE(QCoro::waitFor(loader.image(QUrl::fromLocalFile(file.fileName()), 300)));
    EXPECT_FALSE(QCoro::waitFor(loader.image(QUrl("data:image/png;base64,AAAA"), 300)));
}

TEST(ArtworkLoader, DecodeRefusesHugeOrBrokenSources)
{
    EXPECT_FALSE(ArtworkLoader::decode(hugeBmpHeader(), 300));
    EXPECT_FALSE(ArtworkLoader::decode("not an image", 300));
    EXPECT_FALSE(ArtworkLoader::decode(png(10, 10), 0));
    const std::optional<QImage> tall = ArtworkLoader::decode(png(100, 1000), 300);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->size(), QSize(30, 300));
}

} // namespace
} // namespace qf
