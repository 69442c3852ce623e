/*
 * run() builds one line per file through a local lambda that prints the path or the reason it is
 * missing, and that clears complete as soon as any line fails. Each module is both located, as the
 * first existing candidate, and loaded as a run would load it. A file that exists but fails to
 * load therefore still shows as missing, with the loader's error.
 */
#include "app/shell/InstallationCheck.h"

#include "app/milkdrop/MilkdropChildModule.h"
#include "app/milkdrop/MilkdropController.h"
#include "platform/audio/AudioBackendLoader.h"
#include "platform/medialibrary/MediaFileReader.h"
#include "platform/process/ProgramModules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace qf {
namespace {

// The candidate a loader takes when it loads one: the first that exists.
std::string firstExisting(const std::vector<std::string>& candidates)
{
    // Empty when no candidate exists; the line lambda then reports "not found".
    const auto found = std::find_if(candidates.begin(), candidates.end(), programModuleExists);
    return found != candidates.end() ? *found : std::string();
}

} // namespace

InstallationCheck::Report InstallationCheck::run()
{
    Report report{{}, true};
    const auto line = [&report](const std::string& what, const std::string& path, const std::string& error) {
        // A line passes only with a path and no error: a path found with error "x" still prints
        // "missing (x)".
        const bool ok = error.empty() && !path.empty();
        report.text += what + ": " + (ok ? path : "missing (" + (error.empty() ? "not found" : error) + ")") + "\n";
        report.complete = report.complete && ok;
    };

    const std::vector<std::string> audio = AudioBackendLoader::candidates();
    line("audio module", firstExisting(audio), AudioBackendLoader::load(audio).error);

    const std::vector<std::string> tags = MediaFileReader::moduleCandidates();
    // The reader gives no error text, so a fixed reason stands in for it.
    line("tag module", firstExisting(tags), MediaFileReader::canRead() ? "" : "it does not load");

    const std::vector<std::string> milkdrop = MilkdropChildModule::candidates();
    line("MilkDrop window module", firstExisting(milkdrop), MilkdropChildModule::load(milkdrop).error);

    const std::optional<std::filesystem::path> projectM = MilkdropController::libraryURL();
    line("projectM library", projectM ? projectM->string() : std::string(), "");

    const std::filesystem::path font = programDataFolder() / "fonts" / "InstrumentSerif-Regular.ttf";
    // The font counts only if it opens for reading, not merely if it exists.
    const bool fontReadable = std::ifstream(font, std::ios::binary).good();
    line("display font", fontReadable ? font.string() : std::string(),
         fontReadable ? "" : font.string() + " not readable");
    return report;
}

} // namespace qf
