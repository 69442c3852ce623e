// Time from process start to the first frame of the real binary, as its "--first-frame-exit" line
// reports it: with no snapshot, and restoring the snapshot of a 20,000- or 100,000-song library.
// Each run gets its own settings and cache folders and its own session, so nothing of the user's
// is read.
#include "app/store/AppStore.h"
#include "core/Dates.h"
#include "core/SnapshotStore.h"
#include "core/tests/SnapshotSamples.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace qf;

namespace {

// The snapshot is saved under this account, and the settings name it as the last one used, so the
// launched binary looks for this snapshot.
constexpr const char* account = "am-us-bench";

struct Profile {
    QTemporaryDir home;

    QString config() const { return home.filePath(QStringLiteral("config")); }
    QString cache() const { return home.filePath(QStringLiteral("cache")); }

    void restoreLibraryOf(int songs) const
    {
        Snapshot snapshot = test::sampleSnapshot(0);
        snapshot.account = account;
        // Milliseconds since 1970 become seconds and are then shifted to the epoch Dates counts
        // from, so the snapshot carries the current time.
        snapshot.savedAt = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - Dates::unixEpochOffset;
        for (int i = 0; i < songs; ++i) {
            snapshot.library.songs.push_back(test::sampleTrack(i));
        }
        // One album per 12 songs and one artist per 30, so 20,000 songs give 1,666 albums and 666
        // artists.
        snapshot.library.albums = test::sampleCollections(songs / 12, ItemKind::album);
        snapshot.library.artists = test::sampleCollections(songs / 30, ItemKind::artist);
        // Lies under the cache folder that the launched process receives as XDG_CACHE_HOME.
        const std::filesystem::path folder = cache().toStdString() + "/com.tolvane.quillfern";
        SnapshotStore::write(snapshot, *AppStore::snapshotURL(account, folder));
        QSettings settings(config() + QStringLiteral("/tolvane/Quillfern.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("lastAccount"), QString::fromLatin1(account));
    }
};

double firstFrameMilliseconds(const Profile& profile)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points config and cache into the temporary home, so the run reads only this profile's files.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.config());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile.cache());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral(QF_QUILLFERN_BINARY), QStringLiteral("--first-frame-exit")});
    // A run still going after 60 seconds is killed and fails the benchmark.
    if (!process.waitForFinished(60000)) {
        process.kill();
        throw std::runtime_error("quillfern did not exit after its first frame");
    }
    const QByteArray output = process.readAllStandardOutput();
    const qsizetype at = output.indexOf("FIRST_FRAME_MS ");
    if (at < 0) {
        throw std::runtime_error("no FIRST_FRAME_MS line: " + output.toStdString());
    }
    // 15 is the length of "FIRST_FRAME_MS ", so the number after the marker is read; for example,
    // "FIRST_FRAME_MS 412.5\n" at the end gives 412.5.
    return output.mid(at + 15).trimmed().toDouble();
}

void run(benchmark::State& state, const Profile& profile)
{
    for (auto _ : state) {
        // Manual time: each iteration records the child's own measurement, in seconds, instead of
        // the wall time spent launching it.
        state.SetIterationTime(firstFrameMilliseconds(profile) / 1000.0);
    }
}

void BM_FirstFrameWithoutSnapshot(benchmark::State& state)
{
    // A fresh profile with no snapshot written, so the launch has nothing to restore.
    const Profile profile;
    run(state, profile);
}
BENCHMARK(BM_FirstFrameWithoutSnapshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FirstFrameRestoringSongs(benchmark::State& state)
{
    const Profile profile;
    profile.restoreLibraryOf(static_cast<int>(state.range(0)));
    run(state, profile);
}
BENCHMARK(BM_FirstFrameRestoringSongs)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
