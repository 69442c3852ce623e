/*
 * A LoginItem is bound to one entry file and one executable path. isEnabled() checks that the file
 * exists, enable() writes a desktop entry whose Exec line runs that executable, and disable()
 * deletes the file. The static helpers find the default entry path and the running binary and
 * build the entry text, so a LoginItem can also be made with any other paths. Failures in enable()
 * and disable() come out as Error with a message.
 */
#include "app/shell/LoginItem.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace qf {

LoginItem::LoginItem(std::filesystem::path entryFile, std::string executable)
    : entryFile_(std::move(entryFile)), executable_(std::move(executable))
{}

std::filesystem::path LoginItem::defaultEntryFile()
{
    std::filesystem::path config;
    // XDG_CONFIG_HOME counts only as an absolute path; otherwise HOME/.config is used, and with
    // neither set the result is the relative path autostart/quillfern.desktop.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr) {
        config = std::filesystem::path(home) / ".config";
    }
    return config / "autostart" / "quillfern.desktop";
}

std::string LoginItem::currentExecutable()
{
    std::error_code error;
    // On failure read_symlink gives an empty path, so this returns "", which enable() refuses.
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::string LoginItem::execValue(std::string_view executable)
{
    // Quoted as one argument of the Exec key: inside double quotes, ", `, $ and \ take a backslash.
    std::string quoted = "\"";
    // Two passes: /a b/$x first becomes "/a b/\$x" with its quotes, and the second pass doubles
    // that backslash, writing "/a b/\\$x".
    for (const char c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    // Then written as a string value, where backslashes and control characters are escaped again,
    // and % starts a field code.
    std::string value;
    for (const char c : quoted) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        // Doubled so that a % in the path is not read as a field code such as %f.
        case '%':
            value += "%%";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string LoginItem::desktopEntry(std::string_view executable)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillfern\n"
           "Comment=A quiet player for Apple Music.\n"
           "Exec=" +
           execValue(executable) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool LoginItem::isEnabled() const
{
    std::error_code error;
    // A missing file, a directory or a failed check all count as disabled.
    return std::filesystem::is_regular_file(entryFile_, error);
}

void LoginItem::enable() const
{
    if (executable_.empty()) {
        throw Error("The application's location is unknown.");
    }
    std::error_code error;
    // An existing folder is not an error here.
    std::filesystem::create_directories(entryFile_.parent_path(), error);
    if (error) {
        throw Error(error.message());
    }
    // Written beside the entry and renamed over it, so a session never reads half an entry.
    const auto partial = std::filesystem::path(entryFile_).concat(".partial");
    {
        // trunc replaces whatever an earlier failed write left at the partial path.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << desktopEntry(executable_);
        file.close();
        // Checked after close(), so a failure while flushing also counts.
        if (!file) {
            std::filesystem::remove(partial, error);
            throw Error("The autostart entry could not be written.");
        }
    }
    // The rename replaces an existing entry in one step.
    std::filesystem::rename(partial, entryFile_, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw Error(error.message());
    }
}

void LoginItem::disable() const
{
    std::error_code error;
    // Removing a file that is not there is no error, so disabling twice succeeds.
    std::filesystem::remove(entryFile_, error);
    if (error) {
        throw Error(error.message());
    }
}

} // namespace qf
