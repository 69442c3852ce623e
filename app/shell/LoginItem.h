#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qf {

// Starting at login through an XDG autostart entry.
class LoginItem {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    LoginItem(std::filesystem::path entryFile, std::string executable);

    // ~/.config/autostart/quillfern.desktop, honouring XDG_CONFIG_HOME.
    static std::filesystem::path defaultEntryFile();
    // The running binary.
    static std::string currentExecutable();
    static std::string desktopEntry(std::string_view executable);
    // The Exec value that runs exactly this program, whatever characters its path holds.
    static std::string execValue(std::string_view executable);

    bool isEnabled() const;
    // Both throw Error with the reason when the entry cannot be written or removed.
    void enable() const;
    void disable() const;

private:
    std::filesystem::path entryFile_;
    std::string executable_;
};

} // namespace qf
