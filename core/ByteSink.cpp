/*
 * Backs ByteSink's buffer with page memory for requests of at least `large` bytes and a vector
 * otherwise. makeReady grows the buffer to at least double its capacity. A vector is resized in 64
 * KiB steps so that every write lands in bytes it already holds. take copies the bytes out of
 * pages but moves a vector.
 */
#include "core/ByteSink.h"

#include <algorithm>
#include <utility>

namespace qf {

void ByteSink::reuse(std::size_t wanted)
{
    // Move-assigning a fresh sink drops the old memory along with the bytes written.
    if (wanted > capacity) {
        *this = ByteSink(wanted);
        return;
    }
    used = 0;
    if (!pages.data()) {
        bytes.clear();
        ready = 0;
    }
}

std::vector<std::uint8_t> ByteSink::take()
{
    if (pages.data()) {
        return std::vector<std::uint8_t>(base, base + used);
    }
    bytes.resize(used);
    return std::move(bytes);
}

void ByteSink::reserve(std::size_t wanted)
{
    if (wanted >= large) {
        Pages::Buffer memory(wanted);
        if (used > 0) {
            memory.populate(used);
            std::memcpy(memory.data(), base, used);
        }
        pages = std::move(memory);
        bytes = {};
        base = pages.data();
        capacity = pages.capacity();
        ready = pages.populate(used);
        return;
    }
    bytes.reserve(wanted);
    base = bytes.data();
    capacity = bytes.capacity();
    ready = bytes.size();
}

void ByteSink::makeReady(std::size_t size)
{
    // With capacity 4096, used 4000 and size 200, this reserves max(8192, 4200) = 8192.
    if (size > capacity - used) {
        reserve(std::max(capacity * 2, used + size));
    }
    if (pages.data()) {
        ready = pages.populate(used + size);
        return;
    }
    // In steps, so that only about as much as is written gets cleared first.
    constexpr std::size_t step = std::size_t{1} << 16;
    // With capacity 8192, used 0 and size 10, the vector grows to min(8192, 65536) = 8192.
    bytes.resize(std::min(capacity, used + std::max(size, step)));
    base = bytes.data();
    ready = bytes.size();
}

} // namespace qf
