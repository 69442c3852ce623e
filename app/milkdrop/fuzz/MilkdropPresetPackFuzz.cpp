// Any bytes as a downloaded preset pack: unpacking leaves nothing in the presets folder but plain
// preset files directly inside it, whatever names and paths the archive holds.
#include "app/milkdrop/MilkdropPresetPack.h"

#include "core/fuzz/RunFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::filesystem::path& presetsFolder()
{
    static const qf::fuzz::RunFolder folder("quillfern-presets-fuzz");
    static const std::filesystem::path inside = folder.path / "presets";
    return inside;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = presetsFolder();
    qf::MilkdropPresetPack::unpack(qf::SkinArchive::Bytes(data, data + size), folder);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || entry.is_symlink() ||
            !qf::MilkdropPresetPack::isPresetName(entry.path().filename().string()))
            std::abort();
    }
    std::filesystem::remove_all(folder, error);
    // Nothing may have been written beside the presets folder either.
    if (std::distance(std::filesystem::directory_iterator(folder.parent_path()), {}) != 0)
        std::abort();
    return 0;
}
