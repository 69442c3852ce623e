#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace qf {

// Keeps a window's frame in the user defaults under a name, like a window's frame autosave name:
// saved whenever the window moves, resizes or hides, restored on request. What is kept is where the
// frame the window manager draws around the window stood, the window inside it, and whether it was
// maximized: a window manager puts a new window's frame where it is asked, so the frame's position
// is what reopens a window exactly where it was.
class FrameAutosave : public QObject {
    Q_OBJECT

public:
    struct Saved {
        // The window with its decorations, and the window alone, in screen coordinates.
        QRect frame;
        QRect client;
        bool maximized = false;

        QMargins decorations() const;
        bool operator==(const Saved&) const = default;
    };

    FrameAutosave(QWidget& window, QString name);

    // Gives the window the saved size and maximized state, before it is first shown; none when
    // nothing is saved. Where to put it is the answer's frame position.
    std::optional<Saved> restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<Saved> saved() const;
    void save();

    QWidget& window_;
    QString key_;
};

} // namespace qf
