#include "app/diagnostics/SelfTest.h"

#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/PlaybackVerdicts.h"
#include "app/diagnostics/QueueVerdicts.h"
#include "app/engine/EngineRouter.h"
#include "app/store/AppStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotimer.h>

namespace qf {
namespace {

using namespace std::chrono_literals;

// The queue table's row identifier role and the identifier of a "Playing next" entry row.
constexpr int rowIdentifierRole = Qt::UserRole + 1;
const QString yourRowIdentifier = QStringLiteral("queue-row-yours");

// The entry at a place in the queue; nothing when playback has run past it.
const QueueEntry* entryAt(const std::vector<QueueEntry>& upNext, std::size_t index)
{
    return index < upNext.size() ? &upNext[index] : nullptr;
}

EngineRouter* router(AppStore& store)
{
    return dynamic_cast<EngineRouter*>(&store.engine());
}

// Heard, not the engine's word: sound of the song reached the output.
QCoro::Task<bool> nowPlays(AppStore& store, std::string title)
{
    // Named before the await: GCC 12 destroys a lambda temporary of an awaited call twice.
    std::function<bool(const EngineReport&)> plays = [title](const EngineReport& report) {
        return PlaybackVerdicts::plays(report, title);
    };
    const bool heard = co_await BenchMode::waitForSound(store, std::move(plays));
    co_return heard;
}

int rowsOf(const QAbstractItemView& table)
{
    return table.model() ? table.model()->rowCount() : -1;
}

// The first row whose identifier marks an entry in "Playing next".
std::optional<int> firstYourRow(const QAbstractItemView& table)
{
    const QAbstractItemModel* model = table.model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(rowIdentifierRole).toString() == yourRowIdentifier) {
            return row;
        }
    }
    return std::nullopt;
}

// Selects the row alone and hands the Delete key straight to the table.
QCoro::Task<> deleteThroughTable(AppStore& store, QPointer<QAbstractItemView> table, SelfTest::Checks& checks)
{
    const std::optional<int> row = firstYourRow(*table);
    const QueueEntry* first = entryAt(store.state().playback.upNext, 0);
    if (!row || !first) {
        checks.check("a Playing next row in the table", false);
        co_return;
    }
    const Uuid noted = first->id;
    table->selectionModel()->select(table->model()->index(*row, 0), QItemSelectionModel::ClearAndSelect);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(table, &press);
    checks.check("Delete removes the selected row", QueueVerdicts::removed(store.state().playback.upNext, noted));
    co_await RunLoopPass::end();
    checks.check("the table follows the remove",
                 table && QueueVerdicts::tableShows(rowsOf(*table), store.state().playback.upNext));
}

} // namespace

QCoro::Task<bool> SelfTest::engineMatches(AppStore& store)
{
    const bool matches = co_await waitUntil(8, [&store] {
        EngineRouter* engines = router(store);
        if (!engines) {
            return false;
        }
        return QueueVerdicts::playerMatches(store.state().playback.upNext, engines->musicKit().queuedTitles());
    });
    co_return matches;
}

QCoro::Task<> SelfTest::queue(AppStore& store, std::vector<Track> tracks, Checks& checks)
{
    const std::vector<Track> context(tracks.begin(), tracks.begin() + 10);
    const Track& e1 = tracks[10];
    const Track& e2 = tracks[11];
    const Track& e3 = tracks[12];
    const auto upNext = [&store]() -> const std::vector<QueueEntry>& { return store.state().playback.upNext; };

    store.send(Action::Play{context, 0, std::nullopt});
    const std::optional<double> heard = co_await BenchMode::waitForAudio(store);
    checks.check("context plays", heard.has_value());

    store.send(Action::PlayNext{{e1, e2}});
    store.send(Action::PlayLater{{e3}});
    const std::vector<Track> queued{e1, e2, e3};
    checks.check("Playing next holds the queued songs in order", QueueVerdicts::holdsInOrder(upNext(), queued));
    checks.check("Next up follows", QueueVerdicts::nextUpAt(upNext(), 3, context[1]));
    const bool queuedMatches = co_await engineMatches(store);
    checks.check("MusicKit's queue matches after queueing", queuedMatches);

    if (const QueueEntry* last = upNext().empty() ? nullptr : &upNext().back()) {
        const Uuid id = last->id;
        store.send(Action::MoveInQueue{{id}, 0});
        checks.check("a Next up song dragged to the top joins Playing next",
                     QueueVerdicts::joinedPlayingNextAtTop(upNext(), id));
    } else {
        checks.check("a Next up song dragged to the top joins Playing next", false);
    }

    if (const QueueEntry* second = entryAt(upNext(), 1)) {
        const Uuid id = second->id;
        store.send(Action::MoveInQueue{{id}, static_cast<std::int64_t>(upNext().size())});
        checks.check("a Playing next song dragged to the end joins Next up",
                     QueueVerdicts::joinedNextUpAtEnd(upNext(), id));
    } else {
        checks.check("a Playing next song dragged to the end joins Next up", false);
    }

    checks.check("Playing next stays above Next up", QueueVerdicts::playingNextAbove(upNext()));
    co_await snapshot("queue", store, Route::NowPlaying{});

    if (const QueueEntry* second = entryAt(upNext(), 1)) {
        const Uuid id = second->id;
        store.send(Action::RemoveFromQueue{id});
        checks.check("remove takes the row out", QueueVerdicts::removed(upNext(), id));
    } else {
        checks.check("remove takes the row out", false);
    }
    const bool movedMatches = co_await engineMatches(store);
    checks.check("MusicKit's queue matches after move and remove", movedMatches);

    store.send(Action::Navigate{Route::NowPlaying{}});
    co_await QCoro::sleepFor(1s);

    auto* table = qobject_cast<QAbstractItemView*>(findView(QStringLiteral("queue"), SelfTest::mainWindow()));
    if (!table) {
        checks.check("the queue table is on screen", false);
    } else {
        checks.check("the queue table shows every entry and both headers",
                     QueueVerdicts::tableShows(rowsOf(*table), upNext()));
        co_await deleteThroughTable(store, table, checks);
    }

    if (const QueueEntry* first = entryAt(upNext(), 0)) {
        const std::string expected(first->track.title());
        store.send(Action::Next{});
        const bool topPlays = co_await nowPlays(store, expected);
        checks.check("Next plays the top of Playing next", topPlays);
    } else {
        checks.check("Next plays the top of Playing next", false);
    }
    store.send(Action::TogglePlayPause{});
}

} // namespace qf
