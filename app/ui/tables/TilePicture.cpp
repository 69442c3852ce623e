#include "app/ui/tables/TilePicture.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/tables/TileLayout.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace qf {

namespace {

// The cover scaled once, smoothly, to fill the square at the device's resolution keeping its
// aspect ratio; the overflow is cut when drawn.
void drawFilling(QPainter& painter, const QRect& square, const QImage& image, qreal ratio)
{
    const QSizeF filled = QSizeF(image.size()).scaled(QSizeF(square.size()), Qt::KeepAspectRatioByExpanding);
    const QSize pixels(std::max(qRound(filled.width() * ratio), 1), std::max(qRound(filled.height() * ratio), 1));
    QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    QRectF target(QPointF(), filled);
    target.moveCenter(QRectF(square).center());
    painter.save();
    painter.setClipRect(square);
    painter.drawImage(target.topLeft(), scaled);
    painter.restore();
}

} // namespace

TilePicture::Look TilePicture::Look::current(qreal ratio)
{
    return {Theme::hairline().rgba(), Theme::muted().rgba(), ratio};
}

QPixmap TilePicture::draw(const Collection& item, const QImage& cover, const Look& look)
{
    QPixmap picture(QSize(qCeil(TileLayout::cover * look.ratio), qCeil(TileLayout::itemHeight * look.ratio)));
    picture.setDevicePixelRatio(look.ratio);
    picture.fill(Theme::canvas());
    QPainter painter(&picture);
    const QRect square(0, 0, TileLayout::cover, TileLayout::cover);
    painter.fillRect(square, Theme::raised());
    if (!cover.isNull())
        drawFilling(painter, square, cover, look.ratio);
    painter.setPen(QPen(QColor::fromRgba(look.hairline), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5));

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
    return picture;
}

} // namespace qf
