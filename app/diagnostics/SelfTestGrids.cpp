#include "app/diagnostics/SelfTest.h"

#include "app/store/AppStore.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotimer.h>

namespace qf {
namespace {

using namespace std::chrono_literals;

// The name a screen reader reads for a collection's tile.
QString tileName(const Collection& item)
{
    return QString::fromUtf8(item.title()) + QStringLiteral(", ") + QString::fromStdString(item.subtitle());
}

const std::vector<Collection>& itemsOf(const Library& library, LibraryTab tab)
{
    switch (tab) {
    case LibraryTab::albums:
        return library.albums;
    case LibraryTab::artists:
        return library.artists;
    default:
        return library.playlists;
    }
}

// The tile a walk of Right, Right, Right, Left ends on, from no tile chosen: the first Right
// chooses the first tile, and a key that would go past either end changes nothing.
int walkEnd(int count)
{
    return count >= 3 ? 1 : 0;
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
    window->activateWindow();

    // Albums first: the first grid the application makes is the one that must not differ.
    QPointer<QWidget> previous;
    for (const LibraryTab tab : {LibraryTab::albums, LibraryTab::artists, LibraryTab::playlists}) {
        const std::string name(rawValue(tab));
        store.send(Action::Navigate{Route::Library{tab}});
        // Each tab makes its own grid in place of the last one, and gives it the focus.
        QPointer<QWidget> grid;
        co_await waitUntil(8, [&window, &grid, &previous] {
            QWidget* focused = QApplication::focusWidget();
            if (window && focused && focused != previous && focused->window() == window &&
                focused->objectName() == QLatin1String("tile-grid"))
                grid = focused;
            return grid != nullptr;
        });
        previous = grid;
        const std::vector<Collection> items = itemsOf(*store.state().library, tab);
        if (!grid || items.empty()) {
            checks.check("the " + name + " grid has the focus and tiles", false);
            continue;
        }
        for (const int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
            if (grid)
                postKey(*grid, key);
            co_await QCoro::sleepFor(60ms);
        }
        const QString expected = tileName(items[static_cast<std::size_t>(walkEnd(static_cast<int>(items.size())))]);
        const bool arrived = co_await waitUntil(3, [&grid, &expected] {
            QAccessibleInterface* element = grid ? QAccessible::queryAccessibleInterface(grid) : nullptr;
            QAccessibleInterface* focus = element ? element->focusChild() : nullptr;
            return focus && focus->text(QAccessible::Name) == expected;
        });
        checks.check("arrow keys in the " + name + " grid move the focused tile to " + expected.toStdString(), arrived);
        QAccessibleInterface* element = grid ? QAccessible::queryAccessibleInterface(grid) : nullptr;
        checks.check("the " + name + " grid is a list of its " + std::to_string(items.size()) + " tiles",
                     element && everyTileListed(*element, items));
    }
}

} // namespace qf
