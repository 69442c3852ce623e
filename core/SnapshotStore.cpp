#include "core/SnapshotStore.h"

#include "core/AtomicFile.h"
#include "core/BinaryPlist.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qf {
namespace {

struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The whole content of a regular file of at most `limit` bytes; none for anything else. Opening does
// not block, so a pipe or device placed at the path cannot stall the read.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path, std::uintmax_t limit)
{
    const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > limit) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(count);
    }
    return bytes;
}

} // namespace

std::optional<Snapshot> SnapshotStore::read(const std::filesystem::path& file, std::string_view account, double now)
{
    try {
        const auto bytes = readRegularFile(file, maxFileSize);
        if (!bytes) {
            return std::nullopt;
        }
        const KeyedValue tree = BinaryPlist::read(*bytes);
        // The cheap checks come first, so that a stale or foreign library is never decoded.
        if (tree.at("version").asInteger() != Snapshot::currentVersion || tree.at("account").asString() != account) {
            return std::nullopt;
        }
        const double age = now - tree.at("savedAt").asDate();
        if (!(age < Snapshot::maxAge)) {
            return std::nullopt;
        }
        return Snapshot::decode(tree);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SnapshotStore::write(const Snapshot& snapshot, const std::filesystem::path& file)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = BinaryPlist::write(snapshot.encode());
    } catch (const BinaryPlist::Error& error) {
        throw Error(std::string("The snapshot could not be encoded: ") + error.what());
    }
    if (file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            throw Error("The folder \"" + file.parent_path().string() + "\" could not be created: " + error.message() +
                        ".");
        }
    }
    try {
        AtomicFile::write(file, bytes);
    } catch (const AtomicFile::Error& error) {
        throw Error(error.what());
    }
}

} // namespace qf
