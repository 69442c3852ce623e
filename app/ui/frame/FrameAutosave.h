#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qf {

// Keeps a window's frame in the user defaults under a name, like a window's frame autosave name:
// saved whenever the window moves, resizes or hides, restored on request.
class FrameAutosave : public QObject {
    Q_OBJECT

public:
    FrameAutosave(QWidget& window, QString name);

    // Applies the saved frame; false when none is saved.
    bool restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QString key_;
};

} // namespace qf
