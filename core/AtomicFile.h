#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace qf {

// Whole-file writes that a crash or a concurrent reader never sees half done.
struct AtomicFile {
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Writes a temporary file beside `path`, flushes it to disk and renames it over `path`.
    // The new file is readable by the user only. Throws Error; the previous file then stays as it was.
    // The temporary file is locked while it is written, so that a cleanup never takes it from a write.
    static void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

    // Puts bytes at an offset of the file being written.
    using Place = std::function<void(std::uint64_t at, std::span<const std::uint8_t> bytes)>;
    // The same for bytes `fill` places in any order as they become ready; it returns the file's size,
    // and what it placed beyond that size is cut off. An exception from `fill` ends the write and
    // leaves the previous file as it was.
    static void write(const std::filesystem::path& path, const std::function<std::uint64_t(const Place&)>& fill);

    // Removes from `folder` the temporary files that writes of files named `prefix`...`suffix` left
    // behind when their process died: those unchanged for `minimumAge` that no write holds. Never throws.
    static void removeAbandoned(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix,
                                std::chrono::seconds minimumAge);
};

} // namespace qf
