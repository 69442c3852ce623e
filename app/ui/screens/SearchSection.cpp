#include "app/ui/screens/SearchSection.h"

#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/screens/TileRow.h"
#include "app/ui/tables/SongCellDelegate.h"
#include "app/ui/tables/SongTable.h"

#include <QVBoxLayout>

#include <algorithm>

namespace qf {

namespace {

constexpr qreal tileSide = 96;
constexpr int tileRowHeight = 140;

} // namespace

QString SearchSection::caption(const QString& title, std::size_t songs, bool pending, bool failed)
{
    if (failed) {
        return title + QStringLiteral(" \u00b7 not searched");
    }
    return title + (pending ? QStringLiteral(" \u00b7 searching")
                            : QStringLiteral(" \u00b7 ") + QString::number(static_cast<qulonglong>(songs)));
}

SearchSection::SearchSection(const QString& title, const QString& songsName, UiStore& store, QWidget* parent)
    : QWidget(parent), title_(title), caption_(new MonoLabel(QString(), 10, Theme::muted(), this)),
      tiles_(new TileRow(store, tileSide, 12, Qt::AlignVCenter, this)), table_(new SongTable(store, true, this))
{
    table_->setAccessibleName(songsName);
    caption_->setContentsMargins(24, 0, 24, 0);
    tiles_->setFixedHeight(tileRowHeight);
    tiles_->setInset(24);
    tiles_->hide();
    // A few songs stay in view however low the window is.
    table_->setMinimumHeight(minimumSongRows * SongCellDelegate::rowHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption_);
    column->addWidget(tiles_);
    column->addWidget(table_, 1);
}

QSize SearchSection::minimumSizeHint() const
{
    // At least the pane's own minimum, and never less than its content needs, so a narrow split
    // cannot squeeze the fixed tile row and cut off the tiles' captions.
    const QSize content = QWidget::minimumSizeHint();
    return {content.width(), std::max(minimumPaneHeight, content.height())};
}

void SearchSection::refresh(const std::vector<Track>& songs, const std::vector<Collection>& collections, bool pending,
                            bool failed)
{
    caption_->setCaption(caption(title_, songs.size(), pending, failed));
    tiles_->setItems(collections);
    tiles_->setVisible(!collections.empty());
    table_->refresh(songs, std::nullopt);
}

} // namespace qf
