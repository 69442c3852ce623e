/*
 * Builds the Now Playing page. On the left is a stage whose layers (ambient field, glow, a
 * "Nothing playing" label and the track content) share one grid cell; then comes a hairline, and a
 * fixed-width queue sits on the right. refresh reads playback from the store into a Shown snapshot
 * and calls apply only when the snapshot differs from the last one. apply toggles the layers, sets
 * the titles, the artwork and the controls shown only for local tracks, and starts the one-time
 * bloom. The bloom animation drives the artwork's scale and opacity through applyBloom, fitArtwork
 * sizes the artwork to the space left over, and placeGlow keeps the glow centred on the artwork.
 */
#include "app/ui/nowplaying/NowPlayingView.h"

#include "app/engine/Equalizer.h"
#include "app/milkdrop/MilkdropToggle.h"
#include "app/ui/ambient/AmbientField.h"
#include "app/ui/frame/AppUiStore.h"
#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/ElidedLabel.h"
#include "app/ui/frame/Hairline.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/nowplaying/CubicBezier.h"
#include "app/ui/nowplaying/QueueView.h"
#include "app/ui/nowplaying/SpectrumView.h"
#include "app/ui/nowplaying/StageGlow.h"
#include "app/ui/panels/EqualizerView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace qf {
namespace {

// Set by useMilkdrop and shared by every NowPlayingView; while it is null, the MILKDROP button
// does nothing.
MilkdropToggle* installedMilkdrop = nullptr;

// With control points (0.19, 1) and (0.22, 1), progress climbs steeply at first and then eases
// into 1. This curve is used only when the animation runs for the full bloomMilliseconds.
constexpr CubicBezier bloomCurve{0.19, 1, 0.22, 1};
// The artwork starts at 94% of its side and grows to 100% as the bloom completes.
constexpr qreal bloomStartScale = 0.94;
constexpr int queueWidth = 300;
constexpr int contentMargin = 24;
constexpr int contentSpacing = 24;
// The artwork never shrinks below this; where even this leaves the controls below it no room
// (the equalizer open in the smallest window), it steps aside.
constexpr int smallestArtwork = 64;

// Makes a flat, monospace button in the muted colour, whose style sheet removes the frame and
// background.
QPushButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::Fonts::mono(10, QFont::Normal, 1.2));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 3px 6px; }")
            .arg(Theme::muted().name()));
    return button;
}

// The theme text colour at half opacity, used for the artist line.
QColor artistColour()
{
    QColor colour = Theme::text();
    colour.setAlphaF(0.5);
    return colour;
}

} // namespace

void NowPlayingView::useMilkdrop(MilkdropToggle* milkdrop)
{
    installedMilkdrop = milkdrop;
}

NowPlayingView::NowPlayingView(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), ambient_(nullptr), glow_(nullptr), nothing_(nullptr), queue_(nullptr),
      bloom_(new QVariantAnimation(this))
{
    auto* stage = new QWidget(this);
    // Ignored lets the stage take the space the row gives it, whatever its layers' size hints are.
    stage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The layers share one cell; later widgets lie on top.
    auto* layers = new QGridLayout(stage);
    layers->setContentsMargins(0, 0, 0, 0);
    ambient_ = new AmbientField(stage);
    glow_ = new StageGlow(stage);
    nothing_ = new QLabel(QStringLiteral("Nothing playing"), stage);
    nothing_->setFont(Theme::Fonts::display(40));
    nothing_->setAlignment(Qt::AlignCenter);
    // Not a Tab stop: the keyboard is put here as the page opens.
    nothing_->setFocusPolicy(Qt::ClickFocus);
    content_ = buildContent(stage);
    layers->addWidget(ambient_, 0, 0);
    layers->addWidget(glow_, 0, 0);
    layers->addWidget(nothing_, 0, 0);
    layers->addWidget(content_, 0, 0);

    queue_ = new QueueView(store_, this);
    queue_->setFixedWidth(queueWidth);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(stage, 1);
    row->addWidget(new Hairline(Qt::Vertical, this));
    row->addWidget(queue_);

    bloom_->setStartValue(0.0);
    bloom_->setEndValue(1.0);
    // The animation gives the elapsed fraction linearly. At the full duration it is eased through
    // the curve; at the reduced-motion duration it is used as it is. For example, a linear 0.5
    // gives a scale of 0.94 + 0.06 × 0.5 = 0.97 and an opacity of 0.5.
    connect(bloom_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal elapsed = value.toReal();
        bloomProgress_ = bloom_->duration() == bloomMilliseconds ? bloomCurve(elapsed) : elapsed;
        applyBloom();
    });
    // This call comes last because apply uses the queue, the layers and the bloom animation, all
    // of which are made above.
    refresh();
}

QWidget* NowPlayingView::buildContent(QWidget* stage)
{
    auto* content = new QWidget(stage);
    // Both content and artworkHolder_ are filtered: resizes of the content refit the artwork, and
    // moves or resizes of the holder recentre the glow.
    content->installEventFilter(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(contentMargin, contentMargin, contentMargin, contentMargin);
    column->setSpacing(contentSpacing);
    // Stretches above and below keep the column vertically centred.
    column->addStretch(1);

    artworkHolder_ = new QWidget(content);
    artworkHolder_->installEventFilter(this);
    // The opacity effect on the holder fades the artwork in with the bloom.
    artworkFade_ = new QGraphicsOpacityEffect(artworkHolder_);
    artworkHolder_->setGraphicsEffect(artworkFade_);
    column->addWidget(artworkHolder_, 0, Qt::AlignHCenter);

    titles_ = new QWidget(content);
    titles_->setFocusPolicy(Qt::ClickFocus);
    auto* titleStack = new QVBoxLayout(titles_);
    titleStack->setContentsMargins(0, 0, 0, 0);
    titleStack->setSpacing(4);
    title_ = new ElidedLabel(Theme::Fonts::display(40, -0.4), Theme::text(), titles_);
    artist_ = new ElidedLabel(Theme::Fonts::display(40, -0.4), artistColour(), titles_);
    title_->setAlignment(Qt::AlignCenter);
    artist_->setAlignment(Qt::AlignCenter);
    // The context caption starts empty; apply fills it in and hides it when there is no context.
    context_ = new MonoLabel(QString(), 10, Theme::muted(), titles_);
    context_->setAlignment(Qt::AlignCenter);
    context_->setContentsMargins(0, 6, 0, 0);
    titleStack->addWidget(title_);
    titleStack->addWidget(artist_);
    titleStack->addWidget(context_);
    column->addWidget(titles_);

    // localVisual_ holds the spectrum, the buttons and, later, the equalizer, and is shown only
    // for local tracks.
    localVisual_ = new QWidget(content);
    localColumn_ = new QVBoxLayout(localVisual_);
    localColumn_->setContentsMargins(0, 0, 0, 0);
    localColumn_->setSpacing(24);
    spectrum_ = new SpectrumView(localVisual_);
    localColumn_->addWidget(spectrum_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    eqButton_ = textButton(QStringLiteral("EQ"), localVisual_);
    eqButton_->setObjectName(QStringLiteral("eq"));
    milkdropButton_ = textButton(QStringLiteral("MILKDROP"), localVisual_);
    milkdropButton_->setObjectName(QStringLiteral("milkdrop"));
    milkdropButton_->setToolTip(QStringLiteral("Opens MilkDrop in its own window. Local files only."));
    connect(eqButton_, &QPushButton::clicked, this, &NowPlayingView::toggleEqualizer);
    connect(milkdropButton_, &QPushButton::clicked, this, &NowPlayingView::toggleMilkdrop);
    buttons->addStretch(1);
    buttons->addWidget(eqButton_);
    buttons->addWidget(milkdropButton_);
    buttons->addStretch(1);
    localColumn_->addLayout(buttons);
    column->addWidget(localVisual_);

    ambientNote_ = new MonoLabel(QString(), 10, Theme::muted(), content);
    ambientNote_->setAlignment(Qt::AlignCenter);
    ambientNote_->setAccessibleName(QStringLiteral("Ambient visual, not reactive to the audio"));
    column->addWidget(ambientNote_);

    column->addStretch(1);
    return content;
}

QWidget& NowPlayingView::heading() const
{
    // While no track is shown, the heading is the "Nothing playing" label.
    return shown_ && shown_->current ? *titles_ : *nothing_;
}

void NowPlayingView::refresh()
{
    const auto& playback = store_.state().playback;
    // Shown holds everything apply depends on, including showEQ_, so toggling the equalizer alone
    // makes the snapshot differ.
    Shown next{playback.current, std::nullopt, playback.status, showEQ_};
    if (playback.context)
        next.context = playback.context->title();
    // The queue is refreshed on every call, even when the snapshot is unchanged.
    queue_->refresh();
    if (shown_ == next)
        return;
    shown_ = next;
    apply(next);
}

void NowPlayingView::apply(const Shown& shown)
{
    const bool playing = shown.status == PlaybackStatus::playing;
    const auto& artwork = shown.current ? shown.current->artwork() : std::nullopt;
    ambient_->setTint(AmbientField::tintFor(artwork));
    ambient_->setRunning(playing);
    // When tintFor gives no colour, the glow falls back to accentDeep.
    glow_->setColour(AmbientField::tintFor(artwork).value_or(Theme::accentDeep()));

    nothing_->setVisible(!shown.current);
    content_->setVisible(shown.current.has_value());
    glow_->setVisible(shown.current.has_value());
    // With no track, only the label shows and the rest is skipped. bloomed_ therefore stays false,
    // and the bloom waits for the first track.
    if (!shown.current) {
        spectrum_->setPlaying(false);
        return;
    }
    const Track& track = *shown.current;
    const bool local = track.ref().isLocal();
    // This runs before fitArtwork because it chooses the requested side, which fitArtwork then
    // limits to the space available.
    placeArtwork(shown.current, local);

    const QString title = QString::fromUtf8(track.title());
    const QString artist = QString::fromUtf8(track.artist());
    title_->setFullText(title);
    artist_->setFullText(artist);
    context_->setVisible(shown.context.has_value());
    // The accessible name reads, for example, "Song, Artist, Playing from Mix".
    QString spoken = title + QStringLiteral(", ") + artist;
    if (shown.context) {
        const QString from = QStringLiteral("Playing from ") + QString::fromStdString(*shown.context);
        context_->setCaption(from);
        spoken += QStringLiteral(", ") + from;
    }
    titles_->setAccessibleName(spoken);

    localVisual_->setVisible(local);
    ambientNote_->setVisible(!local);
    spectrum_->setPlaying(local && playing);
    eqButton_->setText(shown.showEQ ? QStringLiteral("HIDE EQ") : QStringLiteral("EQ"));
    // The equalizer is made only the first time it is asked for on a local track; after that it is
    // kept and only shown or hidden.
    if (local && shown.showEQ && !equalizer_) {
        equalizer_ = new EqualizerView(Equalizer::shared(), localVisual_);
        localColumn_->addWidget(equalizer_, 0, Qt::AlignHCenter);
    }
    if (equalizer_)
        equalizer_->setVisible(shown.showEQ);
    // The artwork is refitted after the visibility changes above, because its space depends on
    // which visuals are shown.
    fitArtwork();
    ambientNote_->setCaption(!local && playing ? QStringLiteral("Ambient") : QString());

    // The bloom runs once per view. Its duration follows Reduce Motion as read at that moment.
    if (!bloomed_) {
        bloomed_ = true;
        bloom_->setDuration(DisplayPreferences::reduceMotion() ? reducedBloomMilliseconds : bloomMilliseconds);
        bloom_->start();
    }
    // This is also needed when the bloom has already run, so that new artwork is placed at the
    // current progress.
    applyBloom();
}

void NowPlayingView::placeArtwork(const std::optional<Track>& current, bool local)
{
    // The side is 220 while the equalizer is open for a local track, and 360 otherwise.
    const qreal side = showEQ_ && local ? 220 : 360;
    const auto& artwork = current->artwork();
    // When the side is unchanged, only the artwork is swapped. When the side changes, the view is
    // rebuilt at the new side.
    if (artwork_ && side == artworkSide_) {
        artwork_->setArtwork(artwork);
        return;
    }
    artworkSide_ = side;
    delete artwork_;
    artwork_ = new ArtworkView(artwork, side, true, artworkHolder_);
    // Placed by the bloom and the fitting, at less than its side where the page is small.
    artwork_->setMinimumSize(0, 0);
    artwork_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    artwork_->show();
    fitArtwork();
}

void NowPlayingView::fitArtwork()
{
    // Hidden visuals take no height.
    const auto visualHeight = [](QWidget* visual) { return visual->isHidden() ? 0 : visual->sizeHint().height(); };
    const int visuals = (localVisual_->isHidden() ? 0 : 1) + (ambientNote_->isHidden() ? 0 : 1);
    // Between the artwork, the titles and each shown visual.
    const int gaps = (1 + visuals) * contentSpacing;
    const int others = 2 * contentMargin + gaps + titles_->sizeHint().height() + visualHeight(localVisual_) +
                       visualHeight(ambientNote_);
    // Example: content 800x700 with 120 for the titles and 100 for the local visual gives others =
    // 48 + 48 + 120 + 100 = 316. fitting is then min(752, 384) = 384, and side is min(360, 384) =
    // 360.
    const int fitting = std::min(content_->width() - 2 * contentMargin, content_->height() - others);
    artworkHolder_->setVisible(fitting >= smallestArtwork);
    // The side never drops below 64, even while the holder is hidden for lack of room.
    const int side = std::max(std::min(int(artworkSide_), fitting), smallestArtwork);
    // The holder is resized only when the side or its width has changed.
    if (side != shownSide_ || artworkHolder_->width() != side) {
        shownSide_ = side;
        artworkHolder_->setFixedSize(side, side);
    }
    applyBloom();
}

qreal NowPlayingView::artworkScale() const
{
    // The scale runs from 0.94 at progress 0 to 1 at progress 1.
    return bloomStartScale + (1 - bloomStartScale) * bloomProgress_;
}

qreal NowPlayingView::artworkOpacity() const
{
    // The opacity follows the progress directly.
    return bloomProgress_;
}

void NowPlayingView::applyBloom()
{
    if (artwork_) {
        // The artwork is centred inside the holder. For example, a 360 side at scale 0.94 gives
        // 338.4 with an inset of 10.8, rounded by toRect.
        const qreal side = shownSide_ * artworkScale();
        const qreal inset = (shownSide_ - side) / 2;
        artwork_->setGeometry(QRectF(inset, inset, side, side).toRect());
    }
    artworkFade_->setOpacity(artworkOpacity());
    // A full opacity needs no offscreen pass.
    artworkFade_->setEnabled(artworkOpacity() < 1);
    // The glow is scaled and faded in step with the artwork.
    glow_->setBloom(artworkScale(), artworkOpacity());
    placeGlow();
}

void NowPlayingView::placeGlow()
{
    // isVisibleTo checks the holder and its ancestors up to this view, so either hidden content or
    // a holder hidden for lack of room clears the glow's centre.
    if (!artworkHolder_->isVisibleTo(this)) {
        glow_->setCentre(std::nullopt);
        return;
    }
    // The centre is mapped into the coordinates of the glow's parent, the stage.
    glow_->setCentre(artworkHolder_->mapTo(glow_->parentWidget(), QRectF(artworkHolder_->rect()).center()));
}

void NowPlayingView::toggleEqualizer()
{
    showEQ_ = !showEQ_;
    // refresh builds a snapshot with the new showEQ_, so apply runs and picks the new artwork
    // side.
    refresh();
}

void NowPlayingView::toggleMilkdrop()
{
    // Milkdrop needs the store behind an AppUiStore; with any other UiStore, the click does
    // nothing.
    auto* appStore = dynamic_cast<AppUiStore*>(&store_);
    if (installedMilkdrop && appStore)
        installedMilkdrop->toggle(appStore->store());
}

void NowPlayingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The holder's position on the stage changes with the view's size, so the glow is recentred.
    placeGlow();
}

void NowPlayingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeGlow();
}

bool NowPlayingView::eventFilter(QObject* watched, QEvent* event)
{
    // Moves and resizes of the holder recentre the glow.
    if (watched == artworkHolder_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeGlow();
    // Resizes of the content refit the artwork, but only while a track is shown.
    if (watched == content_ && event->type() == QEvent::Resize && shown_ && shown_->current)
        fitArtwork();
    // Events are always passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

} // namespace qf
