/*
 * Writes a window's placement to QSettings on each move, resize, hide or state change while it is
 * visible, and restores its size and maximized state. saved() prefers the frame and client
 * rectangles under WindowPlacement/<name> and otherwise decodes Qt's older saveGeometry record
 * under WindowFrames/<name>; save() deletes that record, so it is read only until the first save.
 */
#include "app/ui/frame/FrameAutosave.h"

#include "app/ui/frame/WindowPlacement.h"

#include <QDataStream>
#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace qf {
namespace {

const QString groupPrefix = QStringLiteral("WindowPlacement/");
// Where earlier versions kept Qt's own geometry record (QWidget::saveGeometry): read while nothing
// newer is saved.
const QString legacyPrefix = QStringLiteral("WindowFrames/");

// The frame, the window and its maximized state from Qt's record, version 3 (Qt 5.12 on); none
// from anything else.
std::optional<FrameAutosave::Saved> legacyRecord(const QByteArray& record)
{
    QDataStream stream(record);
    // A fixed stream version makes the reads decode the record's bytes the same way whatever Qt
    // version runs.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    qint32 screenWidth = 0;
    QRect client;
    // Read in the record's field order; an empty or short record leaves the stream in an error
    // status, which the check below rejects.
    stream >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen >> screenWidth >> client;
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 3 || !frame.isValid() ||
        !client.isValid()) {
        return std::nullopt;
    }
    // Full screen is folded into maximized, as save() does.
    return FrameAutosave::Saved{frame, client, maximized != 0 || fullScreen != 0};
}

} // namespace

QMargins FrameAutosave::Saved::decorations() const
{
    return WindowPlacement::decorations(frame, client);
}

FrameAutosave::FrameAutosave(QWidget& window, QString name) : QObject(&window), window_(window), key_(std::move(name))
{
    window_.installEventFilter(this);
}

std::optional<FrameAutosave::Saved> FrameAutosave::saved() const
{
    QSettings settings;
    settings.beginGroup(groupPrefix + key_);
    const QRect frame = settings.value(QStringLiteral("frame")).toRect();
    const QRect client = settings.value(QStringLiteral("client")).toRect();
    // A missing or invalid rectangle falls back to the old record, after leaving the group so its
    // key is read from the top level.
    if (!frame.isValid() || !client.isValid()) {
        settings.endGroup();
        return legacyRecord(settings.value(legacyPrefix + key_).toByteArray());
    }
    return Saved{frame, client, settings.value(QStringLiteral("maximized")).toBool()};
}

std::optional<FrameAutosave::Saved> FrameAutosave::restore()
{
    std::optional<Saved> saved = this->saved();
    if (saved) {
        // Only the size is applied here; the returned record lets the caller place the window.
        window_.resize(saved->client.size());
        if (saved->maximized) {
            // Maximized is added to the window's current state rather than replacing it.
            window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
        }
    }
    return saved;
}

void FrameAutosave::save()
{
    QSettings settings;
    // Removed on every save, so saved() stops finding the old record once new values exist.
    settings.remove(legacyPrefix + key_);
    settings.beginGroup(groupPrefix + key_);
    const bool maximized = window_.isMaximized() || window_.isFullScreen();
    // A maximized window keeps the frame it goes back to.
    if (!maximized && !window_.isMinimized()) {
        settings.setValue(QStringLiteral("frame"), window_.frameGeometry());
        settings.setValue(QStringLiteral("client"), window_.geometry());
    }
    settings.setValue(QStringLiteral("maximized"), maximized);
}

bool FrameAutosave::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Ignored until the window is visible, so moves and resizes made while building and restoring
    // it never overwrite the saved placement.
    if (watched == &window_ && window_.isVisible() &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide || type == QEvent::WindowStateChange)) {
        save();
    }
    // Never consumes the event; the window still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace qf
