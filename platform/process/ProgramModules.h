#pragma once

#include <string>
#include <vector>

namespace qf {

// The places a module of this program may be, in the order to try them: beside the running
// program first (a build folder or a moved installation), then where it was installed.
std::vector<std::string> programModuleCandidates(const std::string& fileName, const std::string& installedPath);

} // namespace qf
