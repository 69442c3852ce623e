#pragma once

#include "app/ui/tables/ScrollPace.h"
#include "app/ui/tables/TileLayout.h"
#include "app/ui/tables/TilePicture.h"
#include "core/Collection.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class QMenu;
class QPropertyAnimation;

namespace qf {

class ArtworkLoader;
class UiStore;

// The library's albums, artists or playlists as a grid of square covers with two lines of text.
// Only the visible tiles are painted, each in one of a few reusable slots that keeps its tile drawn
// as a picture; a slot keeps its cover while the artwork stays the same and stops its cover's load
// once it shows another tile. Covers of tiles that a fling only carries past are not loaded: they
// load once the scroll slows down, unless the loader's memory already has them. A click or
// Return or space on the chosen tile opens a collection, typing selects the first tile whose title
// begins with the typed text, the context menu plays or shuffles an album or playlist.
class TileGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int coverPixels = 300;
    // Keystrokes closer than this extend the typed text.
    static constexpr std::chrono::milliseconds typingPause{1000};
    static constexpr int scrollMilliseconds = 150;

    explicit TileGrid(UiStore& store, QWidget* parent = nullptr);
    // The same with another loader and clock than the shared ones (tests).
    TileGrid(UiStore& store, ArtworkLoader& loader, Clock clock, QWidget* parent = nullptr);
    ~TileGrid() override;

    // Takes a changed list and forgets the type-selected tile; an equal list changes nothing.
    void setItems(std::vector<Collection> items);
    const std::vector<Collection>& items() const { return items_; }
    std::optional<int> selected() const { return selected_; }
    const QString& typed() const { return typed_; }
    TileLayout tileLayout() const { return layout_; }

    void open(int index);
    void typeSelect(const QString& characters);

    // "Play" and "Shuffle" for an album, playlist or station; none for an artist or no tile.
    std::unique_ptr<QMenu> menuAt(int index);

    // The tile under a point of the viewport.
    std::optional<int> indexAt(QPoint viewportPoint) const;
    // Where a tile's cover and caption are in the viewport (partly or wholly outside it when scrolled away).
    QRect tileRect(int index) const;
    // The cover a visible tile shows now (null while none), after placing the visible tiles.
    QImage coverAt(int index);
    // Visible tiles showing no cover although the loader's memory holds it.
    int blankWhileCached();
    // Tiles painted without their cover although the loader's memory held it, in any grid (read
    // by the cover-reload benchmark, which resets it).
    static inline int paintedBlankWhileCached = 0;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Slot {
        int index = -1;
        std::optional<std::string> artworkTemplate;
        // The address of the tile's cover, if it has one.
        std::optional<QUrl> url;
        QImage cover;
        // The cover to load once the grid stops flinging.
        std::optional<QUrl> waiting;
        // Stops the running load when the slot stops waiting for it.
        std::stop_source load;
        // Bumped whenever the slot stops waiting for a load, so a late cover is dropped.
        std::uint64_t token = 0;
        // The tile as drawn with `look`, valid while `drawn`.
        QPixmap picture;
        TilePicture::Look look;
        bool drawn = false;
    };

    void relayout();
    // Selects a tile (outside the items, nothing) and scrolls it to the top, or just into view.
    void select(int index, bool toTop);
    // Whether a key now would extend the typed text rather than start it anew.
    bool typing() const;
    // Space presses the chosen tile, unless it goes into typed text; with no tile it is not the grid's.
    bool takesSpace() const;
    // The tile an arrow, Home, End or page key moves the selection to, if the key is one and a
    // tile is there.
    std::optional<int> arrowTarget(int key) const;
    // The first tile of the top row in view; the grid holds tiles.
    int firstInView() const;
    void placeSlots();
    void showTile(std::size_t slot, const Collection& item);
    static void dropLoad(Slot& slot);
    // Gives waiting slots a cover the loader now holds and, unless the grid is flinging, starts
    // their loads. True when a cover came from the loader's memory.
    bool startCovers();
    QRect viewportRect(int index) const;
    std::optional<QUrl> coverUrl(const Collection& item) const;
    static QCoro::Task<> loadCover(QPointer<TileGrid> grid, std::size_t slot, std::uint64_t token, QUrl url,
                                   std::stop_token stop);

    UiStore& store_;
    ArtworkLoader& loader_;
    Clock clock_;
    std::vector<Collection> items_;
    std::optional<int> selected_;
    QString typed_;
    std::optional<std::chrono::steady_clock::time_point> lastKey_;
    // Folded titles for type-select, made on the first keystroke after the items change.
    std::vector<std::string> foldedTitles_;
    TileLayout layout_;
    std::vector<Slot> slots_;
    std::optional<int> pressed_;
    QPropertyAnimation* scrolling_;
    ScrollPace pace_;
    // Looks at the waiting covers again when a fling may have ended.
    QTimer coverTimer_;
};

} // namespace qf
