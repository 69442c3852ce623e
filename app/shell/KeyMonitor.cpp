#include "app/shell/KeyMonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qf {

namespace {

// Whether the control keeps the key from the shortcuts, as it is asked before any shortcut runs.
bool claims(const QWidget& control, const QKeyEvent& key)
{
    QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text());
    override.ignore();
    QCoreApplication::sendEvent(const_cast<QWidget*>(&control), &override);
    return override.isAccepted();
}

} // namespace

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
    const bool override = event->type() == QEvent::ShortcutOverride;
    if ((event->type() != QEvent::KeyPress && !override) || !watched->isWidgetType()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && watched != focus) {
        return false;
    }
    if (override) {
        // Space on a focused button presses it: claiming the key keeps the "Play / Pause" menu
        // shortcut from taking it first.
        const bool plainSpace = key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier);
        if (plainSpace && qobject_cast<const QAbstractButton*>(focus) != nullptr && focus->isEnabled()) {
            key->accept();
            return true;
        }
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
    // A control that claims space from shortcuts (a button, a grid's chosen tile) takes it here too.
    const bool spaceClaimed = focus != nullptr && key->key() == Qt::Key_Space && claims(*focus, *key);
    const auto commands = commandsFor(key->modifiers(), key->text(), textField, button != nullptr || spaceClaimed);
    if (commands.empty() || !perform_) {
        return false;
    }
    for (const AppCommand command : commands) {
        perform_(command);
    }
    return true;
}

} // namespace qf
