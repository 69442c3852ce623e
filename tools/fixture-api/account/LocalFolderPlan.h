#pragma once

#include "tools/fixture-api/account/DemoAccount.h"

#include <optional>
#include <string>
#include <vector>

namespace qf::fixture {

// The dozen local audio files that go with a demo account: some tagged exactly like short
// library songs (same title, artist, album and whole-second duration, so the player prefers the
// file), the rest songs of the user's own that the library does not hold.
struct LocalFolderPlan {
    static constexpr std::size_t fileCount = 12;
    static constexpr std::size_t maxMatches = 8;

    struct File {
        // "Artist/Album/NN Title.ext", relative to the folder.
        std::string relativePath;
        // "mp3", "flac", "m4a", "ogg" or "wav".
        std::string format;
        std::string title;
        std::string artist;
        std::string album;
        int trackNumber = 1;
        int seconds = 1;
        double frequency = 440;
        // The library song the file stands for, if any.
        std::optional<std::uint32_t> librarySong;
        bool operator==(const File&) const = default;
    };

    static std::vector<File> plan(const DemoAccount& account);
};

} // namespace qf::fixture
