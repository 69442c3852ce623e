#pragma once

#include <QString>

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace qf {

// Asks for a new playlist's name in a small dialog, modal to its owner's window only.
struct PlaylistPrompt {
    // Calls `completion` at most once, after "Create", with the name trimmed and only when it is
    // not blank. Shown even when no window has focus: the owner's window, or else the active one,
    // carries it, and without either it stands alone. Returns the dialog, which deletes itself.
    static QDialog* ask(QWidget* owner, const QString& title, const QString& placeholder,
                        std::function<void(std::string)> completion);
};

} // namespace qf
