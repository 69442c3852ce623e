/*
 * Builds the shortcut rows from three fixed keys plus every main-menu entry that has a shortcut,
 * and shows them in one tool window made on first use and only shown again after.
 */
#include "app/shell/ShortcutsPanel.h"

#include "app/shell/MainMenu.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/WindowPlacement.h"

#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QWidget>

namespace qf {
namespace {

constexpr int panelWidth = 360;

QWidget* makePanel()
{
    // No parent: a top-level tool window that is never deleted and lives for the process.
    auto* panel = new QWidget(nullptr, Qt::Tool);
    panel->setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    panel->setFixedWidth(panelWidth);
    Theme::paintWindow(*panel, Theme::raised());
    auto* layout = new QFormLayout(panel);
    for (const auto& [action, keys] : ShortcutsPanel::rows()) {
        auto* name = new QLabel(action, panel);
        auto* key = new QLabel(keys, panel);
        // Plain text, so a title holding "<" or "&" shows as written.
        name->setTextFormat(Qt::PlainText);
        key->setTextFormat(Qt::PlainText);
        layout->addRow(name, key);
    }
    panel->adjustSize();
    WindowPlacement::centre(*panel);
    return panel;
}

} // namespace

std::vector<std::pair<QString, QString>> ShortcutsPanel::rows()
{
    std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Play / Pause"), QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)},
        {QStringLiteral("Search"), QStringLiteral("/")},
        {QStringLiteral("Now Playing"), QStringLiteral("Q")},
    };
    for (const MainMenu::Menu& menu : MainMenu::table()) {
        for (const MainMenu::Entry& entry : menu.entries) {
            // Null entries have nothing to show; "Space" is left out because the Play / Pause row
            // already lists it.
            if (entry && !entry->shortcut.empty() && entry->shortcut != "Space") {
                // The stored shortcut is read in portable form, such as "Ctrl+F", and shown in
                // this platform's native form.
                const QKeySequence keys(QString::fromStdString(entry->shortcut), QKeySequence::PortableText);
                rows.emplace_back(QString::fromStdString(entry->title), keys.toString(QKeySequence::NativeText));
            }
        }
    }
    return rows;
}

void ShortcutsPanel::show()
{
    // A function-local static: the first call builds the panel, later calls only show, raise and
    // activate it.
    static QWidget* const panel = makePanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace qf
