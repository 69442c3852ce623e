#pragma once

#include "core/BinaryPlistFormat.h"
#include "core/Pages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qf {

// Appends to a byte buffer through a pointer, for the property-list writer. Its capacity is reserved
// once from an estimate and only grows when the estimate falls short. A large buffer lives in pages
// of its own; a small one in a vector, which is handed over whole when the bytes are taken.
class ByteSink {
public:
    explicit ByteSink(std::size_t capacity) { reserve(capacity); }

    std::size_t size() const { return used; }
    const std::uint8_t* data() const { return base; }
    std::uint8_t* data() { return base; }

    // Empties the sink for `wanted` bytes more, keeping the memory it has when that is enough:
    // memory already mapped in costs nothing to fill again.
    void reuse(std::size_t wanted);

    std::uint8_t* grow(std::size_t size)
    {
        if (size > ready - used) {
            makeReady(size);
        }
        std::uint8_t* at = base + used;
        used += size;
        return at;
    }

    void byte(std::uint8_t value) { *grow(1) = value; }

    void bigEndian(std::uint64_t value, int size)
    {
        BinaryPlistFormat::storeBigEndian(grow(static_cast<std::size_t>(size)), value, static_cast<std::size_t>(size));
    }

    // Overwrites bytes already appended.
    void bigEndianAt(std::size_t position, std::uint64_t value, int size)
    {
        BinaryPlistFormat::storeBigEndian(base + position, value, static_cast<std::size_t>(size));
    }

    void raw(const void* data, std::size_t size)
    {
        if (size > 0) {
            std::memcpy(grow(size), data, size);
        }
    }

    std::vector<std::uint8_t> take();

private:
    static constexpr std::size_t large = std::size_t{1} << 20;

    std::vector<std::uint8_t> bytes;
    Pages::Buffer pages;
    std::uint8_t* base = nullptr;
    std::size_t capacity = 0;
    std::size_t ready = 0; // bytes that may be written: a vector's are cleared first
    std::size_t used = 0;

    void reserve(std::size_t wanted);
    void makeReady(std::size_t size);
};

} // namespace qf
