#pragma once

#include "app/shell/AppCommand.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace qf {

// The application-wide single-key shortcuts: space plays or pauses, "/" opens search, q opens Now
// Playing. Keys typed into a text field, and keys with Control, Alt or Meta, pass through; so does
// space on a focused button, which presses it, as Return or Enter does. Installed on the
// application, it sees key presses that no menu shortcut took, and claims space from the menu's
// shortcut while a button has the focus. Main thread only.
class KeyMonitor : public QObject {
    Q_OBJECT

public:
    explicit KeyMonitor(std::function<void(AppCommand)> perform, QObject* parent = nullptr);

    // The commands a key press runs, in order; empty when it passes through.
    static std::vector<AppCommand> commandsFor(Qt::KeyboardModifiers modifiers, const QString& text,
                                               bool textFieldFocused, bool buttonFocused = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(AppCommand)> perform_;
};

} // namespace qf
