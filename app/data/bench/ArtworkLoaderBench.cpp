// Loading a cover through the artwork loader: the first load downloads and decodes it, a reload
// of the same cover comes from the in-memory cache. The cover is a 1200 × 1200 PNG served on
// loopback.
#include "app/data/ArtworkLoader.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <qcoro/qcorotask.h>

#include <thread>

using namespace qf;

namespace {

// Draws a 1200 × 1200 gradient with thirty 20-pixel stripes, one every 40 pixels, each in its own
// hue, so the PNG is not a flat fill. It is encoded once, when the route is registered.
std::string coverPng()
{
    QImage image(1200, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QLinearGradient(0, 0, 1200, 1200));
    for (int i = 0; i < 1200; i += 40) {
        painter.fillRect(i, 0, 20, 1200, QColor::fromHsv(i % 360, 200, 200));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

struct CoverServer {
    CoverServer()
    {
        // Every numbered path answers with the same bytes. The number only makes each URL distinct
        // to the loader's cache.
        server.Get(R"(/cover/(\d+)\.png)", [png = coverPng()](const httplib::Request&, httplib::Response& response) {
            response.set_content(png, "image/png");
        });
        // bind_to_any_port picks a free loopback port. listen_after_bind blocks, so it runs on its
        // own thread until the destructor stops the server and joins that thread.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~CoverServer()
    {
        server.stop();
        thread.join();
    }

    QUrl cover(int number) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/cover/%2.png").arg(port).arg(number));
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
};

CoverServer& server()
{
    // One server is shared by both benchmarks and is started on first use.
    static CoverServer shared;
    return shared;
}

bool load(ArtworkLoader& loader, const QUrl& url)
{
    // Blocks until the loader's task ends. A load counts as successful only when an image came
    // back, with 600 passed as the size.
    return QCoro::waitFor(loader.image(url, 600)).has_value();
}

void BM_CoverFirstLoad(benchmark::State& state)
{
    ArtworkLoader loader;
    int number = 0;
    for (auto _ : state) {
        // The pre-increment gives each iteration a URL the loader has not seen, so each one
        // downloads and decodes anew.
        if (!load(loader, server().cover(++number))) {
            state.SkipWithError("the cover did not load");
        }
    }
}
BENCHMARK(BM_CoverFirstLoad)->Unit(benchmark::kMillisecond);

void BM_CoverReloadFromCache(benchmark::State& state)
{
    ArtworkLoader loader;
    const QUrl url = server().cover(0);
    // Loads the cover once before timing, so the timed loop measures only cache hits.
    if (!load(loader, url)) {
        state.SkipWithError("the cover did not load");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(load(loader, url));
    }
}
BENCHMARK(BM_CoverReloadFromCache)->Unit(benchmark::kMicrosecond);

} // namespace
