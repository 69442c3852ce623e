#include "platform/process/ProgramModules.h"

#include <filesystem>
#include <system_error>

namespace qf {

std::vector<std::string> programModuleCandidates(const std::string& fileName, const std::string& installedPath)
{
    std::vector<std::string> paths;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        paths.push_back((program.parent_path() / fileName).string());
    }
    paths.push_back(installedPath);
    return paths;
}

} // namespace qf
