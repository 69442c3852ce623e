#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace qf {

// Whole-file writes that a crash or a concurrent reader never sees half done.
struct AtomicFile {
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Writes a temporary file beside `path`, flushes it to disk and renames it over `path`.
    // The new file is readable by the user only. Throws Error; the previous file then stays as it was.
    static void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
};

} // namespace qf
