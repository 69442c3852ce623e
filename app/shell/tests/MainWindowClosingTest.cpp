/*
 * Tests quits, which decides whether closing the main window ends the app. The test expects this
 * only when there is no tray icon and no other visible window; an open popup menu does not count
 * as such a window.
 */
#include "app/shell/MainWindowClosing.h"

#include <QMainWindow>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(MainWindowClosing, QuitsOnlyWithoutATrayIconAndWithoutAnotherOpenWindow)
{
    QMainWindow main;
    main.show();
    main.close();
    EXPECT_TRUE(MainWindowClosing::quits(main, false));
    EXPECT_FALSE(MainWindowClosing::quits(main, true));

    // An open menu is no window a user keeps.
    QMenu menu;
    menu.addAction(QStringLiteral("Play"));
    menu.popup(QPoint(10, 10));
    EXPECT_TRUE(MainWindowClosing::quits(main, false));
    menu.hide();

    QWidget miniPlayer;
    miniPlayer.show();
    EXPECT_FALSE(MainWindowClosing::quits(main, false));
    miniPlayer.hide();
    EXPECT_TRUE(MainWindowClosing::quits(main, false));
}

} // namespace
} // namespace qf
