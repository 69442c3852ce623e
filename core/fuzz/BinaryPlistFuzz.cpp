// Any bytes: the property-list reader either refuses them or returns a value whose written form
// reads back to the same written form (compared as bytes, so NaN reals count as equal).
#include "core/BinaryPlist.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> written;
    try {
        written = qf::BinaryPlist::write(qf::BinaryPlist::read(std::span(data, size)));
    } catch (const qf::BinaryPlist::Error&) {
        return 0;
    }
    if (qf::BinaryPlist::write(qf::BinaryPlist::read(written)) != written)
        std::abort();
    return 0;
}
