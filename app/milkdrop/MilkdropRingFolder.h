#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qf {

// Where the player keeps its MilkDrop ring: a folder only this user can enter, so no other user
// can plant, read or replace the file. The XDG runtime folder when it is such a folder, otherwise
// a folder of our own (mode 0700) in the temporary folder.
struct MilkdropRingFolder {
    // `runtimeFolder` is XDG_RUNTIME_DIR (empty when unset); `temporaryFolder` the system's.
    static std::optional<std::filesystem::path> resolve(const std::string& runtimeFolder,
                                                        const std::filesystem::path& temporaryFolder);
    // The ring file of this process: the folder + "quillfern-milkdrop-" + the process id.
    static std::optional<std::filesystem::path> ringPath();
};

} // namespace qf
