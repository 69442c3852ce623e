#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace qf {

// The file of stereo frames shared with the MilkDrop child process: a 64-bit count of frames
// written, 8 reserved bytes, then a circular buffer of left/right float pairs. One writer (the
// sample tap on the audio thread) and any number of readers, each with its own cursor; they meet
// only through the count: frames are stored, then a barrier, then the count that announces them.
class MilkdropRing {
public:
    static constexpr std::size_t capacity = 22050;
    static constexpr std::size_t headerSize = 16;
    static constexpr std::size_t fileSize = headerSize + capacity * 2 * sizeof(float);

    // With `create`, replaces whatever is at `path` by a new all-zero file that only this user can
    // read and write, mapped writable. Without it, maps an existing ring read-only, after checking
    // that it is a regular file of this user's, at least a full ring long; links are not followed.
    // Nothing when any step fails.
    static std::shared_ptr<MilkdropRing> open(const std::filesystem::path& path, bool create);

    ~MilkdropRing();
    MilkdropRing(const MilkdropRing&) = delete;
    MilkdropRing& operator=(const MilkdropRing&) = delete;

    // The one writer. Audio thread: no allocation, no lock, no system call. A negative frame count
    // writes nothing.
    void push(const float* left, const float* right, std::int64_t frames) noexcept;

    // The frames after `cursor` up to `lag` frames behind the newest, interleaved left, right; a
    // cursor more than a ring behind skips to the oldest frame still held. Advances the cursor.
    std::vector<float> since(std::uint64_t& cursor, std::uint64_t lag) const;

    std::uint64_t count() const noexcept;

private:
    MilkdropRing(unsigned char* base, bool writable);

    float* frameSlots() const noexcept;

    unsigned char* base_;
    bool writable_;
};

} // namespace qf
