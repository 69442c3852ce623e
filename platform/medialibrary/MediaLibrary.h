#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// The user's local Music library: the audio files under one music folder, read with TagLib.
// Items carry the same facts a music library database would give, so the caller decides which
// ones are playable (kind, location, protection). A scan cache next to the app's other caches
// spares re-reading files whose path, size and modification time have not changed.
class MediaLibrary {
public:
    enum class MediaKind { unknown = 1, song = 2, audiobook = 5 };
    enum class LocationType { unknown = 0, file = 1 };

    struct Item {
        MediaKind mediaKind = MediaKind::unknown;
        LocationType locationType = LocationType::unknown;
        bool isDRMProtected = false;
        // A "file://" URL, percent-encoded.
        std::optional<std::string> location;
        std::string title;
        std::optional<std::string> artistName;
        std::optional<std::string> albumTitle;
        // Milliseconds.
        std::int64_t totalTime = 0;
        // 0 when the file has none.
        int trackNumber = 0;
        // Seconds since 2001-01-01 UTC: the file's creation time, else its modification time.
        std::optional<double> addedDate;

        bool operator==(const Item&) const = default;
    };

    // Settings key of the music folder; the XDG music folder when unset.
    static constexpr const char* folderSettingKey = "localMusicFolder";

    MediaLibrary(std::filesystem::path folder, std::filesystem::path cacheFile);

    // The library of the configured music folder, with its cache in the XDG cache folder.
    static MediaLibrary fromSettings();

    // Scans the folder; an unreadable or missing folder gives an empty list. Safe to call from
    // any thread, but not from two threads at once on the same cache file.
    std::vector<Item> allMediaItems() const;

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& cacheFile() const { return cacheFile_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path cacheFile_;
};

} // namespace qf
