#pragma once

#include "core/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qf {

// The byte offsets of the objects a property-list writer wrote, in the order they are numbered. They
// take four bytes each while every offset fits in four, as in any file under 4 GiB, and eight from
// the first that does not: a large library has over a million objects, and this list is held until
// the end.
class OffsetList {
public:
    explicit OffsetList(std::size_t capacity = 0) : entries(capacity * narrow) {}

    // Where `count` offsets go, each set once, from any thread.
    class Slots {
    public:
        void set(std::size_t index, std::uint64_t offset) const { store(at + index * width, offset, width); }

    private:
        friend class OffsetList;
        Slots(std::uint8_t* at, std::size_t width) : at(at), width(width) {}

        std::uint8_t* at;
        std::size_t width;
    };

    std::size_t size() const { return entries.size() / width; }
    // Empties the list, keeping its memory when it has room for `capacity` offsets.
    void reuse(std::size_t capacity)
    {
        entries.reuse(capacity * narrow);
        width = narrow;
    }
    std::uint64_t operator[](std::size_t index) const
    {
        if (width == narrow) {
            std::uint32_t offset;
            std::memcpy(&offset, entries.data() + index * narrow, narrow);
            return offset;
        }
        std::uint64_t offset;
        std::memcpy(&offset, entries.data() + index * wide, wide);
        return offset;
    }
    void push(std::uint64_t offset)
    {
        makeRoomFor(offset);
        store(entries.grow(width), offset, width);
    }
    // Room for `count` more offsets, none of them above `largest`.
    Slots extend(std::size_t count, std::uint64_t largest)
    {
        makeRoomFor(largest);
        return Slots(entries.grow(count * width), width);
    }

private:
    static constexpr std::size_t narrow = sizeof(std::uint32_t);
    static constexpr std::size_t wide = sizeof(std::uint64_t);

    ByteSink entries;
    std::size_t width = narrow;

    static void store(std::uint8_t* at, std::uint64_t offset, std::size_t width)
    {
        if (width == narrow) {
            const auto small = static_cast<std::uint32_t>(offset);
            std::memcpy(at, &small, narrow);
        } else {
            std::memcpy(at, &offset, wide);
        }
    }

    void makeRoomFor(std::uint64_t offset)
    {
        if (width == narrow && offset > 0xFFFFFFFF) {
            widen();
        }
    }
    void widen();
};

} // namespace qf
