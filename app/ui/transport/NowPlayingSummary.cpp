/*
 * A fixed-width button showing the current track's cover at the left, with its title and artist as
 * two elided lines to its right. setTrack ignores an equal track; otherwise it stores the track,
 * swaps the cover and the spoken label, and repaints. The cover is a child that ignores the mouse,
 * so clicks reach the button, and resizeEvent keeps it centred vertically.
 */
#include "app/ui/transport/NowPlayingSummary.h"

#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace qf {

namespace {

constexpr int artworkSide = 36;
constexpr int gap = 12;

} // namespace

NowPlayingSummary::NowPlayingSummary(QWidget* parent)
    : QAbstractButton(parent), artwork_(new ArtworkView(std::nullopt, artworkSide, false, this))
{
    // Lets presses on the cover fall through to the button, so the whole area is clickable.
    artwork_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("now-playing-summary"));
    setAccessibleName(QStringLiteral("Not playing"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedWidth(labelWidth);
}

void NowPlayingSummary::setTrack(const std::optional<Track>& track)
{
    // An equal track skips the artwork swap, the label and the repaint.
    if (track == track_) {
        return;
    }
    track_ = track;
    artwork_->setArtwork(track_ ? track_->artwork() : std::nullopt);
    setAccessibleName(track_ ? QStringLiteral("Now playing %1 by %2. Open Now Playing")
                                   .arg(QString::fromUtf8(track_->title()), QString::fromUtf8(track_->artist()))
                             : QStringLiteral("Not playing"));
    update();
}

QString NowPlayingSummary::titleLine() const
{
    return track_ ? QString::fromUtf8(track_->title()) : QStringLiteral("Not playing");
}

QString NowPlayingSummary::artistLine() const
{
    return track_ ? QString::fromUtf8(track_->artist()) : QStringLiteral(" ");
}

QSize NowPlayingSummary::sizeHint() const
{
    return {labelWidth, artworkSide};
}

void NowPlayingSummary::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Centres the 36-pixel cover vertically; for example, a 44-high button puts it at y = 4.
    artwork_->setGeometry(0, (height() - artworkSide) / 2, artworkSide, artworkSide);
}

void NowPlayingSummary::paintEvent(QPaintEvent*)
{
    QPainter painter(this);

    const QFont titleFont = Theme::Fonts::system(13);
    const QFont artistFont = Theme::Fonts::system(11);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics artistMetrics(artistFont);
    const int left = artworkSide + gap;
    // Text starts 48 pixels in (a 36-pixel cover plus a 12-pixel gap); at the fixed 260 width,
    // each line gets 212 pixels.
    const int textWidth = width() - left;
    // The block is two lines with one pixel between them, centred vertically in the button.
    const int blockHeight = titleMetrics.height() + 1 + artistMetrics.height();
    const int top = (height() - blockHeight) / 2;

    painter.setFont(titleFont);
    painter.setPen(Theme::text());
    // Both lines are elided at the right to the same text width, so long titles never run past the
    // button.
    painter.drawText(QRect(left, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(titleLine(), Qt::ElideRight, textWidth));
    painter.setFont(artistFont);
    painter.setPen(Theme::muted());
    painter.drawText(QRect(left, top + titleMetrics.height() + 1, textWidth, artistMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     artistMetrics.elidedText(artistLine(), Qt::ElideRight, textWidth));
    Theme::paintFocusRing(painter, *this);
}

} // namespace qf
