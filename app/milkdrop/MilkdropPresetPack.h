#pragma once

#include "core/SkinArchive.h"

#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace qf {

// The community preset pack that MilkDrop draws with: fetched once and unpacked flat into the
// presets folder. Packs come from the network, so names are reduced to one plain file name and
// the download, the entry count and the unpacked total are bounded.
struct MilkdropPresetPack {
    static constexpr std::int64_t maximumDownloadBytes = 128LL * 1024 * 1024;
    // Time enough for the largest pack on a slow line (about 220 KB/s).
    static constexpr std::chrono::milliseconds downloadTimeLimit{10 * 60 * 1000};
    static constexpr std::size_t maximumEntries = 50000;
    static constexpr std::int64_t maximumUnpackedBytes = SkinArchive::defaultDecodeBudget;
    static constexpr const char* packPath =
        "/projectM-visualizer/presets-cream-of-the-crop/archive/refs/heads/master.zip";

    // The pack's address: the public code host, or the origin that QUILLFERN_MILKDROP_PRESETS_BASE_URL or
    // the "MilkdropPresetsBaseURL" setting names (for tests and mirrors). Nothing for an override that is
    // not a plain http or https origin.
    static std::optional<QUrl> packURL();

    // Whether the folder holds a preset file (".milk" in any letter case) of its own; a missing
    // or unreadable folder holds none.
    static bool hasPresets(const std::filesystem::path& folder);

    // Whether a file name is a preset's: ends with ".milk" in any letter case.
    static bool isPresetName(const std::string& name);

    // The file name a pack entry is unpacked as, or nothing when the entry is skipped: folders,
    // names without the preset extension, hidden names, and names with control characters.
    static std::optional<std::string> unpackedName(const std::string& entryName);

    // Downloads the pack and unpacks it; nothing on success, otherwise the reason in a few words.
    // The whole download must end within timeLimit, however steadily the bytes come.
    static QCoro::Task<std::optional<std::string>> download(QNetworkAccessManager& network, QUrl url,
                                                            std::filesystem::path folder,
                                                            std::chrono::milliseconds timeLimit = downloadTimeLimit);

    // Unpacks a downloaded pack into the folder, creating it. Each preset is written whole or not at
    // all; the later of two entries with one name wins. Nothing on success, otherwise the reason.
    static std::optional<std::string> unpack(SkinArchive::Bytes pack, const std::filesystem::path& folder);
};

} // namespace qf
