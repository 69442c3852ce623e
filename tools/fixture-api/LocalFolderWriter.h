#pragma once

#include "tools/fixture-api/account/DemoAccount.h"

#include <stdexcept>
#include <string>

namespace qf::fixture {

// Writes the local audio files of LocalFolderPlan into a folder: generated tones encoded and
// tagged by the ffmpeg tool.
struct LocalFolderWriter {
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Creates the folder when needed and replaces files of the same names; throws Error when
    // ffmpeg is missing or fails, or the folder cannot be written.
    static void write(const DemoAccount& account, const std::string& folder);
};

} // namespace qf::fixture
