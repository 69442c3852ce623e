/*
 * Builds the band (small cover and playing mark) and the card (cover, title, play/pause, next),
 * then keeps them in step with three sources: the store's state through refresh, the model's
 * geometry through layOut, and the host's progress through setProgress. Opacity effects cross-fade
 * the two, and each is hidden at its far end. paintEvent fills the shape for the current progress
 * in black behind them. The buttons send store actions, and a click on the card is passed on as
 * showMainRequested.
 */
#include "app/ui/players/NotchPlayerView.h"

#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/ElidedLabel.h"
#include "app/ui/frame/IconButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/players/NotchCard.h"
#include "app/ui/players/NotchModel.h"
#include "app/ui/players/NowPlayingLine.h"
#include "app/ui/players/PlayingMark.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace qf {
namespace {

constexpr int cardArtworkSide = 48;
constexpr int cardPadding = 12;
constexpr int symbolSide = 15;
constexpr int playPauseWidth = 18;

QGraphicsOpacityEffect* fading(QWidget& widget)
{
    auto* effect = new QGraphicsOpacityEffect(&widget);
    widget.setGraphicsEffect(effect);
    return effect;
}

} // namespace

// The band's cover is first sized from the geometry at construction, 8 less than the band's
// height; layOut sizes it again on each geometry change.
NotchPlayerView::NotchPlayerView(UiStore& store, NotchModel& model, QWidget* parent)
    : QWidget(parent), store_(store), model_(model), band_(new QWidget(this)), bandOpacity_(fading(*band_)),
      bandArtwork_(new ArtworkView(std::nullopt, model.geometry().band - 8, false, band_)),
      mark_(new PlayingMark(band_)), card_(new NotchCard(this)), cardOpacity_(fading(*card_)),
      cardArtwork_(new ArtworkView(std::nullopt, cardArtworkSide, true, card_)),
      titleLabel_(new ElidedLabel(Theme::Fonts::display(20), Theme::text(), card_)),
      playPause_(new IconButton(QStringLiteral("play.fill"), symbolSide, card_))
{
    playPause_->setObjectName(QStringLiteral("notch-play-pause"));
    playPause_->setFixedWidth(playPauseWidth);
    auto* next = new IconButton(QStringLiteral("forward.fill"), symbolSide, card_);
    next->setObjectName(QStringLiteral("notch-next"));
    next->setAccessibleName(QStringLiteral("Next"));
    connect(playPause_, &QAbstractButton::clicked, this, [this] { store_.send(Action::TogglePlayPause{}); });
    connect(next, &QAbstractButton::clicked, this, [this] { store_.send(Action::Next{}); });

    cardArtwork_->setFixedSize(cardArtworkSide, cardArtworkSide);
    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(cardPadding, 0, cardPadding, 0);
    row->setSpacing(12);
    row->addWidget(cardArtwork_);
    row->addWidget(titleLabel_, 1);
    row->addWidget(playPause_);
    row->addWidget(next);

    connect(card_, &QAbstractButton::clicked, this, &NotchPlayerView::showMainRequested);

    connect(&store_, &UiStore::changed, this, &NotchPlayerView::refresh);
    connect(&model_, &NotchModel::geometryChanged, this, &NotchPlayerView::layOut);
    refresh();
    // The starting progress follows the model, so a view made while the card is open shows the
    // card rather than the band.
    setProgress(model_.expanded() ? 1 : 0);
}

void NotchPlayerView::refresh()
{
    const PlaybackState& playback = store_.state().playback;
    Slice slice{playback.current, playback.status};
    // Only the track and the status are compared, so a store change elsewhere leaves the widgets
    // alone.
    if (slice == shown_) {
        return;
    }
    const std::optional<Track>& track = slice.current;
    // The button follows isPlaying, while the mark lights only for the exact playing status.
    const bool playing = playback.isPlaying();
    bandArtwork_->setArtwork(track ? track->artwork() : std::nullopt);
    cardArtwork_->setArtwork(track ? track->artwork() : std::nullopt);
    titleLabel_->setFullText(track ? QString::fromUtf8(track->title()) : QString());
    mark_->setPlaying(slice.status == PlaybackStatus::playing);
    playPause_->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    playPause_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    setAccessibleName(NowPlayingLine::text(playback));
    const bool hadTrack = shown_ && shown_->current;
    shown_ = std::move(slice);
    // When a track appears or goes, setProgress runs again at the same progress, so band and card
    // show or hide for it.
    if (hadTrack != track.has_value()) {
        setProgress(progress_);
    }
}

void NotchPlayerView::setProgress(double progress)
{
    // Progress 0 shows the band fully and hides the card, and 1 the reverse; at 0.25 the band is
    // at 0.75 opacity and the card at 0.25, both visible.
    progress_ = progress;
    const bool track = shown_ && shown_->current;
    bandOpacity_->setOpacity(1 - progress_);
    cardOpacity_->setOpacity(progress_);
    // Without a current track both stay hidden whatever the progress, leaving only the black
    // shape.
    band_->setVisible(track && progress_ < 1);
    card_->setVisible(track && progress_ > 0);
    update();
}

void NotchPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void NotchPlayerView::layOut()
{
    const NotchGeometry& geometry = model_.geometry();
    // The band: a square of the band's height on each side of the housing.
    const QRect collapsed = geometry.shape(0);
    band_->setGeometry(collapsed);
    const int artworkSide = geometry.band - 8;
    bandArtwork_->setFixedSize(artworkSide, artworkSide);
    // Example: a band of 26 gives an 18 pixel cover, inset 4 on each side.
    bandArtwork_->move((geometry.band - artworkSide) / 2, (geometry.band - artworkSide) / 2);
    // The mark's square starts past the cover's square and the housing gap: with a band of 26 and
    // a gap of 12 it sits at x 38.
    mark_->setGeometry(geometry.band + geometry.gap, 0, geometry.band, geometry.band);
    // The card: below the housing when there is one, filling the open shape otherwise.
    const QRect expanded = geometry.shape(1);
    const int top = geometry.hasNotch ? geometry.band : 0;
    card_->setGeometry(expanded.x(), top, expanded.width(), NotchGeometry::cardHeight);
    update();
}

const QString& NotchPlayerView::title() const
{
    return titleLabel_->fullText();
}

void NotchPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill follows progress_, the host's animated value, even while the mask already spans the
    // whole card.
    painter.fillRect(model_.geometry().shape(progress_), Qt::black);
}

} // namespace qf
