/*
 * Paints each song cell from the model's display, alignment and foreground roles. It keeps each
 * cell's laid-out CellText in texts_, keyed by row and column. prepare runs before each paint
 * pass: it rereads the muted colour and drops the texts of rows far from view.
 */
#include "app/ui/tables/SongCellDelegate.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/tables/QuietRow.h"

#include <QPainter>

#include <algorithm>

namespace qf {
namespace {

// One text line's box, centred in the row.
constexpr int lineHeight = 17;

} // namespace

SongCellDelegate::SongCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent), textFont_(Theme::Fonts::system(13)), timeFont_(Theme::Fonts::system(11)),
      muted_(Theme::muted())
{}

void SongCellDelegate::prepare(int firstRow, int lastRow)
{
    muted_ = Theme::muted();
    // As many rows again on either side stay, so a scroll that turns back finds them.
    const std::int64_t margin = std::max(lastRow - firstRow + 1, 0);
    std::erase_if(texts_, [&](const auto& entry) {
        const auto row = static_cast<std::int64_t>(entry.first >> 8);
        return row < firstRow - margin || row > lastRow + margin;
    });
}

std::uint64_t SongCellDelegate::cellKey(const QModelIndex& index)
{
    // The row goes in the bits above the low 8 and the column is masked into the low 8, so
    // shifting a key right by 8 gives its row back.
    return static_cast<std::uint64_t>(index.row()) << 8 | static_cast<std::uint64_t>(index.column() & 0xff);
}

void SongCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (option.state & QStyle::State_Selected) {
        QuietRow::paintSelection(*painter, option.rect, index.column() == 0);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) {
        return;
    }
    // A right-aligned column is taken as the time column, drawn in the smaller font and aligned
    // right.
    const bool isTime = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QRect cell = option.rect.adjusted(columnGap / 2, 0, -columnGap / 2, 0);
    // Example: in a 28-pixel row the 17-pixel line box starts 5 pixels down, 2 pixels inside the
    // cell's gap on each side.
    const QRect box(cell.left() + 2, cell.top() + (cell.height() - lineHeight) / 2, std::max(cell.width() - 4, 0),
                    lineHeight);
    const QFont& font = isTime ? timeFont_ : textFont_;
    const std::uint64_t key = cellKey(index);
    auto kept = texts_.find(key);
    // A kept text is reused while it still shows this text in this font at this width. Otherwise
    // it is laid out again for the painter's device.
    if (kept == texts_.end() || !kept->second.shows(text, font, box.width())) {
        if (kept != texts_.end()) {
            texts_.erase(kept);
        }
        kept = texts_.try_emplace(key, text, font, box.width(), painter->device()).first;
    }
    painter->setPen(foreground.isValid() ? foreground.value<QColor>() : muted_);
    kept->second.draw(*painter, box, isTime ? Qt::AlignRight : Qt::AlignLeft);
}

QSize SongCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Width 0, because the table sets the column widths itself.
    return {0, rowHeight};
}

} // namespace qf
