/*
 * Replaces a file whole: its bytes go into a locked temporary file in the same folder, which is
 * sized, synced, closed and renamed over the target, and then the folder is synced. On any failure
 * the temporary file is unlinked and Error is thrown, so the target keeps its old contents.
 * removeAbandoned finds temporary files left by dead writers by their name pattern and age. It
 * removes one only if it can take the same exclusive lock, which a live write still holds.
 */
#include "core/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace qf {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int error)
{
    throw AtomicFile::Error("The file \"" + path.string() + "\" could not be written: " + std::strerror(error) + ".");
}

// Writes `bytes` at offset `at`; returns 0 or the errno of the failed write.
int writeAllAt(int fd, std::uint64_t at, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        // pwrite may write fewer bytes than asked, so the loop advances both span and offset until
        // all are written. An EINTR interruption retries.
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        at += static_cast<std::uint64_t>(written);
    }
    return 0;
}

// Makes the rename itself durable; a failure here leaves a complete file either way, so it is ignored.
void syncFolder(const std::filesystem::path& folder)
{
    // Open failures are ignored, since the rename has already succeeded.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void AtomicFile::write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    write(path, [bytes](const Place& place) {
        place(0, bytes);
        return std::uint64_t{bytes.size()};
    });
}

void AtomicFile::write(const std::filesystem::path& path, const std::function<std::uint64_t(const Place&)>& fill)
{
    // The temporary file sits in the target's own folder, "." for a bare name, so that the rename
    // stays within one file system.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // For "lib.plist" this gives ".lib.plist.XXXXXX"; mkostemp replaces the six X's with a unique
    // suffix and creates the file with mode 0600.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(path, errno);
    }
    // Held until the file is closed, also when the process dies.
    ::flock(fd, LOCK_EX);
    int error = 0;
    // Only the first failed placement is kept: later calls do nothing, and the error surfaces
    // after fill returns.
    const Place place = [fd, &error](std::uint64_t at, std::span<const std::uint8_t> bytes) {
        if (error == 0) {
            error = writeAllAt(fd, at, bytes);
        }
    };
    std::uint64_t size = 0;
    try {
        // Any exception from fill closes and unlinks the temporary file, then is rethrown with the
        // target untouched.
        size = fill(place);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    // Each step runs only while no earlier one failed; the truncation cuts off anything placed
    // beyond the size fill returned.
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        error = errno;
    }
    // Syncing before the rename means that a crash afterwards finds either the old file or the
    // complete new one.
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    // close runs whatever happened before, but its error is recorded only when it is the first.
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        fail(path, error);
    }
    syncFolder(folder);
}

void AtomicFile::removeAbandoned(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix,
                                 std::chrono::seconds minimumAge)
{
    // A temporary file is "." + name + "." + six characters.
    const auto isTemporary = [&](const std::string& name) {
        // Seven is the dot before the six unique characters. For prefix "lib" and suffix ".plist",
        // ".lib.plist.a1B2c3" has 18 characters and its middle substr(1, 10) is "lib.plist", which
        // matches.
        constexpr std::size_t unique = 7;
        if (name.size() < 1 + prefix.size() + suffix.size() + unique || name[0] != '.' ||
            name[name.size() - unique] != '.') {
            return false;
        }
        const std::string_view target = std::string_view(name).substr(1, name.size() - 1 - unique);
        return target.starts_with(prefix) && target.ends_with(suffix);
    };
    const auto oldest = std::filesystem::file_time_type::clock::now() - minimumAge;
    std::error_code error;
    // An error opening or advancing the directory ends the scan quietly, keeping the promise never
    // to throw.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        std::error_code ignored;
        if (!isTemporary(entry.path().filename().string()) || !entry.is_regular_file(ignored) ||
            entry.is_symlink(ignored) || entry.last_write_time(ignored) > oldest) {
            continue;
        }
        // O_NOFOLLOW refuses a symlink swapped in after the checks above, and O_NONBLOCK keeps the
        // open from waiting.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // A write still holds the lock; a file whose process died has none.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(entry.path().c_str());
        }
        ::close(fd);
    }
}

} // namespace qf
