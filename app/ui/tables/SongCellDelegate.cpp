#include "app/ui/tables/SongCellDelegate.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/tables/QuietRow.h"

#include <QPainter>

namespace qf {
namespace {

// One text line's box, centred in the row.
constexpr int lineHeight = 17;

} // namespace

SongCellDelegate::SongCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent), textFont_(Theme::Fonts::system(13)), timeFont_(Theme::Fonts::system(11)),
      textMetrics_(textFont_), timeMetrics_(timeFont_), muted_(Theme::muted())
{}

void SongCellDelegate::prepare()
{
    muted_ = Theme::muted();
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
    const bool isTime = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QRect cell = option.rect.adjusted(columnGap / 2, 0, -columnGap / 2, 0);
    const QRect box(cell.left() + 2, cell.top() + (cell.height() - lineHeight) / 2, std::max(cell.width() - 4, 0),
                    lineHeight);
    const QFontMetrics& metrics = isTime ? timeMetrics_ : textMetrics_;
    painter->setFont(isTime ? timeFont_ : textFont_);
    painter->setPen(foreground.isValid() ? foreground.value<QColor>() : muted_);
    painter->drawText(box, (isTime ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, box.width()));
}

QSize SongCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, rowHeight};
}

} // namespace qf
