#pragma once

#include "platform/medialibrary/MediaLibrary.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// Reads one audio file's tags and length into a library item.
struct MediaFileReader {
    // True for the file name extensions of the audio formats the scan looks at.
    static bool isAudioFile(const std::filesystem::path& file);

    // None when TagLib cannot read the file as audio, or when its module cannot be loaded.
    static std::optional<MediaLibrary::Item> read(const std::filesystem::path& file, std::optional<double> addedDate);
    // False when the tag module cannot be loaded: then no file reads.
    static bool canRead();
    // Where the tag module is looked for, in order.
    static std::vector<std::string> moduleCandidates();
};

} // namespace qf
