#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// The folders of an installation, found from where the program runs (read from the kernel, so
// without an application object): its own folder, its private library folder (lib/quillfern
// under the prefix) and its data folder (share/quillfern). A build folder has the same layout.
std::filesystem::path programFolder();
std::filesystem::path privateLibraryFolder();
std::filesystem::path programDataFolder();

// The places a module of this program may be, in the order to try them: beside the running
// program first (a build folder), then its private library folder (an installation, wherever its
// prefix), then where it was built.
std::vector<std::string> programModuleCandidates(const std::string& fileName, const std::string& builtPath);

// A module's table of functions, or why none could be had.
template <typename Table> struct LoadedModule {
    const Table* table = nullptr;
    std::string error;
};

// The table that the `extern "C"` function `entryName` of the module at `path` returns, when it is
// of this build (its `version` is `currentVersion`). The module is never closed: objects it made
// may live until exit.
const void* programModuleEntry(const std::string& path, const char* entryName, int (*versionOf)(const void*),
                               int currentVersion, std::string& error);
bool programModuleExists(const std::string& path);

// Loads the first of `candidates` that is a module of this build with a `Table` (which names its
// `entryName` and `currentVersion`); the error names the first candidate that exists but fails,
// or the first one when none exists.
template <typename Table> LoadedModule<Table> loadProgramModule(const std::vector<std::string>& candidates)
{
    const auto versionOf = [](const void* table) { return static_cast<const Table*>(table)->version; };
    std::optional<LoadedModule<Table>> firstFailure;
    bool failureOfExistingFile = false;
    for (const std::string& path : candidates) {
        std::string error;
        if (const void* table = programModuleEntry(path, Table::entryName, versionOf, Table::currentVersion, error)) {
            return {static_cast<const Table*>(table), {}};
        }
        const bool exists = programModuleExists(path);
        if (!firstFailure || (exists && !failureOfExistingFile)) {
            firstFailure = LoadedModule<Table>{nullptr, std::move(error)};
            failureOfExistingFile = exists;
        }
    }
    return firstFailure ? *firstFailure : LoadedModule<Table>{nullptr, "no place to look for the module"};
}

} // namespace qf
