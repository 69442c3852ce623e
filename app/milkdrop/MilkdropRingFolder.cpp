/*
 * Finds a folder that only the current user can use for the MilkDrop ring file, and names the file
 * after the process id. resolve prefers the XDG runtime folder and otherwise creates
 * "quillfern-<euid>" in the temporary folder with mode 0700. It accepts either folder only when
 * lstat shows a real directory, owned by the effective user, with no group or other permission
 * bits.
 */
#include "app/milkdrop/MilkdropRingFolder.h"

#include <QDir>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace qf {
namespace {

// A real folder (not a link) of this user's that nobody else may enter.
bool isPrivateFolder(const std::filesystem::path& folder)
{
    struct stat info {};
    // lstat does not follow links, so a symlink fails S_ISDIR; the 077 mask makes a folder with
    // mode 0755 fail.
    return folder.is_absolute() && ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

std::optional<std::filesystem::path> MilkdropRingFolder::resolve(const std::string& runtimeFolder,
                                                                 const std::filesystem::path& temporaryFolder)
{
    if (!runtimeFolder.empty() && isPrivateFolder(runtimeFolder)) {
        return std::filesystem::path(runtimeFolder);
    }
    const std::filesystem::path own = temporaryFolder / ("quillfern-" + std::to_string(::geteuid()));
    ::mkdir(own.c_str(), 0700); // may exist already; checked below either way
    if (!isPrivateFolder(own)) {
        return std::nullopt;
    }
    return own;
}

std::optional<std::filesystem::path> MilkdropRingFolder::ringPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::filesystem::path> folder =
        resolve(runtime != nullptr ? runtime : "", QDir::tempPath().toStdString());
    if (!folder) {
        return std::nullopt;
    }
    // With process id 4242 this gives "<folder>/quillfern-milkdrop-4242".
    return *folder / ("quillfern-milkdrop-" + std::to_string(::getpid()));
}

} // namespace qf
