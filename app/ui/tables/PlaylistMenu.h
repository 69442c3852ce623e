#pragma once

#include "core/Collection.h"
#include "core/Track.h"

#include <QObject>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QWidget;
class QWidgetAction;

namespace qf {

class UiStore;

// The "Add to Playlist" menu: a filter field, "New Playlist…", the library's editable playlists and
// the owner's trailing items. Rebuilt at every opening, so it shows the current playlists and an
// empty filter. Choosing a playlist adds the owner's tracks to it; "New Playlist…" creates one
// named after the filter, or after a name it asks for.
class PlaylistMenu : public QObject {
    Q_OBJECT

public:
    // `owner` is the widget whose window carries the name prompt.
    PlaylistMenu(UiStore& store, std::function<std::vector<Track>()> tracks, QWidget* owner);
    ~PlaylistMenu() override;

    QMenu& menu() const { return *menu_; }
    QLineEdit& field() const { return *field_; }
    QAction* newItem() const { return newItem_; }
    const std::vector<std::pair<QAction*, Collection>>& playlistItems() const { return playlistItems_; }

    // Items appended after a separator at every build; none by default. The owner keeps them.
    std::function<std::vector<QAction*>()> trailing;

    void rebuild();
    void filter();
    // Return in the field: the first visible playlist, else a new playlist; then the menu closes.
    void returnInField();
    void add(const Collection& playlist);
    void newPlaylist();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeMenus();

    UiStore& store_;
    std::function<std::vector<Track>()> tracks_;
    QWidget* owner_;
    std::unique_ptr<QMenu> menu_;
    QWidgetAction* filterItem_;
    QLineEdit* field_;
    QAction* newItem_ = nullptr;
    std::vector<std::pair<QAction*, Collection>> playlistItems_;
};

} // namespace qf
