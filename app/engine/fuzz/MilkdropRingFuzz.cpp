// Any header and frames as a ring file another process left behind, read from any cursor with any
// lag: the reader never returns more than the ring holds, whatever count the file claims.
#include "app/engine/MilkdropRing.h"

#include "core/fuzz/RunFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& ringFile()
{
    static const qf::fuzz::RunFolder folder("quillfern-ring-fuzz");
    static const std::filesystem::path inside = folder.path / "ring";
    return inside;
}

std::uint64_t take64(const std::uint8_t*& data, std::size_t& size)
{
    std::uint64_t value = 0;
    const std::size_t count = std::min(size, sizeof value);
    std::memcpy(&value, data, count);
    data += count;
    size -= count;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t cursor = take64(data, size);
    const std::uint64_t lag = take64(data, size);
    std::string bytes(reinterpret_cast<const char*>(data), std::min(size, qf::MilkdropRing::fileSize));
    bytes.resize(qf::MilkdropRing::fileSize, '\0');
    std::ofstream(ringFile(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const auto ring = qf::MilkdropRing::open(ringFile(), false);
    if (!ring)
        return 0;
    for (int read = 0; read < 2; ++read) {
        if (ring->since(cursor, lag).size() > 2 * qf::MilkdropRing::capacity)
            std::abort();
    }
    return 0;
}
