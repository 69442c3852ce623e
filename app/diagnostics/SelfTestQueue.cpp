/*
 * Runs the queue self-test. It plays a ten-track context, queues three more songs with Play next
 * and Play later, then drags, removes and deletes entries. After each step it checks the store's
 * upNext with the QueueVerdicts helpers and waits for the MusicKit player's queue to agree. Every
 * check goes through record, so a failure also notes the queue it saw. The table step selects a
 * "Playing next" row in the on-screen queue view and sends Delete to that view, so it tests the
 * table's key handling rather than a store action.
 */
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
    // When the store's engine is not an EngineRouter this is null; playerQueue then reports an
    // empty queue and engineMatches keeps answering false.
    return dynamic_cast<EngineRouter*>(&store.engine());
}

std::vector<QString> playerQueue(AppStore& store)
{
    EngineRouter* engines = router(store);
    return engines ? engines->musicKit().queuedTitles() : std::vector<QString>{};
}

// A failed check notes the queue it saw, which tells a fault of the queue from one of the check.
void record(AppStore& store, SelfTest::Checks& checks, const std::string& text, bool ok)
{
    checks.check(text, ok);
    if (!ok) {
        // The note reads as the check's text, then ": saw ", then QueueVerdicts::seen's account of
        // the store's playback beside the player's queued titles.
        checks.notes.push_back(text + ": saw " + QueueVerdicts::seen(store.state().playback, playerQueue(store)));
    }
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
    // With no model this gives -1, which tableShows receives instead of an empty model's 0.
    return table.model() ? table.model()->rowCount() : -1;
}

// The first row whose identifier marks an entry in "Playing next".
std::optional<int> firstYourRow(const QAbstractItemView& table)
{
    const QAbstractItemModel* model = table.model();
    // A null model ends the loop at once, so a table without a model yields nullopt.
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
    // Removal is judged against upNext's first entry, so the first "yours" row is taken to be the
    // one showing that entry.
    const QueueEntry* first = entryAt(store.state().playback.upNext, 0);
    if (!row || !first) {
        record(store, checks, "a Playing next row in the table", false);
        co_return;
    }
    // The id is copied now because the delete may change upNext and leave `first` pointing at a
    // moved or freed element.
    const Uuid noted = first->id;
    table->selectionModel()->select(table->model()->index(*row, 0), QItemSelectionModel::ClearAndSelect);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key press at once instead of queuing it, so the removed check below
    // runs after the table's handler has returned.
    QCoreApplication::sendEvent(table, &press);
    record(store, checks, "Delete removes the selected row",
           QueueVerdicts::removed(store.state().playback.upNext, noted));
    // One run loop pass lets the view take in the new state before its rows are counted; the table
    // may be gone by then, which is why the QPointer is tested.
    co_await RunLoopPass::end();
    record(store, checks, "the table follows the remove",
           table && QueueVerdicts::tableShows(rowsOf(*table), store.state().playback.upNext));
}

} // namespace

QCoro::Task<bool> SelfTest::engineMatches(AppStore& store)
{
    // waitUntil polls this until it holds or the limit of 8 runs out; with no router it stays
    // false.
    const bool matches = co_await waitUntil(8, [&store] {
        EngineRouter* engines = router(store);
        if (!engines) {
            return false;
        }
        return QueueVerdicts::playerMatches(store.state().playback.upNext, engines->musicKit().queuedTitles());
    });
    co_return matches;
}

QCoro::Task<bool> SelfTest::playContext(AppStore& store, std::vector<Track> context)
{
    // The context must not be empty; the title is copied before the context is moved into the
    // action.
    const std::string first(context.front().title());
    store.send(Action::Play{std::move(context), 0, std::nullopt});
    const bool heard = co_await nowPlays(store, first);
    co_return heard;
}

QCoro::Task<> SelfTest::queue(AppStore& store, std::vector<Track> tracks, Checks& checks)
{
    // tracks needs at least 13 entries: 0 to 9 form the context and 10, 11 and 12 are queued.
    const std::vector<Track> context(tracks.begin(), tracks.begin() + 10);
    const Track& e1 = tracks[10];
    const Track& e2 = tracks[11];
    const Track& e3 = tracks[12];
    // Reads the state again at each call, so every check sees upNext as it stands after the latest
    // send.
    const auto upNext = [&store]() -> const std::vector<QueueEntry>& { return store.state().playback.upNext; };

    const bool contextPlays = co_await playContext(store, context);
    record(store, checks, "context plays", contextPlays);

    store.send(Action::PlayNext{{e1, e2}});
    store.send(Action::PlayLater{{e3}});
    // e1 and e2 went in through Play next and e3 through Play later, and this order is what
    // holdsInOrder expects.
    const std::vector<Track> queued{e1, e2, e3};
    record(store, checks, "Playing next holds the queued songs in order",
           QueueVerdicts::holdsInOrder(upNext(), queued));
    // With three queued entries at 0 to 2, index 3 is the first Next up entry: context[1], since
    // context[0] is playing.
    record(store, checks, "Next up follows", QueueVerdicts::nextUpAt(upNext(), 3, context[1]));
    const bool queuedMatches = co_await engineMatches(store);
    record(store, checks, "MusicKit's queue matches after queueing", queuedMatches);

    // The last entry is a Next up song; moving it to index 0 should put it at the top of Playing
    // next.
    if (const QueueEntry* last = upNext().empty() ? nullptr : &upNext().back()) {
        const Uuid id = last->id;
        store.send(Action::MoveInQueue{{id}, 0});
        record(store, checks, "a Next up song dragged to the top joins Playing next",
               QueueVerdicts::joinedPlayingNextAtTop(upNext(), id));
    } else {
        record(store, checks, "a Next up song dragged to the top joins Playing next", false);
    }

    if (const QueueEntry* second = entryAt(upNext(), 1)) {
        const Uuid id = second->id;
        // A target index equal to the queue's size places the entry after the last one.
        store.send(Action::MoveInQueue{{id}, static_cast<std::int64_t>(upNext().size())});
        record(store, checks, "a Playing next song dragged to the end joins Next up",
               QueueVerdicts::joinedNextUpAtEnd(upNext(), id));
    } else {
        record(store, checks, "a Playing next song dragged to the end joins Next up", false);
    }

    record(store, checks, "Playing next stays above Next up", QueueVerdicts::playingNextAbove(upNext()));
    co_await snapshot("queue", store, Route::NowPlaying{});

    // The entry now at index 1 is removed, after the two moves above have reordered the queue.
    if (const QueueEntry* second = entryAt(upNext(), 1)) {
        const Uuid id = second->id;
        store.send(Action::RemoveFromQueue{id});
        record(store, checks, "remove takes the row out", QueueVerdicts::removed(upNext(), id));
    } else {
        record(store, checks, "remove takes the row out", false);
    }
    const bool movedMatches = co_await engineMatches(store);
    record(store, checks, "MusicKit's queue matches after move and remove", movedMatches);

    store.send(Action::Navigate{Route::NowPlaying{}});
    co_await QCoro::sleepFor(1s);

    auto* table = qobject_cast<QAbstractItemView*>(findView(QStringLiteral("queue"), SelfTest::mainWindow()));
    if (!table) {
        record(store, checks, "the queue table is on screen", false);
    } else {
        record(store, checks, "the queue table shows every entry and both headers",
               QueueVerdicts::tableShows(rowsOf(*table), upNext()));
        co_await deleteThroughTable(store, table, checks);
    }

    // After the table delete, the top entry's title is what Next should make heard.
    if (const QueueEntry* first = entryAt(upNext(), 0)) {
        const std::string expected(first->track.title());
        store.send(Action::Next{});
        const bool topPlays = co_await nowPlays(store, expected);
        record(store, checks, "Next plays the top of Playing next", topPlays);
    } else {
        record(store, checks, "Next plays the top of Playing next", false);
    }
    // Toggled once more after Next, which pauses playback if it is running.
    store.send(Action::TogglePlayPause{});
}

} // namespace qf
