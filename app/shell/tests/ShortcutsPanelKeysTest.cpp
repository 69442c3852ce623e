#include "app/shell/KeyMonitor.h"
#include "app/shell/MainMenu.h"
#include "app/ui/panels/ShortcutList.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The key a built menu item really answers to, as the shortcuts panel writes keys.
QString boundKey(const QMenuBar& bar, const QString& title)
{
    for (const QMenu* menu : bar.findChildren<QMenu*>()) {
        for (const QAction* action : menu->actions()) {
            if (action->text() == title) {
                return action->shortcut().toString(QKeySequence::NativeText);
            }
        }
    }
    return {};
}

TEST(ShortcutsPanel, ShowsTheKeysTheMenusAndTheKeyMonitorAnswerTo)
{
    const auto bar = MainMenu::build(MainMenu::table(), {});
    const std::vector<ShortcutList::Row> rows = ShortcutList::rows();
    ASSERT_EQ(rows.size(), 10u);
    const auto keysOf = [&](std::size_t row) { return rows[row].keys.split(QStringLiteral("  ")); };

    // Each listed key, at its place in its row, is the key of the menu item that does the same.
    const struct {
        std::size_t row;
        int alternative;
        const char* menuItem;
    } bound[] = {
        {0, 0, "Play / Pause"}, {1, 1, "Search"}, {3, 0, "Next"},        {3, 1, "Previous"},
        {4, 0, "Shuffle"},      {4, 1, "Repeat"}, {6, 0, "Home"},        {6, 1, "Library"},
        {6, 2, "Now Playing"},  {7, 0, "Back"},   {8, 0, "Mini Player"}, {9, 0, "Keyboard Shortcuts"},
    };
    for (const auto& key : bound) {
        const QStringList alternatives = keysOf(key.row);
        ASSERT_GT(alternatives.size(), key.alternative) << key.menuItem;
        EXPECT_EQ(alternatives[key.alternative], boundKey(*bar, QString::fromLatin1(key.menuItem))) << key.menuItem;
    }

    // The single keys without a menu item are the key monitor's.
    EXPECT_EQ(KeyMonitor::commandsFor(Qt::NoModifier, keysOf(1)[0], false),
              std::vector<AppCommand>{AppCommand::goSearch});
    EXPECT_EQ(KeyMonitor::commandsFor(Qt::NoModifier, keysOf(2)[0].toLower(), false),
              (std::vector<AppCommand>{AppCommand::showMain, AppCommand::goNowPlaying}));
}

} // namespace
} // namespace qf
