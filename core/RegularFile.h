#pragma once

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace qf {

// A file opened for reading only when it is a regular file. Opening never blocks, so a FIFO or a
// device put at the path cannot stall the reader, and the check is made on the open file, so what
// is checked is what is read.
class RegularFile {
public:
    enum class Links { follow, refuse };
    enum class Outcome { opened, missing, symbolicLink, notRegular, unopenable };

    static RegularFile open(const std::filesystem::path& path, Links links);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    ~RegularFile();

    Outcome outcome() const { return outcome_; }
    // The open file's descriptor; -1 unless opened.
    int descriptor() const { return fd_; }
    // What fstat said of the open file.
    const struct stat& info() const { return info_; }
    // Why the file is not read, as the user reads it after "was not read: ", ending with a full
    // stop; empty when it opened or is missing.
    std::string refusal() const;

private:
    RegularFile(int fd, Outcome outcome, int error, const struct stat& info)
        : fd_(fd), outcome_(outcome), error_(error), info_(info)
    {}

    int fd_;
    Outcome outcome_;
    int error_;
    struct stat info_;
};

} // namespace qf
