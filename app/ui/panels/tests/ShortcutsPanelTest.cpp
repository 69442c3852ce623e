/*
 * Checks the shortcut rows and the labels that show them, then the single panel: its size, that
 * its labels fit, and that its position survives repeated shows and a close. shortcutPanels
 * collects top-level windows by title, so counting its results shows that show never builds a
 * second window.
 */
#include "app/ui/panels/ShortcutsPanel.h"
#include "app/ui/panels/ShortcutList.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace qf {
namespace {

std::vector<QWidget*> shortcutPanels()
{
    std::vector<QWidget*> panels;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == "Keyboard Shortcuts") {
            panels.push_back(window);
        }
    }
    return panels;
}

TEST(ShortcutList, ListsTheTenShortcutsInOrderWithTheKeysThisSystemUses)
{
    const std::vector<ShortcutList::Row> expected = {
        {"Space", "Play or pause"},
        {"/  Ctrl+F", "Search"},
        {"Q", "Queue"},
        {"Ctrl+Right  Ctrl+Left", "Next, previous"},
        {"Ctrl+Shift+S  Ctrl+Shift+R", "Shuffle, repeat"},
        {"Return  Alt+Return", "Play, play next"},
        {"Ctrl+1  Ctrl+L  Ctrl+0", "Home, Library, Now Playing"},
        {"Ctrl+[", "Back"},
        {"Ctrl+Shift+M", "Mini Player"},
        {"Ctrl+/", "This list"},
    };
    // Vector equality compares row by row, so both the order and the exact key spelling are
    // checked.
    EXPECT_EQ(ShortcutList::rows(), expected);

    ShortcutList list;
    EXPECT_EQ(list.objectName(), "shortcuts");
    QStringList shown;
    for (const QLabel* label : list.findChildren<QLabel*>()) {
        shown << label->text();
    }
    for (const auto& row : expected) {
        // Each row's keys, two-space separators included, must appear as the text of one label.
        EXPECT_TRUE(shown.contains(row.keys)) << row.keys.toStdString();
        EXPECT_TRUE(shown.contains(row.description)) << row.description.toStdString();
    }
}

TEST(ShortcutsPanel, IsOnePanelThatKeepsItsPlaceAcrossShows)
{
    ShortcutsPanel::show();
    ASSERT_EQ(shortcutPanels().size(), 1u);
    QWidget* panel = shortcutPanels().front();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GE(panel->width(), 360);
    // Ten rows inside the margins: taller than the margins alone, and not clipped.
    EXPECT_GE(panel->height(), panel->sizeHint().height());
    // 10 × 16 + 48 = 208: ten rows at least 16 high, plus 48 for the margins.
    EXPECT_GT(panel->height(), 10 * 16 + 48);
    // Every text on one line and whole: "Home, Library, Now Playing" does not wrap.
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
        // A label at least as wide as its text's advance is neither clipped nor elided. A height
        // within one line plus 4 shows it has not wrapped.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
        EXPECT_LE(label->height(), label->fontMetrics().height() + 4) << label->text().toStdString();
        EXPECT_FALSE(label->wordWrap());
    }

    // After a move, show must leave the position alone rather than centre the window again.
    const QPoint moved = panel->pos() + QPoint(30, 40);
    panel->move(moved);
    ShortcutsPanel::show();
    EXPECT_EQ(shortcutPanels(), std::vector<QWidget*>{panel});
    EXPECT_EQ(panel->pos(), moved);

    // Close only hides the panel; the next show must bring back the same object at the moved
    // position.
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    ShortcutsPanel::show();
    EXPECT_EQ(shortcutPanels(), std::vector<QWidget*>{panel});
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), moved);
}

} // namespace
} // namespace qf
