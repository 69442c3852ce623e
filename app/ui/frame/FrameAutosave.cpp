#include "app/ui/frame/FrameAutosave.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace qf {

FrameAutosave::FrameAutosave(QWidget& window, QString name)
    : QObject(&window), window_(window), key_(QStringLiteral("WindowFrames/") + name)
{
    window_.installEventFilter(this);
}

bool FrameAutosave::restore()
{
    const QByteArray saved = QSettings().value(key_).toByteArray();
    return !saved.isEmpty() && window_.restoreGeometry(saved);
}

bool FrameAutosave::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &window_ && window_.isVisible() &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide)) {
        QSettings().setValue(key_, window_.saveGeometry());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qf
