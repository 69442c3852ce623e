/*
 * Opens and maps the ring file and moves stereo frames through it. open() gets a descriptor from
 * openDescriptor, maps fileSize bytes shared, writable only for a created ring, and closes the
 * descriptor; the ring owns the mapping and unmaps it when destroyed. push stores frames in the
 * slots the count selects, fences, then publishes the new count with release. since reads the
 * count with acquire, fences, then copies the frames between the reader's cursor and the lagged
 * end.
 */
#include "app/engine/MilkdropRing.h"

#include <atomic>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {
namespace {

// Opens the file as a ring would be: a new one, or an existing one checked before it is trusted.
int openDescriptor(const std::filesystem::path& path, bool create)
{
    // Without `create` the file must already exist; O_NOFOLLOW makes the open fail when the name
    // itself is a link.
    if (!create) {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        // Rejects a file that is not regular, belongs to another user or is shorter than fileSize,
        // so every mapped byte is backed by the file.
        if (descriptor >= 0 &&
            (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
             info.st_size < static_cast<off_t>(MilkdropRing::fileSize))) {
            ::close(descriptor);
            return -1;
        }
        return descriptor;
    }
    // A file or link planted under the name is removed, never written through.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return -1;
    }
    // With the unlink above, O_EXCL means the descriptor names a file this call made, with mode
    // 0600.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Grows the new empty file to fileSize; the added bytes read as zero, which starts the count
    // at 0.
    if (descriptor >= 0 && ::ftruncate(descriptor, static_cast<off_t>(MilkdropRing::fileSize)) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

std::shared_ptr<MilkdropRing> MilkdropRing::open(const std::filesystem::path& path, bool create)
{
    const int descriptor = openDescriptor(path, create);
    if (descriptor < 0) {
        return nullptr;
    }
    // A read-only ring is mapped PROT_READ; writable_ mirrors this so push writes only into a
    // created ring.
    void* mapping = ::mmap(nullptr, fileSize, create ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, descriptor, 0);
    ::close(descriptor); // the mapping stays valid
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    return std::shared_ptr<MilkdropRing>(new MilkdropRing(static_cast<unsigned char*>(mapping), create));
}

MilkdropRing::MilkdropRing(unsigned char* base, bool writable) : base_(base), writable_(writable) {}

MilkdropRing::~MilkdropRing()
{
    ::munmap(base_, fileSize);
}

float* MilkdropRing::frameSlots() const noexcept
{
    return reinterpret_cast<float*>(base_ + headerSize);
}

std::uint64_t MilkdropRing::count() const noexcept
{
    // Acquire pairs with the release in push: frames stored before a count was published are
    // visible once that count is read.
    return std::atomic_ref(*reinterpret_cast<std::uint64_t*>(base_)).load(std::memory_order_acquire);
}

void MilkdropRing::push(const float* left, const float* right, std::int64_t frames) noexcept
{
    if (!writable_ || frames <= 0) {
        return;
    }
    std::atomic_ref counter(*reinterpret_cast<std::uint64_t*>(base_));
    const std::uint64_t written = counter.load(std::memory_order_relaxed);
    float* const slot = frameSlots();
    // The count itself never wraps; only the slot index is taken modulo capacity. With 22049
    // frames written and 3 pushed, slots 22049, 0 and 1 are filled and the count becomes 22052.
    std::size_t index = written % capacity;
    for (std::int64_t i = 0; i < frames; ++i) {
        std::atomic_ref(slot[2 * index]).store(left[i], std::memory_order_relaxed);
        std::atomic_ref(slot[2 * index + 1]).store(right[i], std::memory_order_relaxed);
        index = index + 1 == capacity ? 0 : index + 1;
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    counter.store(written + static_cast<std::uint64_t>(frames), std::memory_order_release);
}

std::vector<float> MilkdropRing::since(std::uint64_t& cursor, std::uint64_t lag) const
{
    const std::uint64_t written = count();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // With 1000 written, lag 100 and cursor 850: end is 900, oldest 0, start 850, so 50 frames
    // (100 floats) come back and the cursor becomes 900. A lag at or above the count gives end 0
    // and no frames.
    const std::uint64_t end = lag < written ? written - lag : 0;
    const std::uint64_t oldest = written > capacity ? written - capacity : 0;
    // Frames more than a ring old have been overwritten, so start is raised to oldest; clamping to
    // end keeps a cursor ahead of end from giving a negative range.
    const std::uint64_t start = std::min(end, std::max(cursor, oldest));
    std::vector<float> frames;
    frames.reserve(2 * (end - start));
    float* const slot = frameSlots();
    for (std::uint64_t frame = start; frame < end; ++frame) {
        // The index comes from the count modulo the ring, so no count can reach outside the file.
        const std::size_t index = frame % capacity;
        frames.push_back(std::atomic_ref(slot[2 * index]).load(std::memory_order_relaxed));
        frames.push_back(std::atomic_ref(slot[2 * index + 1]).load(std::memory_order_relaxed));
    }
    // A cursor already past end stays where it is and is never moved back.
    cursor = std::max(cursor, end);
    return frames;
}

} // namespace qf
