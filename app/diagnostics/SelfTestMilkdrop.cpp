/*
 * Tests the MilkDrop visualizer on local playback. It scans the local music folder off the main
 * thread, plays its first file, and checks that the local engine is the one playing. It then
 * toggles the MilkDrop controller and waits for its child process. After one second it checks that
 * audio reached the shared visualizer ring, and after three more that the child still runs.
 * Missing local files or presets end the run with one failing check. Otherwise it stops the
 * controller and toggles playback at the end.
 */
#include "app/diagnostics/SelfTest.h"

#include "app/data/MusicService.h"
#include "app/engine/LocalEngine.h"
#include "app/engine/VisTap.h"
#include "app/milkdrop/MilkdropController.h"
#include "app/store/AppStore.h"
#include "platform/medialibrary/MediaLibrary.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <memory>

namespace qf {
namespace {

using namespace std::chrono_literals;

// The playable files of the local music folder, scanned on a background thread.
QCoro::Task<std::vector<Track>> localFiles()
{
    // The promise is shared with the pool task so that it lives as long as the scan does. A scan
    // that throws yields an empty list, which the test reports as no local file.
    auto promise = std::make_shared<QPromise<std::vector<Track>>>();
    promise->start();
    QFuture<std::vector<Track>> future = promise->future();
    QThreadPool::globalInstance()->start([promise] {
        std::vector<Track> files;
        try {
            files = MusicService::localFiles(MediaLibrary::fromSettings().allMediaItems());
        } catch (const std::exception&) {
            files.clear();
        }
        promise->addResult(std::move(files));
        promise->finish();
    });
    std::vector<Track> files = co_await future;
    co_return files;
}

// The local engine is the one playing: it plays, and the store's engine reports what it plays.
bool localEnginePlays(AppStore& store)
{
    // Both reports must say playing and name the same current item, so a different engine that
    // happens to be playing does not count.
    const std::shared_ptr<LocalEngine> local = store.engine().localEngine();
    if (!local) {
        return false;
    }
    const EngineReport own = local->report();
    const EngineReport routed = store.engine().report();
    return own.status == PlaybackStatus::playing && routed.status == PlaybackStatus::playing &&
           routed.current == own.current;
}

} // namespace

QCoro::Task<> SelfTest::milkdrop(AppStore& store, Checks& checks)
{
    const std::vector<Track> files = co_await localFiles();
    if (files.empty()) {
        checks.check("a local file exists", false);
        co_return;
    }
    MilkdropController& controller = MilkdropController::shared();
    const bool presets = co_await controller.hasPresets();
    if (!presets) {
        checks.check("presets installed (press MilkDrop once and choose Download)", false);
        co_return;
    }
    store.send(Action::Play{{files.front()}, 0, std::nullopt});
    const bool localPlays = co_await waitUntil(8, [&store] { return localEnginePlays(store); });
    checks.check("the local engine plays the file", localPlays);

    controller.toggle(store);
    const bool childRuns = co_await waitUntil(8, [&controller] { return controller.isRunning(); });
    checks.check("the MilkDrop child starts", childRuns);
    co_await QCoro::sleepFor(1s);
    const std::shared_ptr<MilkdropRing> ring = VisTap::shared().ring();
    // Reads from cursor 0; any returned samples count as audio having arrived, and a missing ring
    // fails the check.
    std::uint64_t cursor = 0;
    checks.check("audio reaches the ring", ring && !ring->since(cursor, 0).empty());
    co_await QCoro::sleepFor(3s);
    checks.check("the child keeps running", controller.isRunning());

    controller.stop();
    store.send(Action::TogglePlayPause{});
}

} // namespace qf
