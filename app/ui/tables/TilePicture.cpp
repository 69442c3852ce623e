#include "app/ui/tables/TilePicture.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/tables/TileLayout.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace qf {

namespace {

// Qt spreads a blend over more than about a hundred rows across helper threads and waits for them,
// which costs far more than a thin line or a cover saves; so covers are cut to the square before
// they are drawn (no clipping) and the vertical edges of the hairline go in short pieces.
constexpr qreal rowsPerPiece = 60;

// The cover scaled once, smoothly, to fill the square at the device's resolution keeping its
// aspect ratio, the overflow cut off.
void drawFilling(QPainter& painter, const QRect& square, const QImage& image, qreal ratio)
{
    const QSize side(qRound(square.width() * ratio), qRound(square.height() * ratio));
    const QSize filled = image.size().scaled(side, Qt::KeepAspectRatioByExpanding).expandedTo(QSize(1, 1));
    const QImage scaled = image.scaled(filled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage cut =
        scaled.copy(QRect(QPoint((filled.width() - side.width()) / 2, (filled.height() - side.height()) / 2), side));
    cut.setDevicePixelRatio(ratio);
    painter.drawImage(square.topLeft(), cut);
}

void fillColumn(QPainter& painter, const QRectF& column, const QColor& colour, qreal ratio)
{
    const qreal piece = rowsPerPiece / ratio;
    for (qreal top = column.top(); top < column.bottom(); top += piece)
        painter.fillRect(QRectF(column.left(), top, column.width(), std::min(piece, column.bottom() - top)), colour);
}

// A one-pixel line inside the square's edge.
void drawHairline(QPainter& painter, const QRect& square, const QColor& colour, qreal ratio)
{
    const qreal side = square.width();
    painter.fillRect(QRectF(0, 0, side, 1), colour);
    painter.fillRect(QRectF(0, side - 1, side, 1), colour);
    fillColumn(painter, QRectF(0, 1, 1, side - 2), colour, ratio);
    fillColumn(painter, QRectF(side - 1, 1, 1, side - 2), colour, ratio);
}

} // namespace

TilePicture::Look TilePicture::Look::current(qreal ratio)
{
    return {Theme::hairline().rgba(), Theme::muted().rgba(), ratio};
}

void TilePicture::draw(QPixmap& picture, const Collection& item, const QImage& cover, const Look& look)
{
    const QSize pixels(qCeil(TileLayout::cover * look.ratio), qCeil(TileLayout::itemHeight * look.ratio));
    if (picture.size() != pixels)
        picture = QPixmap(pixels);
    picture.setDevicePixelRatio(look.ratio);
    picture.fill(Theme::canvas());
    QPainter painter(&picture);
    const QRect square(0, 0, TileLayout::cover, TileLayout::cover);
    painter.fillRect(square, Theme::raised());
    if (!cover.isNull())
        drawFilling(painter, square, cover, look.ratio);
    drawHairline(painter, square, QColor::fromRgba(look.hairline), look.ratio);

    const QFont titleFont = Theme::Fonts::system(12);
    const QFont subtitleFont = Theme::Fonts::system(11);
    const QRect titleLine(0, 156, TileLayout::cover, 15);
    const QRect subtitleLine(0, 177, TileLayout::cover, 14);
    painter.setFont(titleFont);
    painter.setPen(Theme::text());
    painter.drawText(
        titleLine, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(QString::fromStdString(item.title()), Qt::ElideRight, titleLine.width()));
    painter.setFont(subtitleFont);
    painter.setPen(QColor::fromRgba(look.muted));
    painter.drawText(subtitleLine, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(subtitleFont)
                         .elidedText(QString::fromStdString(item.subtitle()), Qt::ElideRight, subtitleLine.width()));
}

} // namespace qf
