#include "app/shell/WindowClosing.h"

#include <QMainWindow>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(WindowClosing, ClosingQuitsOnlyWithoutATrayIconAndWithoutAnotherOpenWindow)
{
    QMainWindow main;
    main.show();
    // The main window tells of its closing while it is still shown: it does not count itself.
    EXPECT_TRUE(WindowClosing::quits(main, false));
    EXPECT_FALSE(WindowClosing::quits(main, true));
    main.hide();
    EXPECT_TRUE(WindowClosing::quits(main, false));
    EXPECT_FALSE(WindowClosing::quits(main, true));

    // An open menu or a tool tip is no window a user keeps.
    QMenu menu;
    menu.addAction(QStringLiteral("Play"));
    menu.popup(QPoint(10, 10));
    QWidget tip(nullptr, Qt::ToolTip);
    tip.show();
    EXPECT_TRUE(WindowClosing::quits(main, false));
    menu.hide();
    tip.hide();

    QWidget miniPlayer(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    miniPlayer.show();
    EXPECT_FALSE(WindowClosing::quits(main, false));
    // Closing the mini player while the main window waits minimized leaves the main window.
    main.showMinimized();
    EXPECT_FALSE(WindowClosing::quits(miniPlayer, false));
    main.hide();
    EXPECT_TRUE(WindowClosing::quits(miniPlayer, false));
    miniPlayer.hide();
    EXPECT_TRUE(WindowClosing::quits(main, false));
}

TEST(WindowClosing, HideLeavesTheMainWindowMinimizedWithoutATrayIcon)
{
    for (const bool trayIconShown : {true, false}) {
        QMainWindow main;
        QWidget miniPlayer(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        main.show();
        miniPlayer.show();
        WindowClosing::hide(main, trayIconShown);
        EXPECT_FALSE(miniPlayer.isVisible()) << trayIconShown;
        EXPECT_EQ(main.isVisible(), !trayIconShown) << trayIconShown;
        EXPECT_EQ(main.isMinimized(), !trayIconShown) << trayIconShown;
        // Nothing then left to quit over while the minimized window waits.
        EXPECT_EQ(WindowClosing::quits(miniPlayer, false), trayIconShown) << trayIconShown;
    }
}

} // namespace
} // namespace qf
