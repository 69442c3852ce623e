#include "app/ui/tables/TilePicture.h"

#include "app/ui/frame/ShortBands.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/tables/TileLayout.h"

#include <QFontMetrics>
#include <QPainter>

namespace qf {

namespace {

// Covers are cut to the square before they are drawn, rather than clipped, and everything taller
// than a few dozen rows goes in short bands, so drawing a tile never waits for Qt's helper threads.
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
    ShortBands::draw(painter, square.topLeft(), cut);
}

// A one-pixel line inside the square's edge.
void drawHairline(QPainter& painter, const QRect& square, const QColor& colour)
{
    const int side = square.width();
    painter.fillRect(QRectF(0, 0, side, 1), colour);
    painter.fillRect(QRectF(0, side - 1, side, 1), colour);
    ShortBands::fill(painter, QRect(0, 1, 1, side - 2), colour);
    ShortBands::fill(painter, QRect(side - 1, 1, 1, side - 2), colour);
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
    ShortBands::fill(painter, square, Theme::raised());
    if (!cover.isNull())
        drawFilling(painter, square, cover, look.ratio);
    drawHairline(painter, square, QColor::fromRgba(look.hairline));

    const QFont titleFont = Theme::Fonts::system(12);
    const QFont subtitleFont = Theme::Fonts::system(11);
    const QRect titleLine(0, 156, TileLayout::cover, 15);
    const QRect subtitleLine(0, 177, TileLayout::cover, 14);
    painter.setFont(titleFont);
    painter.setPen(Theme::text());
    painter.drawText(
        titleLine, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(QString::fromUtf8(item.title()), Qt::ElideRight, titleLine.width()));
    painter.setFont(subtitleFont);
    painter.setPen(QColor::fromRgba(look.muted));
    painter.drawText(subtitleLine, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(subtitleFont)
                         .elidedText(QString::fromStdString(item.subtitle()), Qt::ElideRight, subtitleLine.width()));
}

} // namespace qf
