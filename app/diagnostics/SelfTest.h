#pragma once

#include "app/diagnostics/ResultValue.h"
#include "app/store/RunLoopPass.h"
#include "core/Route.h"
#include "core/Track.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QJsonObject;
class QMetaObject;
class QWidget;

namespace qf {

class AppStore;
class MusicAPIClient;

// The self-test mode, "--selftest <name>": after the first frame one main-thread task waits for
// the library, runs the named test against the live application and prints one "SELFTEST " line.
// The application keeps running afterwards.
struct SelfTest {
    // What one run found: its checks in the order recorded, and notes that do not decide it.
    struct Checks {
        struct Record {
            std::string check;
            bool ok = false;
            bool operator==(const Record&) const = default;
        };

        std::vector<Record> checks;
        std::vector<std::string> notes;

        void check(std::string text, bool ok);
        // At least one check, and every one ok.
        bool pass() const;
    };

    // The element after the first one equal to the flag, whatever it holds; nothing when the flag
    // is absent or that first one is the last element.
    static std::optional<QString> argument(const QStringList& arguments, const QString& flag);

    // The names "--selftest" takes, in the order they are listed.
    static std::vector<std::string> names();

    // Starts the run when the process's "--selftest" has a value; returns at once.
    static void runIfAsked(AppStore& store);
    // Waits for the library, runs the named test and prints its line.
    static QCoro::Task<> run(AppStore& store, std::string name);

    // {"checks", "notes", "pass", "test"}.
    static ResultValue::Object result(const std::string& name, const Checks& checks);
    static void report(const std::string& name, const Checks& checks);

    // Looks at the condition every 20 ms, while the main thread goes on running the application,
    // until it holds or the seconds have passed on the clock; then looks once more.
    static QCoro::Task<bool> waitUntil(double seconds, std::function<bool()> condition,
                                       std::function<double()> clock = &RunLoopPass::uptime);

    // The first widget of the type (or a subclass) in the tree under start, start included,
    // searched depth first in child order; nothing without a start.
    static QWidget* findView(const QMetaObject& type, QWidget* start);
    // The first top-level window titled "Quillfern", shown or not.
    static QWidget* mainWindow();
    // The first widget with that object name in the tree under start, searched the same way.
    static QWidget* findView(const QString& objectName, QWidget* start);
    template <class View> static View* findView(QWidget* start)
    {
        return static_cast<View*>(findView(View::staticMetaObject, start));
    }

    // Plays the songs from the first and waits until that one is heard, at whatever point of it,
    // for at most 20 s; whether it was. A busy main thread can miss a song's first half second,
    // and then the start of a later song is no sign that the first one plays now.
    static QCoro::Task<bool> playContext(AppStore& store, std::vector<Track> context);

    // Pictures of windows, taken only when "--shots <folder>" is given; the folder must exist.
    // A window's picture saved as "<folder>/<name>.png", replacing one of that name as a whole;
    // whether it was saved.
    static bool write(const QString& folder, const std::string& name, QWidget* window);
    // The same into the "--shots" folder; false without one.
    static bool write(const std::string& name, QWidget* window);
    // Opens the route when given, lets it settle for 2 s and writes the first visible main window
    // under the name; whether it was written. Returns at once without "--shots".
    static QCoro::Task<bool> snapshot(std::string name, AppStore& store, std::optional<Route> route);

    // Shows the keyboard-shortcuts panel. The shell sets it, so the diagnostics need not know the
    // panels; without it the screenshot test finds no panel.
    static inline std::function<void()> showShortcuts;
    // Shows or hides the mini player, set by the shell in the same way.
    static inline std::function<void()> toggleMiniPlayer;
    // Turns the notch player on or off, set by the shell in the same way.
    static inline std::function<void()> toggleNotchPlayer;
    // The library belongs to whoever runs the application: only a loopback server (the fixture
    // account) is written to unless the run asks for it with "--selftest-writes-library".
    static bool mayWriteLibrary(const MusicAPIClient& client);

private:
    struct Entry;
    // The known tests, in the order a name is matched against them.
    static std::vector<Entry> tests();

    static QCoro::Task<> artwork(AppStore& store, Checks& checks);
    static QCoro::Task<> queue(AppStore& store, std::vector<Track> tracks, Checks& checks);
    // Whether the music player's queue after its current entry starts with the titles of the
    // state's first (up to five) queue entries, waiting up to 8 s for it.
    static QCoro::Task<bool> engineMatches(AppStore& store);
    static QCoro::Task<> menubar(AppStore& store, std::vector<Track> songs, Checks& checks);
    static QCoro::Task<> typeSelect(AppStore& store, Checks& checks);
    // Arrow keys through every tile grid with accessibility on, and what a screen reader reads of it.
    static QCoro::Task<> grids(AppStore& store, Checks& checks);
    static QCoro::Task<> playlist(AppStore& store, std::vector<Track> songs, Checks& checks);
    static QCoro::Task<> milkdrop(AppStore& store, Checks& checks);
    static QCoro::Task<> shots(AppStore& store, std::vector<Track> songs, Checks& checks);
    // A walk through the whole user interface as a user would take it, for the sanitizer build.
    static QCoro::Task<> walk(AppStore& store, std::vector<Track> songs, Checks& checks);

public:
    // The "data" items of a listing under the API root, following its "next" pages on the API's
    // own host; nothing when a page fails, is not JSON or links elsewhere.
    static QCoro::Task<std::optional<std::vector<QJsonObject>>> serverJSONItems(MusicAPIClient& client, QString path);
};

} // namespace qf
