/*
 * Builds the sidebar's rows and keeps them in step with the store. A fixed table gives the four
 * navigation rows, made once in its order; the library's playlists fill a scrolled column that is
 * rebuilt whenever the list differs. Each row sends a Navigate action when clicked, and only the
 * store's route decides which row is lit. refresh() compares what was last shown (library,
 * playlists, route) with the state and redoes only what changed. An event filter on every row
 * moves the focus along navigation rows and then playlist rows.
 */
#include "app/ui/root/Sidebar.h"

#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/root/SidebarItem.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {

namespace {

constexpr int itemSpacing = 2;

} // namespace

// A function-local static, so the table is built once, on first use, and each call returns the
// same array.
const std::array<Sidebar::Destination, 4>& Sidebar::destinations()
{
    static const std::array<Destination, 4> table = {{
        {"Home", "Ctrl+1", Route::Home{}},
        {"Library", "Ctrl+L", Route::Library{LibraryTab::songs}},
        {"Search", "Ctrl+F", Route::Search{}},
        {"Now Playing", "Ctrl+0", Route::NowPlaying{}},
    }};
    return table;
}

// Library rows match on the route's kind alone, whatever tab it carries; every other destination
// must equal the route exactly.
bool Sidebar::isActive(const Route& destination, const Route& route)
{
    if (std::holds_alternative<Route::Library>(destination.value))
        return std::holds_alternative<Route::Library>(route.value);
    return destination == route;
}

Sidebar::Sidebar(UiStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setFixedWidth(fixedWidth);
    Theme::paintWindow(*this, Theme::canvas());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 40, 12, 12);
    column->setSpacing(itemSpacing);
    column->addWidget(new MonoLabel(QStringLiteral("Quillfern"), 10, Theme::muted(), this));
    column->addSpacing(12);
    // The rows are made in table order, so navigation_[i] always belongs to destinations()[i],
    // which markActive relies on.
    for (const Destination& destination : destinations()) {
        // The menu's shortcut, written portably ("Ctrl+1"), is turned into the platform's own
        // notation before it becomes part of the row's accessible name.
        const QString keys = QKeySequence(QString::fromLatin1(destination.shortcut), QKeySequence::PortableText)
                                 .toString(QKeySequence::NativeText);
        auto* item = new SidebarItem(QString::fromUtf8(destination.title), keys, this);
        connect(item, &SidebarItem::clicked, this,
                [this, route = destination.route] { store_.send(Action::Navigate{route}); });
        column->addWidget(item);
        item->installEventFilter(this);
        navigation_.push_back(item);
    }
    column->addSpacing(24);
    column->addWidget(new MonoLabel(QStringLiteral("Playlists"), 10, Theme::muted(), this));
    column->addSpacing(6);

    auto* scroll = playlistScroll_ = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The playlists in it take the focus; the list itself scrolls to the one that has it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    Theme::paintWindow(*list, Theme::canvas());
    playlistColumn_ = new QVBoxLayout(list);
    playlistColumn_->setContentsMargins(0, 0, 0, 0);
    playlistColumn_->setSpacing(itemSpacing);
    // The stretch is the column's last entry, keeping playlist rows packed at the top.
    playlistColumn_->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // The first refresh lights the current route's row, and builds playlist rows when the library
    // has any.
    refresh();
}

void Sidebar::refresh()
{
    const AppState& state = store_.state();
    // Compares the address of the library shown with the one in the state, so an unchanged library
    // skips comparing playlist lists on every refresh.
    if (!shownLibrary_ || &**shownLibrary_ != &*state.library) {
        shownLibrary_ = state.library;
        if (state.library->playlists != shownPlaylists_)
            showPlaylists(state.library->playlists);
    }
    if (shownRoute_ != state.route)
        markActive(state.route);
}

void Sidebar::showPlaylists(const std::vector<Collection>& playlists)
{
    // Deleting a row also takes it out of the column's layout.
    for (SidebarItem* item : playlists_)
        delete item;
    playlists_.clear();
    QWidget* list = playlistColumn_->parentWidget();
    for (const Collection& playlist : playlists) {
        auto* item = new SidebarItem(QString::fromUtf8(playlist.title()), std::nullopt, list);
        connect(item, &SidebarItem::clicked, this,
                [this, playlist] { store_.send(Action::Navigate{Route::Collection{playlist}}); });
        // Inserting before the last entry keeps the stretch at the end: with the stretch alone
        // count() is 1 and the row goes in at 0; after two rows it is 3, so the third goes in at
        // 2.
        playlistColumn_->insertWidget(playlistColumn_->count() - 1, item);
        item->installEventFilter(this);
        playlists_.push_back(item);
    }
    shownPlaylists_ = playlists;
    // The new rows start unlit; clearing the remembered route makes refresh() call markActive for
    // them.
    shownRoute_.reset();
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool up = key->key() == Qt::Key_Up;
    const bool down = key->key() == Qt::Key_Down;
    if (!up && !down && key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        return false;
    // Navigation rows come first, so Down from Now Playing (index 3) lands on the first playlist
    // (index 4).
    std::vector<SidebarItem*> items = navigation_;
    items.insert(items.end(), playlists_.begin(), playlists_.end());
    const auto at = std::find(items.begin(), items.end(), watched);
    if (at == items.end())
        return false;
    SidebarItem* next = nullptr;
    if (up && at != items.begin())
        next = *(at - 1);
    else if (down && at + 1 != items.end())
        next = *(at + 1);
    if (next) {
        playlistScroll_->ensureWidgetVisible(next, 0, 0);
        next->setFocus(up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
    // Every arrow on a row is consumed, Left and Right included, even at the ends where nothing
    // moves.
    return true;
}

void Sidebar::markActive(const Route& route)
{
    for (std::size_t i = 0; i < navigation_.size(); ++i)
        navigation_[i]->setActive(isActive(destinations()[i].route, route));
    for (std::size_t i = 0; i < playlists_.size(); ++i)
        playlists_[i]->setActive(route == Route(Route::Collection{shownPlaylists_[i]}));
    shownRoute_ = route;
}

} // namespace qf
