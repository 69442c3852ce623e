#include "app/diagnostics/SelfTest.h"

#include "app/store/AppStore.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace qf {
namespace {

// How long a tab may take to give its grid the focus, and an arrow key to move the focused tile,
// on a busy machine.
constexpr double gridSeconds = 15;
constexpr double keySeconds = 8;

// The name a screen reader reads for a collection's tile.
QString tileName(const Collection& item)
{
    return QString::fromUtf8(item.title()) + QStringLiteral(", ") + QString::fromStdString(item.subtitle());
}

// The walk: Right, Right, Right, Left.
constexpr std::array<int, 4> walkKeys{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left};

// The tile a screen reader reads after each key of the walk, from no tile chosen: the first key
// chooses the first tile, and a key that would go past either end changes nothing.
std::vector<QString> walkNames(const std::vector<Collection>& items)
{
    const int last = static_cast<int>(items.size()) - 1;
    std::vector<QString> names;
    std::optional<int> tile;
    for (const int key : walkKeys) {
        tile = !tile ? 0 : key == Qt::Key_Left ? std::max(*tile - 1, 0) : std::min(*tile + 1, last);
        names.push_back(tileName(items[static_cast<std::size_t>(*tile)]));
    }
    return names;
}

// Whether the grid's element lists every tile as a named button.
bool everyTileListed(QAccessibleInterface& grid, const std::vector<Collection>& items)
{
    if (grid.role() != QAccessible::List || grid.childCount() != static_cast<int>(items.size()))
        return false;
    for (int index = 0; index < grid.childCount(); ++index) {
        QAccessibleInterface* tile = grid.child(index);
        if (!tile || tile->role() != QAccessible::Button ||
            tile->text(QAccessible::Name) != tileName(items[static_cast<std::size_t>(index)]))
            return false;
    }
    return true;
}

// The name of the tile a screen reader reads as focused in the grid, empty while none is.
QString focusedTile(QWidget* grid)
{
    QAccessibleInterface* element = grid ? QAccessible::queryAccessibleInterface(grid) : nullptr;
    QAccessibleInterface* focus = element ? element->focusChild() : nullptr;
    return focus ? focus->text(QAccessible::Name) : QString();
}

// A screen reader follows the focus only in the active window. With no window manager the window
// is activated late on a busy machine, and loses its activation to any other application on the
// same X server that activates a window of its own: it is asked for again.
void keepActive(const QPointer<QWidget>& window)
{
    if (window && !window->isActiveWindow())
        window->activateWindow();
}

// The main window's tile grid with the keyboard focus, one other than the previous grid.
QWidget* focusedGrid(const QPointer<QWidget>& window, const QPointer<QWidget>& previous)
{
    QWidget* focused = QApplication::focusWidget();
    if (!window || !focused || focused == previous || focused->window() != window ||
        focused->objectName() != QLatin1String("tile-grid"))
        return nullptr;
    return focused;
}

// Where the keyboard focus is, for a failed check's note.
std::string focusNote(const QPointer<QWidget>& window)
{
    if (!window || !window->isActiveWindow())
        return "the window is not active";
    const QWidget* focused = QApplication::focusWidget();
    return std::string("the focus is on ") + (focused ? focused->metaObject()->className() : "nothing") + " \"" +
           (focused ? focused->objectName().toStdString() : std::string()) + "\"";
}

void postKey(QWidget& target, int key)
{
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

} // namespace

QCoro::Task<> SelfTest::grids(AppStore& store, Checks& checks)
{
    const bool active = co_await waitUntil(10, [] { return QAccessible::isActive(); });
    checks.check("accessibility is on", active);
    if (!active)
        co_return;
    QPointer<QWidget> window = mainWindow();
    if (!window) {
        checks.check("a main window", false);
        co_return;
    }

    // Albums first: the first grid the application makes is the one that must not differ.
    QPointer<QWidget> previous;
    for (const LibraryTab tab : {LibraryTab::albums, LibraryTab::artists, LibraryTab::playlists}) {
        const std::string name(rawValue(tab));
        store.send(Action::Navigate{Route::Library{tab}});
        // Each tab makes its own grid in place of the last one, and gives it the focus.
        QPointer<QWidget> grid;
        co_await waitUntil(gridSeconds, [&window, &grid, &previous] {
            keepActive(window);
            grid = focusedGrid(window, previous);
            return grid != nullptr;
        });
        previous = grid;
        const std::vector<Collection> items = store.state().library->collections(tab);
        if (!grid || items.empty()) {
            checks.notes.push_back("the " + name + " tab: " + focusNote(window));
            checks.check("the " + name + " grid has the focus and tiles", false);
            continue;
        }
        // A screen reader follows the focused tile key by key.
        const std::vector<QString> walk = walkNames(items);
        bool followed = true;
        for (std::size_t step = 0; step < walk.size() && followed; ++step) {
            if (grid)
                postKey(*grid, walkKeys[step]);
            const QString& expected = walk[step];
            followed = co_await waitUntil(keySeconds, [&window, &grid, &expected] {
                keepActive(window);
                return focusedTile(grid) == expected;
            });
            if (!followed)
                checks.notes.push_back("the " + name + " grid read \"" + focusedTile(grid).toStdString() +
                                       "\" where \"" + expected.toStdString() + "\" was expected; " +
                                       focusNote(window));
        }
        checks.check("arrow keys in the " + name + " grid move the focused tile to " + walk.back().toStdString(),
                     followed);
        QAccessibleInterface* element = grid ? QAccessible::queryAccessibleInterface(grid) : nullptr;
        checks.check("the " + name + " grid is a list of its " + std::to_string(items.size()) + " tiles",
                     element && everyTileListed(*element, items));
    }
}

} // namespace qf
