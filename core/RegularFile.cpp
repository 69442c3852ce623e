/*
 * Opens a path read-only and non-blocking, optionally refusing a final symbolic link. It then
 * checks the open descriptor with fstat, so only a regular file is kept open. Each result records
 * its outcome, errno and stat info for refusal to word.
 */
#include "core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace qf {

RegularFile RegularFile::open(const std::filesystem::path& path, Links links)
{
    struct stat info {};
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int error = errno;
        // O_NOFOLLOW makes a final link fail with ELOOP. When links are followed, ELOOP means a
        // loop and reads as unopenable.
        const Outcome outcome = error == ENOENT                            ? Outcome::missing
                                : error == ELOOP && links == Links::refuse ? Outcome::symbolicLink
                                                                           : Outcome::unopenable;
        return {-1, outcome, error, info};
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // A failed fstat is reported as not regular too, with no error code kept.
        return {-1, Outcome::notRegular, 0, info};
    }
    return {fd, Outcome::opened, 0, info};
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), outcome_(other.outcome_), error_(other.error_), info_(other.info_)
{}

RegularFile::~RegularFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string RegularFile::refusal() const
{
    switch (outcome_) {
    case Outcome::opened:
    case Outcome::missing:
        return {};
    case Outcome::symbolicLink:
        return "it is a symbolic link.";
    case Outcome::notRegular:
        return "it is not a regular file.";
    case Outcome::unopenable:
        return "it cannot be opened (" + std::string(std::strerror(error_)) + ").";
    }
    return {};
}

} // namespace qf
