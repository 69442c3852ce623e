/*
 * Checks that AppCommands turns navigation and playback commands into store changes and passes
 * window commands to the hooks it was given.
 */
#include "app/shell/AppCommands.h"
#include "app/store/tests/StoreFakes.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace qf {
namespace {

TEST(AppCommands, NavigationAndPlaybackBecomeActionsWindowCommandsGoToHooks)
{
    test::StoreRig rig;
    int shown = 0;
    int notchToggles = 0;
    bool notchOn = false;
    AppCommands::Hooks hooks;
    // Counts how often the main window is shown; the cases expect it to rise only for goSearch and
    // showMain.
    hooks.showMain = [&] { ++shown; };
    hooks.toggleNotchPlayer = [&] {
        ++notchToggles;
        notchOn = !notchOn;
    };
    hooks.isNotchPlayerOn = [&] { return notchOn; };
    AppCommands commands(*rig.store, hooks, LoginItem("/nonexistent/quillfern.desktop", "/usr/bin/quillfern"));

    const std::vector<std::tuple<AppCommand, Route, int>> cases = {
        {AppCommand::goLibrary, Route::Library{LibraryTab::songs}, 0},
        {AppCommand::goNowPlaying, Route::NowPlaying{}, 0},
        {AppCommand::goSearch, Route::Search{}, 1},
        {AppCommand::goHome, Route::Home{}, 1},
        {AppCommand::showMain, Route::Home{}, 2},
    };
    // The counts carry over from case to case: goSearch raises shown to 1, goHome leaves it there,
    // and showMain makes it 2 while routing home.
    for (const auto& [command, route, showCount] : cases) {
        commands.perform(command);
        EXPECT_EQ(rig.store->state().route, route);
        EXPECT_EQ(shown, showCount);
    }

    commands.perform(AppCommand::shuffle);
    EXPECT_TRUE(rig.store->state().playback.shuffle);

    // isChecked reflects the hook's state, so it changes only when the toggle hook runs.
    EXPECT_FALSE(commands.isChecked(AppCommand::toggleNotchPlayer));
    commands.perform(AppCommand::toggleNotchPlayer);
    EXPECT_EQ(notchToggles, 1);
    EXPECT_TRUE(commands.isChecked(AppCommand::toggleNotchPlayer));
    // Hooks the delegate left empty do nothing.
    commands.perform(AppCommand::showShortcuts);
}

} // namespace
} // namespace qf
