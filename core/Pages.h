#pragma once

#include <cstddef>
#include <cstdint>

namespace qf {

// Memory taken from the system in whole pages, beside the heap: a large buffer, a block of records
// or a file read in place. Touching a fresh page for the first time costs far more than filling it,
// so pages that are about to be filled are mapped in with one call instead of faulting in one by one;
// a kernel without that call leaves them to fault in as before.
struct Pages {
    static constexpr std::size_t size = 4096;

    static std::size_t roundUp(std::size_t bytes) { return (bytes + size - 1) / size * size; }

    // Fresh zeroed pages, read and write, private to the process. Throws std::bad_alloc.
    static void* map(std::size_t bytes);
    // `bytes` of the open file `fd`, read only, mapped lazily; none when the system refuses.
    static const void* mapFile(int fd, std::size_t bytes);
    static void unmap(const void* data, std::size_t bytes) noexcept;

    // Maps in for writing every page that [data, data + bytes) touches, in one call.
    static void populateForWrite(void* data, std::size_t bytes);
    // Maps in for reading the pages of a mapping that is going to be read whole.
    static void populateForRead(const void* data, std::size_t bytes);
    // Asks for huge pages behind the range; only a hint.
    static void preferHuge(void* data, std::size_t bytes);

    // A buffer of its own pages, sized once and mapped in as it is filled, a quarter MiB at a time:
    // a large output spans thousands of pages. Huge pages would save those calls too, but each
    // buffer would then hold up to 2 MiB more than it was given. Unmapped when destroyed, so nothing
    // else in the process is touched.
    class Buffer {
    public:
        Buffer() = default;
        explicit Buffer(std::size_t bytes);
        Buffer(Buffer&& other) noexcept { swap(other); }
        Buffer& operator=(Buffer&& other) noexcept
        {
            swap(other);
            return *this;
        }
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        ~Buffer();

        std::uint8_t* data() const { return data_; }
        std::size_t capacity() const { return capacity_; }

        // Maps in at least the first `end` bytes; returns how many are mapped in.
        std::size_t populate(std::size_t end);

    private:
        std::uint8_t* data_ = nullptr;
        std::size_t capacity_ = 0;
        std::size_t populated_ = 0;

        void swap(Buffer& other) noexcept;
    };
};

} // namespace qf
