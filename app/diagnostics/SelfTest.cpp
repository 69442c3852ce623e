/*
 * Looks up a self-test by the name given after --selftest, runs it against the store and prints
 * its checks as one SELFTEST result line. runIfAsked launches run, which waits for the library,
 * collects its non-local songs, picks the first entry whose name matches and whose needs those
 * songs meet, trims the songs as the entry's Given says, and awaits the body with a Checks it
 * fills. report then writes the name, the overall pass and every check and note. The remaining
 * helpers poll a condition and find widgets depth-first by type or object name.
 */
#include "app/diagnostics/SelfTest.h"

#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/ResultLine.h"
#include "app/store/AppStore.h"
#include "app/store/TaskHandle.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace qf {

// One known test: its name, how many of the library's non-local songs it needs, which of them it
// is given, and its body. A test whose body is not built yet fails like an unknown name.
struct SelfTest::Entry {
    // needed gives the first needs songs, all every non-local song, none an empty list.
    enum class Given { needed, all, none };
    using Body = std::function<QCoro::Task<>(AppStore&, std::vector<Track>, Checks&)>;

    std::string_view name;
    std::size_t needs = 0;
    Given given = Given::none;
    Body body;
};

std::vector<SelfTest::Entry> SelfTest::tests()
{
    using Given = Entry::Given;
    // The lambdas fit bodies that take no songs to the shared Body signature, dropping the list.
    return {
        {"queue", 13, Given::needed, &SelfTest::queue},
        {"playlist", 1, Given::all, &SelfTest::playlist},
        {"menubar", 2, Given::needed, &SelfTest::menubar},
        {"milkdrop", 0, Given::none,
         [](AppStore& store, std::vector<Track>, Checks& checks) { return milkdrop(store, checks); }},
        {"shots", 0, Given::all, &SelfTest::shots},
        {"typeselect", 0, Given::none,
         [](AppStore& store, std::vector<Track>, Checks& checks) { return typeSelect(store, checks); }},
        {"artwork", 0, Given::none,
         [](AppStore& store, std::vector<Track>, Checks& checks) { return artwork(store, checks); }},
        {"walk", 13, Given::needed, &SelfTest::walk},
        {"grids", 0, Given::none,
         [](AppStore& store, std::vector<Track>, Checks& checks) { return grids(store, checks); }},
    };
}

std::vector<std::string> SelfTest::names()
{
    std::vector<std::string> names;
    for (const Entry& entry : tests()) {
        names.emplace_back(entry.name);
    }
    return names;
}

void SelfTest::Checks::check(std::string text, bool ok)
{
    checks.push_back({std::move(text), ok});
}

bool SelfTest::Checks::pass() const
{
    // A test that recorded no checks fails rather than passing with nothing checked.
    return !checks.empty() && std::all_of(checks.begin(), checks.end(), [](const Record& record) { return record.ok; });
}

std::optional<QString> SelfTest::argument(const QStringList& arguments, const QString& flag)
{
    const qsizetype index = arguments.indexOf(flag);
    // The flag must be followed by a value: "--selftest" as the last argument gives nothing.
    if (index < 0 || index + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments.at(index + 1);
}

void SelfTest::runIfAsked(AppStore& store)
{
    const std::optional<QString> name = argument(QCoreApplication::arguments(), QStringLiteral("--selftest"));
    if (!name) {
        return;
    }
    // The store is held by QPointer and checked as the task starts, so a store already destroyed
    // is never used; the name is copied into the lambda as a std::string.
    TaskHandle::launch([store = QPointer<AppStore>(&store), name = name->toStdString()](TaskHandle) -> QCoro::Task<> {
        if (store) {
            co_await run(*store, name);
        }
    });
}

QCoro::Task<> SelfTest::run(AppStore& store, std::string name)
{
    co_await BenchMode::waitForLibrary(store);
    std::vector<Track> songs;
    for (const Track& track : store.state().library->songs) {
        // Local tracks are left out; the count of what remains decides which tests can run.
        if (!track.ref().isLocal()) {
            songs.push_back(track);
        }
    }
    Checks checks;
    const std::vector<Entry> known = tests();
    const auto entry = std::find_if(known.begin(), known.end(), [&](const Entry& candidate) {
        // Needs are matched together with the name, so a known test with too few songs, e.g. queue
        // with 12 non-local songs, falls through to the failing check below.
        return candidate.name == name && songs.size() >= candidate.needs;
    });
    if (entry != known.end() && entry->body) {
        switch (entry->given) {
        case Entry::Given::needed:
            // The match ensures songs.size() >= needs, so this keeps exactly the first needs
            // songs.
            songs.erase(songs.begin() + static_cast<std::ptrdiff_t>(entry->needs), songs.end());
            break;
        case Entry::Given::all:
            break;
        case Entry::Given::none:
            songs.clear();
            break;
        }
        co_await entry->body(store, std::move(songs), checks);
    } else {
        // One failing check makes the result's pass false.
        checks.check("known test with enough library songs", false);
    }
    // Both branches reach the report, so an unknown test still prints its line.
    report(name, checks);
}

ResultValue::Object SelfTest::result(const std::string& name, const Checks& checks)
{
    ResultValue::Array records;
    for (const Checks::Record& record : checks.checks) {
        // Checks stay in the order they were recorded.
        records.emplace_back(ResultValue::Object{{"check", record.check}, {"ok", record.ok}});
    }
    ResultValue::Array notes(checks.notes.begin(), checks.notes.end());
    return {{"test", name}, {"pass", checks.pass()}, {"checks", std::move(records)}, {"notes", std::move(notes)}};
}

void SelfTest::report(const std::string& name, const Checks& checks)
{
    ResultLine::print("SELFTEST ", result(name, checks));
}

QCoro::Task<bool> SelfTest::waitUntil(double seconds, std::function<bool()> condition, std::function<double()> clock)
{
    const double start = clock();
    // Polls every 20 ms against the given clock; with a clock in seconds, waitUntil(2, ...) looks
    // about 100 times.
    while (clock() < start + seconds) {
        if (condition()) {
            co_return true;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    // A condition that comes true just as the time runs out still counts.
    co_return condition();
}

namespace {

QWidget* findFirst(QWidget* start, const std::function<bool(const QWidget&)>& matches)
{
    if (start == nullptr) {
        return nullptr;
    }
    // Pre-order: a matching parent wins over its matching children, and earlier children over
    // later ones.
    if (matches(*start)) {
        return start;
    }
    for (QObject* child : start->children()) {
        if (auto* view = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = findFirst(view, matches)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

QWidget* SelfTest::findView(const QMetaObject& type, QWidget* start)
{
    return findFirst(start, [&type](const QWidget& view) { return view.metaObject()->inherits(&type); });
}

QWidget* SelfTest::mainWindow()
{
    // The first top-level widget whose title matches exactly; null when none does.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == QLatin1String("Quillfern")) {
            return window;
        }
    }
    return nullptr;
}

QWidget* SelfTest::findView(const QString& objectName, QWidget* start)
{
    // Object names are compared exactly, including case.
    return findFirst(start, [&objectName](const QWidget& view) { return view.objectName() == objectName; });
}

} // namespace qf
