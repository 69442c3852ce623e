#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qf::fuzz {

// A private temporary folder for one fuzzer run, removed when the fuzzer ends.
struct RunFolder {
    std::filesystem::path path;

    explicit RunFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~RunFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace qf::fuzz
