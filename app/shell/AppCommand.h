#pragma once

namespace qf {

// Every command of the main menu, the status menu and the key monitor. The first group goes to the
// application delegate, checkForUpdates to the update controller, the last group to whatever window
// or text field has the focus.
enum class AppCommand {
    showAbout,
    connectAppleMusic,
    disconnectAppleMusic,
    toggleLoginItem,
    goHome,
    goLibrary,
    goSearch,
    goNowPlaying,
    goBack,
    togglePlay,
    next,
    previous,
    shuffle,
    cycleRepeat,
    showShortcuts,
    toggleMiniPlayer,
    toggleNotchPlayer,
    showMain,

    checkForUpdates,

    hide,
    terminate,
    undo,
    cut,
    copy,
    paste,
    selectAll,
    minimize,
    close,
};

} // namespace qf
