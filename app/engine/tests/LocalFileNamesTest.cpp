/*
 * Writes four tone files under names that are not valid UTF-8, differ only in one invalid byte, or
 * hold characters a URL reserves. It then checks that a MediaLibrary scan of that folder, run
 * twice against the same cache file, returns one track per name. Each track's local path must sit
 * in the folder and end in exactly the bytes written. Finally each track is loaded into a
 * LocalEngine over a manual output and rendered until it reports elapsed time.
 */
#include "app/data/MusicService.h"
#include "app/engine/LocalEngine.h"
#include "app/engine/tests/EngineFixtures.h"
#include "core/tests/TempDir.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/RenderLoop.h"
#include "platform/audio/tests/ToneFiles.h"
#include "platform/medialibrary/MediaLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace qf {
namespace {

using Tone = testing::ToneFiles::Tone;

// A name is bytes: whatever the disk holds is found by the scan, kept by its cache, and played.
TEST(LocalFileNamesTest, EveryNameTheDiskHoldsIsScannedAndPlays)
{
    testing::ToneFiles files;
    test::TempDir root;
    const std::filesystem::path music = root.path() / "Music";
    std::filesystem::create_directory(music);
    // Not valid UTF-8, two that a lossy decoding would take for one name, and characters a URL reserves.
    const std::set<std::string> names{"01 Intro\xff.wav", "01 Intro\xfe.wav", "Night & Day #1 100%.wav",
                                      "caf\xc3\xa9 ?.wav"};
    for (const std::string& name : names) {
        const std::string made = files.make("tone.wav", Tone{0.5, 440, 44100, 2, {}});
        ASSERT_FALSE(made.empty());
        // std::rename takes the name as raw bytes, so the file on disk carries each name exactly
        // as it appears in the set, with no encoding step in between.
        ASSERT_EQ(std::rename(made.c_str(), (music / name).c_str()), 0) << name;
    }
    const MediaLibrary library(music, root.path() / "cache" / "scan.cbor");

    // The second scan comes from the cache.
    for (int scan = 0; scan < 2; ++scan) {
        const std::vector<Track> tracks = MusicService::localFiles(library.allMediaItems());
        std::set<std::string> found;
        for (const Track& track : tracks) {
            ASSERT_TRUE(track.ref().localUrl());
            const std::optional<std::string> path = track.ref().localUrl()->localPath();
            ASSERT_TRUE(path);
            EXPECT_EQ(std::filesystem::path(*path).parent_path(), music);
            // On POSIX, filename().string() returns the stored bytes unchanged. A lossy decoding
            // would turn the two Intro names into one, and the found set would then be smaller
            // than names.
            found.insert(std::filesystem::path(*path).filename().string());
        }
        EXPECT_EQ(found, names) << "scan " << scan;
    }

    const auto output = std::make_shared<ManualAudioOutput>();
    VisTap tap;
    LocalEngine engine{output, tap};
    // A fresh call to allMediaItems feeds the engine, so playback uses the same paths the scans
    // were checked on.
    for (const Track& track : MusicService::localFiles(library.allMediaItems())) {
        const testing::Outcome outcome = testing::run(engine, EngineCommand::Load{track, {}, true});
        ASSERT_FALSE(outcome.error) << testing::failureText(outcome);
        // Buffers are pulled from the manual output until the engine reports 0.2 seconds elapsed
        // or 60 seconds pass. Reaching that point shows the file was opened through its stored
        // path and decoded.
        EXPECT_TRUE(testing::renderUntil(
            *output, [&] { return engine.report().elapsed >= 0.2; }, std::chrono::seconds(60)))
            << track.ref().localUrl()->relative();
    }
}

} // namespace
} // namespace qf
