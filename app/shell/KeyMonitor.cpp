#include "app/shell/KeyMonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qf {

KeyMonitor::KeyMonitor(std::function<void(AppCommand)> perform, QObject* parent)
    : QObject(parent), perform_(std::move(perform))
{}

std::vector<AppCommand> KeyMonitor::commandsFor(Qt::KeyboardModifiers modifiers, const QString& text,
                                                bool textFieldFocused, bool buttonFocused)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return {};
    }
    if (textFieldFocused || text.isEmpty()) {
        return {};
    }
    if (text == QLatin1String(" ")) {
        if (buttonFocused) {
            return {};
        }
        return {AppCommand::togglePlay};
    }
    if (text == QLatin1String("/")) {
        return {AppCommand::goSearch};
    }
    if (text == QLatin1String("q") || text == QLatin1String("Q")) {
        return {AppCommand::showMain, AppCommand::goNowPlaying};
    }
    return {};
}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the filter once per widget it travels through; act only on its first stop.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && watched != focus) {
        return false;
    }
    // Text fields and editors take input methods; that is what marks them as places to type.
    const bool textField = focus != nullptr && focus->testAttribute(Qt::WA_InputMethodEnabled);
    auto* button = qobject_cast<QAbstractButton*>(const_cast<QWidget*>(focus));
    const bool plainKey = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (button != nullptr && plainKey && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Buttons take space themselves but not Return, which presses the focused one everywhere here.
        if (button->isEnabled()) {
            button->click();
        }
        return true;
    }
    const auto commands = commandsFor(key->modifiers(), key->text(), textField, button != nullptr);
    if (commands.empty() || !perform_) {
        return false;
    }
    for (const AppCommand command : commands) {
        perform_(command);
    }
    return true;
}

} // namespace qf
