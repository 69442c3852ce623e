/*
 * Builds the mini player's plain face: the artwork beside a column with the elided title and
 * artist and a row of transport buttons, plus close and an options menu. The buttons send actions
 * to the UiStore. The store's changed signal calls refresh, which compares the current track and
 * playing flag with the last ones shown and redraws only when they differ. The options menu is
 * rebuilt from the SkinLibrary each time it opens. A left press on the background hands the window
 * to a system move.
 */
#include "app/ui/players/MiniPlayerView.h"

#include "app/skin/SkinLibrary.h"
#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/ElidedLabel.h"
#include "app/ui/frame/IconButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/players/NowPlayingLine.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace qf {
namespace {

constexpr int padding = 12;
// 60 + 2 × 12 padding = 84, the height MiniPlayerController gives its panel for this face.
constexpr int artworkSide = 60;
constexpr int symbolSide = 14;

// Gives the button a name for screen readers and an objectName to find it by.
IconButton* button(const QString& symbol, const QString& name, const QString& identifier, QWidget* parent)
{
    auto* button = new IconButton(symbol, symbolSide, parent);
    button->setAccessibleName(name);
    button->setObjectName(identifier);
    return button;
}

} // namespace

MiniPlayerView::MiniPlayerView(UiStore& store, SkinLibrary& skins, QWidget* parent)
    : QWidget(parent), store_(store), skins_(skins), artwork_(new ArtworkView(std::nullopt, artworkSide, false, this)),
      titleLabel_(new ElidedLabel(Theme::Fonts::display(20), Theme::text(), this)),
      artistLabel_(new ElidedLabel(Theme::Fonts::system(11), Theme::muted(), this)),
      playPause_(button(QStringLiteral("play.fill"), QStringLiteral("Play"), QStringLiteral("mini-play-pause"), this)),
      close_(button(QStringLiteral("xmark"), QStringLiteral("Close"), QStringLiteral("mini-close"), this)),
      options_(new QMenu(this))
{
    setAutoFillBackground(true);
    Theme::paintWindow(*this, Theme::canvas());
    artwork_->setFixedSize(artworkSide, artworkSide);

    auto* previous =
        button(QStringLiteral("backward.fill"), QStringLiteral("Previous"), QStringLiteral("mini-previous"), this);
    auto* next = button(QStringLiteral("forward.fill"), QStringLiteral("Next"), QStringLiteral("mini-next"), this);
    // Unlike the other buttons, this one gets no objectName.
    auto* more = new IconButton(QStringLiteral("ellipsis"), symbolSide, this);
    more->setAccessibleName(QStringLiteral("Mini player options"));
    connect(previous, &QAbstractButton::clicked, this, [this] { store_.send(Action::Previous{}); });
    connect(playPause_, &QAbstractButton::clicked, this, [this] { store_.send(Action::TogglePlayPause{}); });
    connect(next, &QAbstractButton::clicked, this, [this] { store_.send(Action::Next{}); });
    // Closing, not hiding: with nothing else left open, the application ends as with its last window.
    connect(close_, &QAbstractButton::clicked, this, [this] { window()->close(); });
    connect(options_, &QMenu::aboutToShow, this, &MiniPlayerView::fillOptions);
    // The menu opens just below the button, aligned with its left edge: (0, height) in the
    // button's own coordinates.
    connect(more, &QAbstractButton::clicked, this,
            [this, more] { options_->popup(more->mapToGlobal(QPoint(0, more->height()))); });

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 4, 0, 0);
    controls->setSpacing(24);
    controls->addWidget(previous);
    controls->addWidget(playPause_);
    controls->addWidget(next);
    // The stretch pushes the options button to the right edge.
    controls->addStretch(1);
    controls->addWidget(more);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(titleLabel_, 1);
    // Aligned to the top, so the close button stays in the corner even beside the larger title
    // font.
    heading->addWidget(close_, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // Stretches above and below centre the text block vertically within the 60-high artwork row.
    text->addStretch(1);
    text->addLayout(heading);
    text->addWidget(artistLabel_);
    text->addLayout(controls);
    text->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(12);
    row->addWidget(artwork_, 0, Qt::AlignVCenter);
    row->addLayout(text, 1);

    connect(&store_, &UiStore::changed, this, &MiniPlayerView::refresh);
    // shown_ starts empty, so this first call always fills every label.
    refresh();
}

void MiniPlayerView::refresh()
{
    const PlaybackState& playback = store_.state().playback;
    Slice slice{playback.current, playback.isPlaying()};
    // Store changes that leave the track and playing state alone stop here, so nothing is redrawn.
    if (slice == shown_) {
        return;
    }
    const std::optional<Track>& track = slice.current;
    artwork_->setArtwork(track ? track->artwork() : std::nullopt);
    titleLabel_->setFullText(track ? QString::fromUtf8(track->title()) : QStringLiteral("Not playing"));
    artistLabel_->setFullText(track ? QString::fromUtf8(track->artist()) : QStringLiteral(" "));
    playPause_->setSymbol(slice.playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    playPause_->setAccessibleName(slice.playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // The accessible summary is recomputed only when the track or playing state changes.
    setAccessibleName(NowPlayingLine::text(playback));
    shown_ = std::move(slice);
}

const QString& MiniPlayerView::title() const
{
    return titleLabel_->fullText();
}

const QString& MiniPlayerView::artist() const
{
    return artistLabel_->fullText();
}

void MiniPlayerView::fillOptions()
{
    // Cleared and rebuilt on each opening, so the item that returns to the plain style appears
    // only while a skin is in use.
    options_->clear();
    options_->addAction(QStringLiteral("Load Winamp Skin…"), this, [this] { skins_.choose(); });
    if (skins_.current()) {
        // Clearing the skin runs the library's change callback. The controller uses it to switch
        // faces, which may happen while this menu is still open.
        options_->addAction(QStringLiteral("Use Zivoduvav Style"), this, [this] { skins_.clear(); });
    }
    options_->addSeparator();
    // The action triggers this view's own signal, which the controller passes on as its own
    // showMainRequested.
    options_->addAction(QStringLiteral("Show Quillfern"), this, &MiniPlayerView::showMainRequested);
}

void MiniPlayerView::mousePressEvent(QMouseEvent* event)
{
    // The panel moves by dragging its background.
    if (event->button() == Qt::LeftButton) {
        // A native window handle is needed for a system move. Without one, the press falls through
        // to the default handling.
        if (QWindow* handle = window()->windowHandle()) {
            handle->startSystemMove();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace qf
