/*
 * Tests the key monitor both as a pure rule and as an application-wide event filter. The table
 * test passes modifiers, typed text, a text-field flag and a button flag to the static commandsFor
 * and compares the command list it returns. The two widget tests install a monitor on qApp with a
 * callback that records each command. They then send key events to real widgets and check that a
 * single press never both does the widget's own work and runs a monitor command. Each widget test
 * removes the filter before its monitor leaves scope.
 */
#include "app/shell/KeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(KeyMonitor, DecidesWhichKeysItTakes)
{
    using Commands = std::vector<AppCommand>;
    // Q yields two commands in a fixed order: show the main window first, then go to now playing.
    // The expected list is compared as a sequence, so that order is part of the rule.
    const Commands nowPlaying = {AppCommand::showMain, AppCommand::goNowPlaying};
    struct Case {
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool textField;
        Commands expected;
        // Defaults to false, so rows without a fifth value need none; only the last two rows set
        // it.
        bool button = false;
    };
    // Shift alone keeps the plain meaning: Shift+Space still toggles, and Shift with text "Q"
    // still opens now playing. Control, Alt or Meta make the monitor take nothing, and so does an
    // empty text.
    const std::vector<Case> cases = {
        {Qt::NoModifier, " ", false, {AppCommand::togglePlay}},
        {Qt::NoModifier, " ", true, {}},
        {Qt::ControlModifier, " ", false, {}},
        {Qt::AltModifier, " ", false, {}},
        {Qt::MetaModifier, " ", false, {}},
        {Qt::ShiftModifier, " ", false, {AppCommand::togglePlay}},
        {Qt::NoModifier, "/", false, {AppCommand::goSearch}},
        {Qt::ShiftModifier, "/", false, {AppCommand::goSearch}},
        {Qt::NoModifier, "q", false, nowPlaying},
        {Qt::ShiftModifier, "Q", false, nowPlaying},
        {Qt::ControlModifier, "q", false, {}},
        {Qt::NoModifier, "q", true, {}},
        {Qt::NoModifier, "x", false, {}},
        {Qt::NoModifier, "", false, {}},
        // A focused button takes space for itself; the other keys still work there.
        {Qt::NoModifier, " ", false, {}, true},
        {Qt::NoModifier, "/", false, {AppCommand::goSearch}, true},
    };
    for (const auto& c : cases) {
        // The streamed values name the failing row, because inside a loop the failure message
        // would otherwise show only the two vectors.
        EXPECT_EQ(KeyMonitor::commandsFor(c.modifiers, c.text, c.textField, c.button), c.expected)
            << c.text.toStdString() << " modifiers " << c.modifiers.toInt() << " text field " << c.textField;
    }
}

TEST(KeyMonitor, SpaceTypesInATextFieldAndTogglesPlayElsewhereOnce)
{
    std::vector<AppCommand> performed;
    KeyMonitor monitor([&](AppCommand command) { performed.push_back(command); });
    // Installed on the application, the monitor sees each key event before the focused widget
    // does, which is where it chooses between the widget and a command.
    qApp->installEventFilter(&monitor);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* list = new QListWidget;
    layout->addWidget(field);
    layout->addWidget(list);
    window.show();
    // QApplication::focusWidget reports only widgets in the active window, so the focus assertions
    // below need this.
    QApplication::setActiveWindow(&window);

    const auto press = [](QWidget* target) {
        // The event carries the text " " as well as the key code, because the rules key on typed
        // text, as the empty-text row shows.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(target, &event);
    };
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    press(field);
    EXPECT_EQ(field->text(), " ");
    // The space was typed into the field and produced no command: one press does one thing, not
    // both.
    EXPECT_TRUE(performed.empty());

    list->setFocus();
    press(list);
    EXPECT_EQ(performed, std::vector<AppCommand>{AppCommand::togglePlay});
    // Removed so that later tests in the same process are not filtered by this monitor.
    qApp->removeEventFilter(&monitor);
}

TEST(KeyMonitor, ReturnAndSpacePressTheFocusedButtonAndSpacePlaysEverywhereElse)
{
    std::vector<AppCommand> performed;
    KeyMonitor monitor([&](AppCommand command) { performed.push_back(command); });
    qApp->installEventFilter(&monitor);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Shuffle"));
    auto* list = new QListWidget;
    layout->addWidget(button);
    layout->addWidget(list);
    window.show();
    QApplication::setActiveWindow(&window);
    int presses = 0;
    // Counts clicks, so each key below can be checked to press the button exactly once.
    QObject::connect(button, &QPushButton::clicked, [&] { ++presses; });

    // Sends a full press and release, the way a real keystroke arrives, so the button can finish
    // its click on whichever event it acts on.
    const auto click = [](QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    };
    // The focus check right after guards every press count that follows.
    button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), button);
    click(button, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(presses, 1);
    click(button, Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(presses, 2);
    // Space on the focused button clicks it and, as the button row of the table requires, yields
    // no play command.
    click(button, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(presses, 3);
    EXPECT_TRUE(performed.empty());

    list->setFocus();
    // With the list focused, the same space reaches the monitor instead, so play toggles once and
    // the press count stays at three.
    click(list, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(performed, std::vector<AppCommand>{AppCommand::togglePlay});
    EXPECT_EQ(presses, 3);
    qApp->removeEventFilter(&monitor);
}

} // namespace
} // namespace qf
