// The entry of the module that holds the MilkDrop child's window (see MilkdropChildModule).
#include "app/milkdrop/MilkdropChild.h"
#include "app/milkdrop/MilkdropChildModule.h"

#include <filesystem>
#include <optional>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) [[noreturn]] void
qf_milkdrop_child_run(const char* ringPath, const char* presetsPath, const char* libraryPath)
{
    static_assert(std::is_same_v<decltype(&qf_milkdrop_child_run), qf::MilkdropChildModule::Entry>);
    qf::MilkdropChild::run(ringPath, presetsPath,
                           libraryPath != nullptr ? std::optional<std::filesystem::path>(libraryPath) : std::nullopt);
}
