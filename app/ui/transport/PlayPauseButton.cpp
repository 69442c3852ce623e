/*
 * An icon button whose symbol and spoken label follow the playback status. A spinner child,
 * centred over it, is shown only while loading. Pointer entry is re-emitted as a signal.
 */
#include "app/ui/transport/PlayPauseButton.h"

#include "app/ui/transport/LoadingSpinner.h"

namespace qf {

PlayPauseButton::PlayPauseButton(QWidget* parent)
    : IconButton(QStringLiteral("play.fill"), 18, parent), spinner_(new LoadingSpinner(this))
{
    setObjectName(QStringLiteral("play-pause"));
    setAccessibleName(QStringLiteral("Play"));
    setFixedWidth(22);
    spinner_->hide();
}

void PlayPauseButton::setStatus(PlaybackStatus status)
{
    const bool loading = status == PlaybackStatus::loading;
    spinner_->setVisible(loading);
    // While loading, the symbol is cleared so only the spinner shows.
    setSymbol(loading                             ? QString()
              : status == PlaybackStatus::playing ? QStringLiteral("pause.fill")
                                                  : QStringLiteral("play.fill"));
    // Loading counts as playing for the label, so the button reads Pause while a track loads.
    const bool playing = loading || status == PlaybackStatus::playing;
    const QString label = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    if (accessibleName() != label) {
        setAccessibleName(label);
    }
}

void PlayPauseButton::enterEvent(QEnterEvent* event)
{
    IconButton::enterEvent(event);
    emit pointerEntered();
}

void PlayPauseButton::resizeEvent(QResizeEvent* event)
{
    IconButton::resizeEvent(event);
    QRect box(QPoint(), spinner_->sizeHint());
    // Centres the spinner at its 16×16 hint; for example, a 22-wide button puts it at x = 3.
    box.moveCenter(rect().center());
    spinner_->setGeometry(box);
}

} // namespace qf
