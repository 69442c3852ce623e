#include "app/shell/KeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(KeyMonitor, DecidesWhichKeysItTakes)
{
    using Commands = std::vector<AppCommand>;
    const Commands nowPlaying = {AppCommand::showMain, AppCommand::goNowPlaying};
    struct Case {
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool textField;
        Commands expected;
    };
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyMonitor::commandsFor(c.modifiers, c.text, c.textField), c.expected)
            << c.text.toStdString() << " modifiers " << c.modifiers.toInt() << " text field " << c.textField;
    }
}

TEST(KeyMonitor, SpaceTypesInATextFieldAndTogglesPlayElsewhereOnce)
{
    std::vector<AppCommand> performed;
    KeyMonitor monitor([&](AppCommand command) { performed.push_back(command); });
    qApp->installEventFilter(&monitor);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* list = new QListWidget;
    layout->addWidget(field);
    layout->addWidget(list);
    window.show();
    QApplication::setActiveWindow(&window);

    const auto press = [](QWidget* target) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(target, &event);
    };
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    press(field);
    EXPECT_EQ(field->text(), " ");
    EXPECT_TRUE(performed.empty());

    list->setFocus();
    press(list);
    EXPECT_EQ(performed, std::vector<AppCommand>{AppCommand::togglePlay});
    qApp->removeEventFilter(&monitor);
}

} // namespace
} // namespace qf
