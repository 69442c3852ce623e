#pragma once

#include "core/Collection.h"

#include <QAbstractButton>
#include <QFont>

class QMenu;

namespace qf {

class ArtworkView;
class ArtworkLoader;
class UiStore;

// The clickable cover and caption of one album, artist, playlist or station: a click opens it,
// the context menu plays or shuffles it (artists have none).
class Tile : public QAbstractButton {
    Q_OBJECT

public:
    Tile(Collection item, UiStore& store, qreal side, QWidget* parent = nullptr);
    Tile(Collection item, UiStore& store, qreal side, ArtworkLoader& loader, QWidget* parent = nullptr);

    const Collection& item() const { return item_; }
    ArtworkView& artwork() { return *artwork_; }
    // The context menu's actions for this item, empty for an artist.
    std::unique_ptr<QMenu> contextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Where a line of the caption goes, below the cover.
    struct CaptionLine {
        QFont font;
        int height;
        int top;
    };
    struct Caption {
        CaptionLine title;
        CaptionLine subtitle;
    };
    Caption caption() const;

    Collection item_;
    UiStore& store_;
    ArtworkView* artwork_;
};

} // namespace qf
