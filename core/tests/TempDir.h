/*
 * Creates a uniquely named folder under the system temporary folder when constructed, and deletes
 * it with everything in it when destroyed.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qf::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qf-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the buffer must
        // be writable and must end in exactly those six characters.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        root = pattern;
    }
    ~TempDir()
    {
        // Errors are swallowed because a destructor must not throw; a failed removal only leaves
        // the folder behind.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }

private:
    std::filesystem::path root;
};

} // namespace qf::test
