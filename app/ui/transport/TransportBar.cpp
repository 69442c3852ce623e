/*
 * Lays out the bottom transport bar: the summary, the previous/play-pause/next cluster, a
 * stretching progress line, the heart and the output picker. It wires their clicks to store
 * actions. refresh reads the store's playback state and pushes only what changed into the
 * children: the track into the summary, the cluster's enabled state and the heart's visibility,
 * and the status into the play button. The heart and the progress line are refreshed on every call
 * instead, since their display also depends on other state.
 */
#include "app/ui/transport/TransportBar.h"

#include "app/ui/frame/IconButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/transport/HeartButton.h"
#include "app/ui/transport/NowPlayingSummary.h"
#include "app/ui/transport/PlayPauseButton.h"
#include "app/ui/transport/ProgressLine.h"
#include "app/ui/transport/RoutePicker.h"

#include <QHBoxLayout>

namespace qf {

namespace {

IconButton* transportButton(const QString& symbol, const QString& label, const QString& identifier, QWidget* parent)
{
    auto* button = new IconButton(symbol, 14, parent);
    button->setObjectName(identifier);
    button->setAccessibleName(label);
    button->setFixedSize(22, 22);
    return button;
}

} // namespace

TransportBar::TransportBar(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), summary_(new NowPlayingSummary(this)), cluster_(new QWidget(this)),
      previous_(transportButton(QStringLiteral("backward.fill"), QStringLiteral("Previous"), QStringLiteral("previous"),
                                cluster_)),
      playPause_(new PlayPauseButton(cluster_)),
      next_(transportButton(QStringLiteral("forward.fill"), QStringLiteral("Next"), QStringLiteral("next"), cluster_)),
      progress_(new ProgressLine(store, this)), heart_(new HeartButton(store, this)),
      routePicker_(new RoutePicker(this))
{
    setFixedHeight(height);
    Theme::paintWindow(*this, Theme::canvas());

    auto* clusterRow = new QHBoxLayout(cluster_);
    clusterRow->setContentsMargins(0, 0, 0, 0);
    clusterRow->setSpacing(24);
    clusterRow->addWidget(previous_);
    clusterRow->addWidget(playPause_);
    clusterRow->addWidget(next_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(24);
    row->addWidget(summary_);
    row->addWidget(cluster_);
    // Stretch 1 gives the progress line all the spare width.
    row->addWidget(progress_, 1);
    row->addWidget(heart_);
    row->addWidget(routePicker_);
    routePicker_->setFixedSize(24, 24);
    heart_->setFixedSize(22, 22);
    // Hidden until refresh finds a current track that is not local.
    heart_->hide();

    connect(summary_, &QAbstractButton::clicked, this, [this] { store_.send(Action::Navigate{Route::NowPlaying{}}); });
    connect(previous_, &QAbstractButton::clicked, this, [this] { store_.send(Action::Previous{}); });
    connect(playPause_, &QAbstractButton::clicked, this, [this] { store_.send(Action::TogglePlayPause{}); });
    connect(next_, &QAbstractButton::clicked, this, [this] { store_.send(Action::Next{}); });
    // The store debounces, cancels earlier staging and stages nothing while a track is current.
    connect(playPause_, &PlayPauseButton::pointerEntered, this, [this] { store_.stageLikely({}, 0, false); });

    // Fills the children from the store's state at construction.
    refresh();
}

void TransportBar::refresh()
{
    const PlaybackState& playback = store_.state().playback;
    // Until a status has been shown, this block runs even when the track is unchanged, so the
    // first call sets up the children when nothing is playing.
    if (playback.current != shownTrack_ || !shownStatus_) {
        shownTrack_ = playback.current;
        summary_->setTrack(playback.current);
        // Previous, play/pause and next are enabled or disabled together with the presence of a
        // current track.
        cluster_->setEnabled(playback.current.has_value());
        heart_->setVisible(playback.current && !playback.current->ref().isLocal());
    }
    if (playback.status != shownStatus_) {
        shownStatus_ = playback.status;
        playPause_->setStatus(playback.status);
    }
    // The loved state can change without the track changing, so a non-local track's heart is
    // refreshed on every call.
    if (playback.current && !playback.current->ref().isLocal()) {
        heart_->refresh(*playback.current);
    }
    // Every call lets the progress line start or stop its ticker and reread its position.
    progress_->refresh();
}

} // namespace qf
