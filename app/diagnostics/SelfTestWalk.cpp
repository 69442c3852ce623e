#include "app/diagnostics/SelfTest.h"

#include "app/diagnostics/BenchMode.h"
#include "app/store/AppStore.h"
#include "core/Reducer.h"
#include "platform/musickit/MusicAPIClient.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <array>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Sound went on past where it stood: frames of the current track beyond `from` seconds into it
// reached the output.
QCoro::Task<bool> soundsOnFrom(AppStore& store, double from)
{
    std::function<bool(const EngineReport&)> past = [from](const EngineReport& report) {
        return report.elapsed > from + 0.1;
    };
    const bool heard = co_await BenchMode::waitForSound(store, std::move(past));
    co_return heard;
}

// A visible widget with that object name, and that accessible name when one is given, in any
// top-level window, or none.
QWidget* visibleView(const QString& objectName, const QString& accessibleName = QString())
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        for (QWidget* view : window->findChildren<QWidget*>(objectName)) {
            if (view->isVisible() && (accessibleName.isEmpty() || view->accessibleName() == accessibleName)) {
                return view;
            }
        }
    }
    return nullptr;
}

bool click(const QString& objectName)
{
    auto* button = qobject_cast<QAbstractButton*>(visibleView(objectName));
    if (button == nullptr) {
        return false;
    }
    button->click();
    return true;
}

const std::string walkPlaylist = "Quillfern Walk";

// A song table with its accessible name, whether its songs are the library's, and how a user
// brings it up.
struct SongList {
    QString name;
    bool library = false;
    std::function<void()> show;
};

// A command of a song's context menu that opens the page of the song's album or artist, named in
// that column of the song's row.
struct MenuCommand {
    QString text;
    ItemKind kind;
    int column = 0;
};

constexpr int artistColumn = 1;
constexpr int albumColumn = 2;

// The shown song table of that name once it has a row, on a collection's page or elsewhere, or
// none. A collection's page and the library's song list name their tables alike.
QAbstractItemView* filledSongTable(const QString& name, bool onCollectionPage)
{
    auto* table = qobject_cast<QAbstractItemView*>(visibleView(QStringLiteral("song-table"), name));
    const bool filled = table != nullptr && table->model()->rowCount() > 0 &&
                        table->parentWidget()->inherits("qf::CollectionView") == onCollectionPage;
    return filled ? table : nullptr;
}

// Brings up the list, right-clicks its first song and chooses the command from the menu; whether
// the page of that song's album or artist then shows its songs, from the same side (library or
// catalog) as the song.
QCoro::Task<bool> goesThroughMenu(AppStore& store, const SongList& list, const MenuCommand& command)
{
    list.show();
    const QString name = list.name;
    // The catalog's songs are judged once its search has answered, not the rows of an earlier one.
    const bool library = list.library;
    const std::function<bool()> filled = [&store, name, library] {
        return filledSongTable(name, false) != nullptr && (library || !store.state().search.catalogPending);
    };
    const bool shown = co_await SelfTest::waitUntil(60, filled);
    QAbstractItemView* table = filledSongTable(name, false);
    if (!shown || table == nullptr) {
        co_return false;
    }
    const QModelIndex first = table->model()->index(0, 0);
    table->scrollTo(first);
    const std::string expected = first.siblingAtColumn(command.column).data().toString().toStdString();
    QWidget* viewport = table->viewport();
    const QPoint centre = table->visualRect(first).center();
    QCoreApplication::postEvent(viewport,
                                new QContextMenuEvent(QContextMenuEvent::Mouse, centre, viewport->mapToGlobal(centre)));
    const std::function<bool()> menuShown = [] {
        return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
    };
    const bool popped = co_await SelfTest::waitUntil(60, menuShown);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popped || menu == nullptr) {
        co_return false;
    }
    const QList<QAction*> actions = menu->actions();
    const QString text = command.text;
    const auto chosen =
        std::find_if(actions.begin(), actions.end(), [&text](QAction* action) { return action->text() == text; });
    if (chosen == actions.end()) {
        menu->close();
        co_return false;
    }
    menu->setActiveAction(*chosen);
    QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    // The lookup has answered once a page opens or a notice tells that nothing was found; the
    // page is then judged as it is.
    const std::optional<std::string> notice = store.state().notice;
    const std::function<bool()> answered = [&store, notice] {
        return std::holds_alternative<Route::Collection>(store.state().route.value) || store.state().notice != notice;
    };
    co_await SelfTest::waitUntil(60, answered);
    const auto* page = std::get_if<Route::Collection>(&store.state().route.value);
    if (page == nullptr || page->collection.kind() != command.kind || page->collection.title() != expected ||
        page->collection.ref().isLibrary() != library) {
        co_return false;
    }
    const std::function<bool()> rowsShown = [] { return filledSongTable(QStringLiteral("Songs"), true) != nullptr; };
    const bool open = co_await SelfTest::waitUntil(60, rowsShown);
    co_return open;
}

// With the mini player closed and the main window closed, only the notch player is left: the
// pointer opens its card, and a click on the card shows the main window again.
QCoro::Task<bool> backFromTheNotchPlayer(QWidget& window)
{
    SelfTest::toggleNotchPlayer();
    const auto cardWidget = [] { return visibleView(QStringLiteral("notch-card")); };
    QWidget* panel = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (candidate->isVisible() && candidate->findChild<QWidget*>(QStringLiteral("notch-card")) != nullptr) {
            panel = candidate;
        }
    }
    if (panel != nullptr) {
        QEnterEvent enter(QPointF(panel->width() / 2.0, 10), QPointF(panel->width() / 2.0, 10),
                          panel->mapToGlobal(QPointF(panel->width() / 2.0, 10)));
        QCoreApplication::sendEvent(panel, &enter);
    }
    const std::function<bool()> cardOpen = [cardWidget] { return cardWidget() != nullptr; };
    const bool opened = co_await SelfTest::waitUntil(8, cardOpen);
    window.close();
    const bool closed = !window.isVisible();
    bool clicked = false;
    if (QWidget* card = cardWidget(); opened && closed && card != nullptr) {
        const QPointF centre = QRectF(card->rect()).center();
        QWidget* under = card->childAt(centre.toPoint());
        QWidget* target = under != nullptr ? under : card;
        const QPointF local = target->mapFrom(card, centre);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent press(type, local, target->mapToGlobal(local), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
        }
        clicked = true;
    }
    bool shown = false;
    if (clicked) {
        const std::function<bool()> windowShown = [&window] { return window.isVisible(); };
        shown = co_await SelfTest::waitUntil(8, windowShown);
    }
    SelfTest::toggleNotchPlayer();
    const bool back = opened && closed && shown;
    co_return back;
}

} // namespace

// Every step waits for its outcome and records it; the run goes on after a failed step, so one
// run takes the whole way and the sanitizer sees every screen.
QCoro::Task<> SelfTest::walk(AppStore& store, std::vector<Track> songs, Checks& checks)
{
    QPointer<QWidget> window = mainWindow();
    if (!window) {
        checks.check("the main window exists", false);
        co_return;
    }

    const std::array<Route, 7> screens{Route::Home{},
                                       Route::Library{LibraryTab::songs},
                                       Route::Library{LibraryTab::albums},
                                       Route::Library{LibraryTab::artists},
                                       Route::Library{LibraryTab::playlists},
                                       Route::Search{},
                                       Route::NowPlaying{}};
    int opened = 0;
    for (const Route& screen : screens) {
        store.send(Action::Navigate{screen});
        co_await QCoro::sleepFor(400ms);
        opened += store.state().route == screen ? 1 : 0;
    }
    checks.check("every screen opens", opened == static_cast<int>(screens.size()));

    store.send(Action::Navigate{Route::Library{LibraryTab::songs}});
    co_await QCoro::sleepFor(400ms);
    int sorted = 0;
    for (const SongSort sort : allSongSorts) {
        const bool clicked = click(QStringLiteral("sort-") + QString::fromUtf8(rawValue(sort)));
        co_await QCoro::sleepFor(200ms);
        sorted += clicked && store.state().songSort == sort ? 1 : 0;
    }
    checks.check("every sort applies", sorted == static_cast<int>(allSongSorts.size()));

    store.send(Action::Navigate{Route::Search{}});
    store.send(Action::SearchChanged{std::string(songs.front().title())});
    const auto searched = [&store] { return !store.state().search.catalogPending; };
    const bool settled = co_await waitUntil(15, searched);
    checks.check("a search settles", settled);
    co_await QCoro::sleepFor(500ms);
    store.send(Action::SearchChanged{""});

    // Home's tiles, as a user meets them first; an artist's tile has no menu, so the next one is tried.
    store.send(Action::Navigate{Route::Home{}});
    co_await QCoro::sleepFor(600ms);
    bool menuShown = false;
    std::vector<QPointer<QWidget>> tiles;
    for (QWidget* tile : window->findChildren<QWidget*>(QStringLiteral("tile"))) {
        if (tile->isVisible() && tiles.size() < 4) {
            tiles.emplace_back(tile);
        }
    }
    const auto popupShown = [] { return QApplication::activePopupWidget() != nullptr; };
    const auto popupGone = [] { return QApplication::activePopupWidget() == nullptr; };
    for (const QPointer<QWidget>& tile : tiles) {
        if (menuShown || !tile) {
            continue;
        }
        const QPoint centre = tile->rect().center();
        QCoreApplication::postEvent(tile,
                                    new QContextMenuEvent(QContextMenuEvent::Mouse, centre, tile->mapToGlobal(centre)));
        menuShown = co_await waitUntil(2, popupShown);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        co_await waitUntil(8, popupGone);
    }
    checks.check("a tile's context menu opens and closes", menuShown);

    // A song's album and its artist through its row's context menu, from the library's song list
    // and from the catalog's songs among the search results: each opens its page.
    const std::string query(songs.front().title());
    const std::array<SongList, 2> lists{
        SongList{QStringLiteral("Songs"), true,
                 [&store] { store.send(Action::Navigate{Route::Library{LibraryTab::songs}}); }},
        SongList{QStringLiteral("Songs on Apple Music"), false, [&store, query] {
                     store.send(Action::Navigate{Route::Search{}});
                     store.send(Action::SearchChanged{query});
                 }}};
    const std::array<MenuCommand, 2> commands{
        MenuCommand{QStringLiteral("Go to Album"), ItemKind::album, albumColumn},
        MenuCommand{QStringLiteral("Go to Artist"), ItemKind::artist, artistColumn}};
    for (const SongList& list : lists) {
        for (const MenuCommand& command : commands) {
            const bool opened = co_await goesThroughMenu(store, list, command);
            checks.check(std::string(list.library ? "a library" : "a catalog") + " song's " +
                             (command.kind == ItemKind::album ? "album" : "artist") + " opens from its menu",
                         opened);
            co_await waitUntil(60, popupGone);
        }
    }

    const std::vector<Track> context(songs.begin(), songs.begin() + 10);
    store.send(Action::Play{context, 0, std::nullopt});
    const std::optional<double> heard = co_await BenchMode::waitForAudio(store);
    checks.check("a song plays", heard.has_value());
    store.send(Action::Navigate{Route::NowPlaying{}});
    const std::vector<Track> queued(songs.begin() + 10, songs.begin() + 13);
    store.send(Action::PlayNext{queued});
    co_await QCoro::sleepFor(400ms);
    const std::vector<QueueEntry> before = store.state().playback.upNext;
    if (before.size() >= 2) {
        // A drag of the last entry to the top ends in this action; then the top one is deleted.
        store.send(Action::MoveInQueue{{before.back().id}, 0});
        co_await QCoro::sleepFor(300ms);
        store.send(Action::RemoveFromQueue{store.state().playback.upNext.front().id});
        co_await QCoro::sleepFor(300ms);
    }
    checks.check("a queue entry is dragged and deleted",
                 before.size() >= 2 && store.state().playback.upNext.size() == before.size() - 1);

    store.send(Action::TogglePlayPause{});
    const auto paused = [&store] { return store.state().playback.status == PlaybackStatus::paused; };
    const bool pausedNow = co_await waitUntil(8, paused);
    checks.check("Pause pauses", pausedNow);
    // Each judged by what reached the output, not by the state's word.
    const double pausedAt = store.engine().report().elapsed;
    store.send(Action::TogglePlayPause{});
    const bool playsAgain = co_await soundsOnFrom(store, pausedAt);
    checks.check("Play plays again", playsAgain);
    const std::optional<Track> current = store.state().playback.current;
    store.send(Action::Next{});
    std::function<bool(const EngineReport&)> moved = [&current](const EngineReport& report) {
        return report.current && (!current || report.current->ref() != current->ref());
    };
    const bool movedOn = co_await BenchMode::waitForSound(store, std::move(moved));
    checks.check("Next moves on", movedOn);

    MusicAPIClient client;
    if (mayWriteLibrary(client)) {
        store.send(Action::CreatePlaylist{walkPlaylist, {songs.front()}});
        const auto made = [&store] {
            const std::vector<Collection>& playlists = store.state().library->playlists;
            return std::any_of(playlists.begin(), playlists.end(), [](const Collection& playlist) {
                return playlist.title() == walkPlaylist && !Reducer::isPending(playlist.ref());
            });
        };
        const bool playlistMade = co_await waitUntil(15, made);
        checks.check("a playlist is made", playlistMade);
    }

    if (toggleMiniPlayer) {
        // Paused first, so its button's press has to make playback heard again.
        if (store.state().playback.isPlaying()) {
            store.send(Action::TogglePlayPause{});
        }
        co_await waitUntil(8, paused);
        toggleMiniPlayer();
        const auto miniShown = [] { return visibleView(QStringLiteral("mini-play-pause")) != nullptr; };
        const bool shown = co_await waitUntil(8, miniShown);
        const double pausedAt = store.engine().report().elapsed;
        const bool pressed = shown && click(QStringLiteral("mini-play-pause"));
        bool played = false;
        if (pressed) {
            played = co_await soundsOnFrom(store, pausedAt);
        }
        toggleMiniPlayer();
        const auto miniGone = [] { return visibleView(QStringLiteral("mini-play-pause")) == nullptr; };
        const bool closed = co_await waitUntil(8, miniGone);
        checks.check("the mini player opens, plays and closes", played && closed);
    }
    if (toggleNotchPlayer && window) {
        const bool broughtBack = co_await backFromTheNotchPlayer(*window);
        checks.check("the notch player's card brings back the closed main window", broughtBack);
    }

    const std::array<QSize, 5> sizes{QSize(1180, 760), QSize(1000, 640), QSize(900, 600), QSize(820, 520),
                                     QSize(600, 400)};
    for (const Route& screen : screens) {
        store.send(Action::Navigate{screen});
        for (const QSize& size : sizes) {
            if (window) {
                window->resize(size);
            }
            co_await RunLoopPass::end();
        }
        co_await QCoro::sleepFor(200ms);
    }
    // On a screen smaller than that (the offscreen platform's is 800 by 600) the minimum gives way
    // to the screen's available area, less the window's decorations.
    const QScreen* screen = window ? window->screen() : nullptr;
    const QSize smallest = screen ? QSize(820, 520).boundedTo(screen->availableGeometry().size() -
                                                              (window->frameGeometry().size() - window->size()))
                                  : QSize(820, 520);
    checks.check("the window keeps its minimum size of 820 by 520", window && window->size() == smallest);
    if (window) {
        window->resize(1180, 760);
    }
    store.send(Action::TogglePlayPause{});
}

} // namespace qf
