/*
 * Takes screenshots of the main screens into the folder given with --shots and checks that all six
 * were written. snapshot navigates when given a route, waits two seconds, then grabs the visible
 * window titled "Quillfern"; write saves it as a PNG through QSaveFile. shots visits home, the
 * song and album lists, a search, Now Playing with a queued pair, and the shortcuts window. It
 * counts a screen only when this run saved it and the file exists. Without --shots every write
 * returns false, so the check reports 0 of 6.
 */
#include "app/diagnostics/SelfTest.h"

#include "app/diagnostics/BenchMode.h"
#include "app/store/AppStore.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <array>
#include <set>

namespace qf {
namespace {

using namespace std::chrono_literals;

std::optional<QString> shotsFolder()
{
    // The value given with --shots; nothing when the flag is absent.
    return SelfTest::argument(QCoreApplication::arguments(), QStringLiteral("--shots"));
}

// The first top-level window with the title; when it must be visible, hidden ones are passed over.
QWidget* windowTitled(const QString& title, bool visibleOnly)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == title && (!visibleOnly || window->isVisible())) {
            return window;
        }
    }
    return nullptr;
}

// The first five characters (as a reader counts them) of the first song's artist, or "miles".
std::string searchQuery(const std::vector<Track>& songs)
{
    if (songs.empty()) {
        return "miles";
    }
    const QString artist = QString::fromUtf8(songs.front().artist());
    // Grapheme boundaries keep a character built from several code units whole. "Miles Davis" ends
    // at 5 and gives "Miles"; a shorter name stops when toNextBoundary returns -1, which keeps the
    // whole name.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, artist);
    qsizetype end = 0;
    for (int count = 0; count < 5 && characters.toNextBoundary() >= 0; ++count) {
        end = characters.position();
    }
    return artist.left(end).toStdString();
}

} // namespace

bool SelfTest::write(const QString& folder, const std::string& name, QWidget* window)
{
    if (window == nullptr) {
        return false;
    }
    const QPixmap picture = window->grab();
    if (picture.isNull()) {
        return false;
    }
    // Written beside its final name and renamed over it, so a reader never sees half a picture
    // and a failed write leaves no new file behind.
    QSaveFile file(QDir(folder).filePath(QString::fromStdString(name) + QStringLiteral(".png")));
    // Each step short-circuits; when commit is never reached, QSaveFile throws away the temporary
    // file.
    return file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit();
}

bool SelfTest::write(const std::string& name, QWidget* window)
{
    const std::optional<QString> folder = shotsFolder();
    // With no folder this returns false without grabbing the window.
    return folder && write(*folder, name, window);
}

QCoro::Task<bool> SelfTest::snapshot(std::string name, AppStore& store, std::optional<Route> route)
{
    if (!shotsFolder()) {
        co_return false;
    }
    if (route) {
        store.send(Action::Navigate{*route});
    }
    co_await QCoro::sleepFor(2s);
    // Only a visible window is grabbed, so a hidden one with the same title is skipped.
    co_return write(name, windowTitled(QStringLiteral("Quillfern"), true));
}

QCoro::Task<> SelfTest::shots(AppStore& store, std::vector<Track> songs, Checks& checks)
{
    // Only what this run wrote counts: pictures left in the folder by an earlier run prove nothing.
    std::set<std::string> written;
    const auto wrote = [&written](const std::string& name, bool saved) {
        if (saved) {
            written.insert(name);
        }
    };
    const bool home = co_await snapshot("home", store, Route::Home{});
    wrote("home", home);
    const bool library = co_await snapshot("library", store, Route::Library{LibraryTab::songs});
    wrote("library", library);
    const bool albums = co_await snapshot("albums", store, Route::Library{LibraryTab::albums});
    wrote("albums", albums);

    store.send(Action::Navigate{Route::Search{}});
    store.send(Action::SearchChanged{searchQuery(songs)});
    // Waits for the catalog search to answer, then three more seconds, on top of snapshot's own
    // two, before the picture.
    co_await waitUntil(8, [&store] { return !store.state().search.catalogPending; });
    co_await QCoro::sleepFor(3s);
    const bool search = co_await snapshot("search", store, std::nullopt);
    wrote("search", search);
    store.send(Action::SearchChanged{""});

    // Both bounds are clamped to the list's size. With 20 songs, 0 to 11 play and 12 and 13 are
    // queued; with 12 songs the queued range is empty.
    const auto playing = songs.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(12, songs.size()));
    const auto queued = songs.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(14, songs.size()));
    store.send(Action::Play{std::vector<Track>(songs.begin(), playing), 0, std::nullopt});
    co_await BenchMode::waitForAudio(store);
    store.send(Action::PlayNext{std::vector<Track>(playing, queued)});
    co_await QCoro::sleepFor(1s);
    const bool nowPlaying = co_await snapshot("now-playing", store, Route::NowPlaying{});
    wrote("now-playing", nowPlaying);

    if (showShortcuts) {
        showShortcuts();
    }
    co_await RunLoopPass::end();
    // Looked up whether or not it is visible, unlike the main window in snapshot.
    wrote("shortcuts", write("shortcuts", windowTitled(QStringLiteral("Keyboard Shortcuts"), false)));
    store.send(Action::TogglePlayPause{});

    // With no folder this becomes QDir(""), but nothing was then added to `written`, so the count
    // stays 0.
    const QDir folder(shotsFolder().value_or(QString()));
    const std::array<std::string, 6> screens{"home", "library", "albums", "search", "now-playing", "shortcuts"};
    const auto count = std::count_if(screens.begin(), screens.end(), [&](const std::string& name) {
        // A name counts only when this run saved it and its PNG is in the folder.
        return written.contains(name) && folder.exists(QString::fromStdString(name) + QStringLiteral(".png"));
    });
    checks.check("wrote " + std::to_string(count) + " of 6 screens", count == 6);
}

} // namespace qf
