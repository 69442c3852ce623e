/*
 * Measures how long a media library scan takes over a generated music folder of tagged MP3 copies,
 * once with no scan cache and once with a cache filled by an earlier scan. MusicFolder builds the
 * folder in a temporary directory and hands out libraries that all share one cache file. For that
 * reason the cold benchmark deletes the file before each timed scan, while the cached one scans
 * once before timing starts.
 */
#include "platform/medialibrary/MediaLibrary.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// A music folder of `count` copies of one tagged one-second MP3, spread over album folders.
class MusicFolder {
public:
    explicit MusicFolder(int count)
    {
        QString tone = root_.filePath("tone.mp3");
        // Encodes the single tagged tone with the external ffmpeg tool; every file in the folder
        // is a copy of it.
        QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", "-metadata",
                                     "title=Tone", "-metadata", "artist=Bench", "-metadata", "album=Scan", tone});
        for (int i = 0; i < count; ++i) {
            // Twelve files go in each album folder: file 30, for example, becomes "Album 2/6
            // Tone.mp3".
            QString album = root_.filePath(QStringLiteral("Music/Album %1").arg(i / 12));
            QDir().mkpath(album);
            QFile::copy(tone, QStringLiteral("%1/%2 Tone.mp3").arg(album).arg(i % 12));
        }
    }

    qf::MediaLibrary library() const
    {
        return qf::MediaLibrary(QFile::encodeName(root_.filePath("Music")).toStdString(), cacheFile());
    }
    std::filesystem::path cacheFile() const { return QFile::encodeName(root_.filePath("scan.cbor")).toStdString(); }

private:
    QTemporaryDir root_;
};

void coldScan(benchmark::State& state)
{
    MusicFolder folder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Deleting the cache makes every timed scan read the tags of all files again.
        std::filesystem::remove(folder.cacheFile());
        benchmark::DoNotOptimize(folder.library().allMediaItems());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void cachedScan(benchmark::State& state)
{
    MusicFolder folder(static_cast<int>(state.range(0)));
    // This untimed first scan writes the cache, so each timed scan finds every file unchanged.
    folder.library().allMediaItems();
    for (auto _ : state) {
        benchmark::DoNotOptimize(folder.library().allMediaItems());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(coldScan)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(cachedScan)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
