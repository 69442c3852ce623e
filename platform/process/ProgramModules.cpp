/*
 * Finds the program's own folder through the /proc/self/exe link and builds the installation's
 * other folders from it with the configured relative paths. Modules are then tried by path: each
 * candidate is opened with dlopen, its entry function is called, and the table it returns is kept
 * only when its version matches. Failures come back as text in error rather than as exceptions.
 */
#include "platform/process/ProgramModules.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace qf {

namespace {

std::string dlopenError()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

} // namespace

std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link gives an empty path, which the folder helpers and the candidate list take
    // as no known program folder.
    return error ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path privateLibraryFolder()
{
    const std::filesystem::path folder = programFolder();
    return folder.empty() ? folder : (folder / QF_PRIVATE_LIBRARY_FROM_PROGRAM).lexically_normal();
}

std::filesystem::path programDataFolder()
{
    const std::filesystem::path folder = programFolder();
    return folder.empty() ? folder : (folder / QF_DATA_FROM_PROGRAM).lexically_normal();
}

std::vector<std::string> programModuleCandidates(const std::string& fileName, const std::string& builtPath)
{
    std::vector<std::string> paths;
    const std::filesystem::path folder = programFolder();
    if (!folder.empty()) {
        paths.push_back((folder / fileName).string());
        paths.push_back((privateLibraryFolder() / fileName).string());
    }
    // The built path is always last, and is the only candidate when the program folder is unknown.
    paths.push_back(builtPath);
    return paths;
}

const void* programModuleEntry(const std::string& path, const char* entryName, int (*versionOf)(const void*),
                               int currentVersion, std::string& error)
{
    // RTLD_NOW resolves every symbol at load, so a module missing one fails here rather than on
    // first use.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = dlopenError();
        return nullptr;
    }
    using Entry = const void* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, entryName));
    if (entry == nullptr) {
        error = dlopenError();
        return nullptr;
    }
    const void* table = entry();
    // A null table is reported the same way as a version mismatch.
    if (table == nullptr || versionOf(table) != currentVersion) {
        error = path + ": the module belongs to another version of the program";
        return nullptr;
    }
    return table;
}

bool programModuleExists(const std::string& path)
{
    std::error_code error;
    // The error_code overload gives false instead of throwing when the path cannot be checked.
    return std::filesystem::exists(path, error);
}

} // namespace qf
