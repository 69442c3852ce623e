#include "core/PackedTexts.h"

#include "core/RecordArena.h"

#include <limits>
#include <stdexcept>

namespace qf::packedTexts {

char* allocate(std::size_t size, bool& inArena)
{
    inArena = false;
    if (size == 0) {
        return nullptr;
    }
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("The texts of one record are too long.");
    }
    // A text too long for a block takes the heap, like any text outside a long list.
    if (RecordArena* arena = RecordArena::current(); arena && size <= RecordArena::blockSize / 2) {
        inArena = true;
        return static_cast<char*>(arena->allocate(size, 1));
    }
    return new char[size];
}

void release(char* data, bool inArena) noexcept
{
    if (data == nullptr) {
        return;
    }
    if (inArena) {
        RecordArena::release(data);
    } else {
        delete[] data;
    }
}

} // namespace qf::packedTexts
