#pragma once

#include "core/Collection.h"
#include "core/Library.h"
#include "core/Route.h"
#include "core/Shared.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace qf {

class SidebarItem;
class UiStore;

// The fixed navigation column: Home, Library, Search and Now Playing, then the library's playlists.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 200;

    struct Destination {
        const char* title;
        // The main menu's key for it, in Qt's portable text ("Ctrl+1").
        const char* shortcut;
        Route route;
    };
    static const std::array<Destination, 4>& destinations();
    // Whether the row that goes to `destination` is lit on `route`: Library on any tab.
    static bool isActive(const Route& destination, const Route& route);

    explicit Sidebar(UiStore& store, QWidget* parent = nullptr);

    void refresh();

    const std::vector<SidebarItem*>& navigationItems() const { return navigation_; }
    const std::vector<SidebarItem*>& playlistItems() const { return playlists_; }

protected:
    // Up and Down move along the items, stopping at the ends; no arrow leaves the sidebar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPlaylists(const std::vector<Collection>& playlists);
    void markActive(const Route& route);

    UiStore& store_;
    std::vector<SidebarItem*> navigation_;
    std::vector<SidebarItem*> playlists_;
    std::vector<Collection> shownPlaylists_;
    QVBoxLayout* playlistColumn_;
    QScrollArea* playlistScroll_;
    std::optional<Shared<Library>> shownLibrary_;
    std::optional<Route> shownRoute_;
};

} // namespace qf
