#pragma once

namespace qf {

// Every keyboard shortcut of the app, in Qt's portable key-sequence text ("Ctrl+Shift+S"). The
// menus bind these and the shortcuts panel lists them, so the two can never disagree.
struct KeyShortcuts {
    // Keys the key monitor and the song table take without a menu item.
    static constexpr const char* playPause = "Space";
    static constexpr const char* searchKey = "/";
    static constexpr const char* queue = "Q";
    static constexpr const char* playRow = "Return";
    static constexpr const char* playRowNext = "Alt+Return";

    static constexpr const char* hide = "Ctrl+H";
    static constexpr const char* quit = "Ctrl+Q";
    static constexpr const char* undo = "Ctrl+Z";
    static constexpr const char* cut = "Ctrl+X";
    static constexpr const char* copy = "Ctrl+C";
    static constexpr const char* paste = "Ctrl+V";
    static constexpr const char* selectAll = "Ctrl+A";
    static constexpr const char* home = "Ctrl+1";
    static constexpr const char* library = "Ctrl+L";
    static constexpr const char* search = "Ctrl+F";
    static constexpr const char* nowPlaying = "Ctrl+0";
    static constexpr const char* back = "Ctrl+[";
    static constexpr const char* next = "Ctrl+Right";
    static constexpr const char* previous = "Ctrl+Left";
    static constexpr const char* shuffle = "Ctrl+Shift+S";
    static constexpr const char* repeat = "Ctrl+Shift+R";
    static constexpr const char* shortcuts = "Ctrl+/";
    static constexpr const char* miniPlayer = "Ctrl+Shift+M";
    static constexpr const char* mainWindow = "Ctrl+Alt+0";
    static constexpr const char* minimize = "Ctrl+M";
    static constexpr const char* close = "Ctrl+W";
};

} // namespace qf
