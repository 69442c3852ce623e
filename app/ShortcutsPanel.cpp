/*
 * Builds a tool window listing each action beside its keys, in the platform's native notation. The
 * rows are three fixed entries followed by every main-menu entry whose shortcut is set and is not
 * Space. The panel is built on the first show() and kept for the rest of the process. Later calls
 * only show, raise and focus it, so its rows never change after that.
 */
#include "app/ShortcutsPanel.h"

#include "app/MainMenu.h"
#include "app/ui/Theme.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace qf {
namespace {

constexpr int panelWidth = 360;

QWidget* makePanel()
{
    auto* panel = new QWidget(nullptr, Qt::Tool);
    panel->setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    panel->setFixedWidth(panelWidth);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Theme::raised());
    palette.setColor(QPalette::WindowText, Theme::text());
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto* layout = new QFormLayout(panel);
    // Each row is one form line with the action on the left and its keys on the right.
    for (const auto& [action, keys] : ShortcutsPanel::rows()) {
        auto* name = new QLabel(action, panel);
        auto* key = new QLabel(keys, panel);
        // Plain text, so a title or key string containing markup characters shows as written.
        name->setTextFormat(Qt::PlainText);
        key->setTextFormat(Qt::PlainText);
        layout->addRow(name, key);
    }
    // Sized before centring, so frameGeometry already has the panel's final height.
    panel->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = panel->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        panel->move(frame.topLeft());
    }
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
            // Space is skipped because the fixed Play / Pause row already names it, and entries
            // that test false are skipped as well.
            if (entry && !entry->shortcut.empty() && entry->shortcut != "Space") {
                // Menu shortcuts are parsed in portable form, such as "Ctrl+F", and shown in
                // native form.
                const QKeySequence keys(QString::fromStdString(entry->shortcut), QKeySequence::PortableText);
                rows.emplace_back(QString::fromStdString(entry->title), keys.toString(QKeySequence::NativeText));
            }
        }
    }
    return rows;
}

void ShortcutsPanel::show()
{
    // A function-local static: made on the first call only and never deleted.
    static QWidget* const panel = makePanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace qf
