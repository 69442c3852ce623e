/*
 * Finds and loads the shared module that holds the MilkDrop child window, then hands control to
 * its entry point. load() tries each candidate path in order with dlopen and dlsym and keeps the
 * latest failure as text. run() uses the first entry found and passes it the projectM library
 * path, or null when there is none. It exits with the missing status when nothing loads, or if the
 * entry ever returns.
 */
#include "app/milkdrop/MilkdropChildModule.h"

#include "app/milkdrop/MilkdropChild.h"
#include "app/milkdrop/MilkdropController.h"
#include "platform/process/ProgramModules.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace qf {

void MilkdropChildModule::run(const char* ringPath, const char* presetsPath)
{
    const Result module = load(candidates());
    if (module.entry == nullptr) {
        std::fprintf(stderr, "quillfern: the MilkDrop window cannot be loaded: %s\n", module.error.c_str());
        std::exit(MilkdropChild::missingStatus);
    }
    const std::optional<std::filesystem::path> library = MilkdropController::libraryURL();
    module.entry(ringPath, presetsPath, library ? library->c_str() : nullptr);
    // The entry is declared never to return; this exit still ends the process if it does.
    std::exit(MilkdropChild::missingStatus);
}

MilkdropChildModule::Result MilkdropChildModule::load(const std::vector<std::string>& candidates)
{
    Result result{nullptr, "no place to look for the module"};
    for (const std::string& path : candidates) {
        // Never closed: the child runs from it until the process ends.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* text = dlerror();
            result.error = text != nullptr ? text : path + ": unknown error";
            continue;
        }
        // A library that loads but has no such symbol records its own error, and the search goes
        // on to the next path.
        if (const auto entry = reinterpret_cast<Entry>(dlsym(handle, entryName))) {
            return {entry, {}};
        }
        result.error = path + ": not a MilkDrop module of this program";
    }
    return result;
}

std::vector<std::string> MilkdropChildModule::candidates()
{
    return programModuleCandidates(QF_MILKDROP_CHILD_MODULE_NAME, QF_MILKDROP_CHILD_MODULE_PATH);
}

} // namespace qf
