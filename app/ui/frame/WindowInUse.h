#pragma once

#include <QObject>

class QWidget;

namespace qf {

// Whether the user is using a widget's window: it holds the keyboard, or it is the window of the
// application last pressed with the mouse (a click, or the start of a drag) while no other window
// of the application has since been pressed or given the keyboard and the application has not
// been left. A panel that never takes the keyboard (the mini player) is in use only this way.
// Menus that pop up change nothing. Main thread only.
class WindowInUse : public QObject {
    Q_OBJECT

public:
    explicit WindowInUse(QWidget& widget);
    ~WindowInUse() override;

    bool isInUse() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPressed(bool pressed);

    QWidget& widget_;
    bool pressed_ = false;
};

} // namespace qf
