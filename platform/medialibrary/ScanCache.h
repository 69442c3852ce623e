#pragma once

#include "platform/medialibrary/MediaLibrary.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf {

// The remembered result of reading each file of the last scan. A file is read again only when
// its path, size or modification time changed. A cache that cannot be read is treated as empty.
struct ScanCache {
    struct Key {
        std::string path;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;

        bool operator==(const Key&) const = default;
    };

    struct Entry {
        Key key;
        // None for a file that TagLib could not read, so it is not opened again while unchanged.
        std::optional<MediaLibrary::Item> item;

        bool operator==(const Entry&) const = default;
    };

    using Entries = std::unordered_map<std::string, Entry>;

    static Entries read(const std::filesystem::path& file);
    // Best effort: a cache that cannot be written only makes the next scan slower.
    static void write(const std::filesystem::path& file, const Entries& entries);
};

} // namespace qf
