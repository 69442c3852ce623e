#pragma once

#include "core/DecodeCrew.h"
#include "core/Snapshot.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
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

    // The same read in two steps, so that a launch can show its first frame before the long lists
    // are decoded: open makes read's checks and decodes everything but the library's songs, albums
    // and artists; readLongLists decodes those.
    class StagedRead {
    public:
        // None where read returns none for a fault it finds before the long lists. Never throws.
        static std::optional<StagedRead> open(const std::filesystem::path& file, std::string_view account, double now);
        StagedRead(StagedRead&&) noexcept;
        StagedRead& operator=(StagedRead&&) noexcept;
        ~StagedRead();

        // The snapshot without the library's songs, albums and artists.
        Snapshot& outline() { return outline_; }
        // Whether the file's library has songs, albums or artists, and how many songs.
        bool hasLongLists() const { return longListCounts_ != std::array<std::size_t, 3>{}; }
        std::size_t songCount() const { return longListCounts_[0]; }
        // The library's songs, albums and artists (no playlists), or none when they do not decode or
        // `crew`, which decodes them when given, is stopped. Reads once: the file is let go
        // afterwards. Never throws.
        std::optional<Library> readLongLists(std::shared_ptr<const DecodeCrew> crew = nullptr);

    private:
        friend struct SnapshotStore;
        struct Opened;
        static std::unique_ptr<Opened> openChecked(const std::filesystem::path& file, std::string_view account,
                                                   double now);
        StagedRead(std::unique_ptr<Opened> opened, Snapshot outline, std::array<std::size_t, 3> longListCounts);

        std::unique_ptr<Opened> opened_;
        Snapshot outline_;
        std::array<std::size_t, 3> longListCounts_;
    };

    // Creates the missing folders and replaces `file` atomically. Throws Error; the previous file then stays.
    static void write(const Snapshot& snapshot, const std::filesystem::path& file);
    // The bytes write puts in the file: a binary property list. Throws Error.
    static std::vector<std::uint8_t> encode(const Snapshot& snapshot);
};

} // namespace qf
