/*
 * Paints the queue list's rows itself, asking the QueueModel whether a row is an entry or a
 * header. An entry gets the selection highlight when selected, its duration at the right, and
 * title over artist at the left. A header is filled with the canvas colour and carries an
 * upper-case caption. The muted colour is cached and refreshed only by prepare, and sizeHint gives
 * a fixed height for each kind of row.
 */
#include "app/ui/tables/QueueCellDelegate.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/TimeText.h"
#include "app/ui/tables/QueueModel.h"
#include "app/ui/tables/QuietRow.h"

#include <QPainter>

namespace qf {
namespace {

void drawLine(QPainter& painter, const QRect& box, const QFont& font, const QColor& color, const QString& text)
{
    // Empty text and boxes with no width draw nothing, and the painter's font and pen stay as they
    // were.
    if (box.width() <= 0 || text.isEmpty()) {
        return;
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace

QueueCellDelegate::QueueCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent), headerFont_(Theme::Fonts::mono(10, QFont::Normal, 1.2)),
      titleFont_(Theme::Fonts::system(12)), smallFont_(Theme::Fonts::system(11)), muted_(Theme::muted())
{}

void QueueCellDelegate::prepare()
{
    muted_ = Theme::muted();
}

void QueueCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const QueueModel*>(index.model());
    // Rows from any other model are left unpainted.
    if (!model) {
        return;
    }
    // Saving and restoring keeps this row's font and pen changes from leaking into the next cell's
    // painting.
    painter->save();
    if (const QueueEntry* entry = model->entry(index.row())) {
        if (option.state & QStyle::State_Selected) {
            QuietRow::paintSelection(*painter, option.rect, true);
        }
        paintEntry(*painter, option.rect, *entry);
    } else {
        paintHeader(*painter, option.rect, index.data(Qt::DisplayRole).toString());
    }
    painter->restore();
}

QSize QueueCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const QueueModel*>(index.model());
    return {0, model && model->entry(index.row()) ? entryHeight : headerHeight};
}

void QueueCellDelegate::paintHeader(QPainter& painter, const QRect& cell, const QString& title) const
{
    painter.fillRect(cell, Theme::canvas());
    // The caption's box sits 4 pixels above the header's bottom edge.
    const QRect box(cell.left() + 12, cell.bottom() + 1 - 4 - 14, cell.width() - 24, 14);
    drawLine(painter, box, headerFont_, muted_, title.toUpper());
}

void QueueCellDelegate::paintEntry(QPainter& painter, const QRect& cell, const QueueEntry& entry) const
{
    const QString time = timecode(entry.track.duration());
    const int timeWidth = QFontMetrics(smallFont_).horizontalAdvance(time);
    painter.setFont(smallFont_);
    painter.setPen(muted_);
    painter.drawText(QRect(cell.right() + 1 - 12 - timeWidth, cell.top(), timeWidth, cell.height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, time);

    // Room on the right for the time.
    const int textWidth = std::max(cell.width() - 70, 0);
    drawLine(painter, QRect(cell.left() + 12, cell.top() + 3, textWidth, 16), titleFont_, Theme::text(),
             QString::fromUtf8(entry.track.title()));
    drawLine(painter, QRect(cell.left() + 12, cell.top() + 20, textWidth, 14), smallFont_, muted_,
             QString::fromUtf8(entry.track.artist()));
}

} // namespace qf
