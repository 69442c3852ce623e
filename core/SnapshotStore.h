#pragma once

#include "core/Snapshot.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qf {

// Reads and writes snapshot files: binary property lists of Snapshot's keyed encoding.
struct SnapshotStore {
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Files larger than this are not snapshots this system wrote; they are not read into memory.
    static constexpr std::uintmax_t maxFileSize = 512u << 20;

    // The snapshot in `file` if it reads and decodes, has the current version, belongs to `account`
    // and is younger than Snapshot::maxAge at `now`; otherwise none. Never throws.
    static std::optional<Snapshot> read(const std::filesystem::path& file, std::string_view account, double now);

    // Creates the missing folders and replaces `file` atomically. Throws Error; the previous file then stays.
    static void write(const Snapshot& snapshot, const std::filesystem::path& file);
    // The bytes write puts in the file: a binary property list. Throws Error.
    static std::vector<std::uint8_t> encode(const Snapshot& snapshot);
};

} // namespace qf
