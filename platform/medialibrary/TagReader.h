#pragma once

#include <cstdint>
#include <string>

namespace qf {

// What the tag module (TagLib) offers. The module is loaded by the first file read, so the program
// starts without TagLib; it stays loaded until the process ends.
struct TagReader {
    // Changes whenever this table changes.
    static constexpr int currentVersion = 1;
    // The name of the module's `extern "C"` function that returns its table.
    static constexpr const char* entryName = "qfTagReader";

    // What a file holds; texts are UTF-8 and empty when the file has none.
    struct Tags {
        std::int64_t milliseconds = 0;
        std::string title;
        std::string artist;
        std::string album;
        unsigned track = 0;
    };

    int version = currentVersion;
    // Reads the file at `path`; false when it cannot be read as audio (no stream with a sample rate).
    bool (*read)(const char* path, Tags& tags) noexcept = nullptr;
};

} // namespace qf
