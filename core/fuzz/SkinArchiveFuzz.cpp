// Any bytes as a ZIP archive: every entry either reads or fails with the reader's own error.
#include "core/SkinArchive.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        qf::SkinArchive archive(qf::SkinArchive::Bytes(data, data + size));
        for (const auto& entry : archive.entries()) {
            try {
                archive.read(entry);
            } catch (const qf::SkinArchive::Failure&) {
            }
        }
    } catch (const qf::SkinArchive::Failure&) {
    }
    return 0;
}
