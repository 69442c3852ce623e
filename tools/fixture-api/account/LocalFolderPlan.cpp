/*
 * Turns a generated DemoAccount into the local audio files. First it copies up to maxMatches
 * library songs shorter than 20 seconds. Then it invents tracks by one made-up artist on a
 * "(Demos)" album until there are fileCount files. Last it builds each file's path. Only the
 * invented part draws random numbers, and it uses its own sub-stream, so it does not shift the
 * rest of the account.
 */
#include "tools/fixture-api/account/LocalFolderPlan.h"

#include "tools/fixture-api/account/DemoNames.h"
#include "tools/fixture-api/account/SeededRandom.h"

#include <array>
#include <cstdio>

namespace qf::fixture {

namespace {

// Formats are cycled by file position. Invented files are offset by 2, so with 3 matches the first
// invented file is at index 3 and takes (3+2) % 5 = 0, which is mp3.
constexpr std::array<const char*, 5> formats{"mp3", "flac", "m4a", "ogg", "wav"};
// The stream id given to SeededRandom::stream for the invented tracks; the index is always 0.
constexpr std::uint64_t localStream = 101;

// Names come from the word lists, but a file name must still never leave its folder.
std::string safeName(const std::string& name)
{
    // Slashes, backslashes and bytes below 0x20 become '_', so "AC/DC" becomes "AC_DC". Bytes from
    // 0x80 up pass through unchanged. An empty name or one starting with '.' gets a leading '_',
    // so ".." becomes "_..".
    std::string safe;
    for (const auto character : name) {
        const auto byte = static_cast<unsigned char>(character);
        safe += (character == '/' || character == '\\' || byte < 0x20) ? '_' : character;
    }
    if (safe.empty() || safe.front() == '.') {
        safe.insert(safe.begin(), '_');
    }
    return safe;
}

std::string path(const LocalFolderPlan::File& file)
{
    // "%02d " pads track 7 to "07 ". A number with more digits is cut by snprintf to fit the
    // 8-byte buffer.
    char number[8];
    std::snprintf(number, sizeof number, "%02d ", file.trackNumber);
    return safeName(file.artist) + "/" + safeName(file.album) + "/" + number + safeName(file.title) + "." + file.format;
}

} // namespace

std::vector<LocalFolderPlan::File> LocalFolderPlan::plan(const DemoAccount& account)
{
    std::vector<File> files;
    for (std::uint32_t index = 0; index < account.librarySongs.size() && files.size() < maxMatches; ++index) {
        const auto& song = account.songs[account.librarySongs[index].song];
        // Only songs under 20,000 ms are matched.
        if (song.durationMillis >= 20'000) {
            continue;
        }
        File file;
        file.format = formats[files.size() % formats.size()];
        file.title = song.name;
        file.artist = account.artists[song.artist].name;
        file.album = account.albums[song.album].name;
        file.trackNumber = song.trackNumber;
        // Integer division truncates, so 12,900 ms becomes 12 s.
        file.seconds = static_cast<int>(song.durationMillis / 1000);
        // Each match gets its own tone: the third match (position 2) gets 220 + 27.5·2 = 275 Hz.
        file.frequency = 220.0 + 27.5 * static_cast<double>(files.size());
        file.librarySong = index;
        files.push_back(file);
    }
    auto random = SeededRandom::stream(account.seed, localStream, 0);
    const auto artist = DemoNames::artist(random);
    const auto album = DemoNames::album(random) + " (Demos)";
    // Tracks are numbered from 1 and fill whatever space the matches leave: 8 matches give 4
    // invented tracks, and none give 12.
    for (int track = 1; files.size() < fileCount; ++track) {
        File file;
        file.format = formats[(files.size() + 2) % formats.size()];
        file.title = DemoNames::song(random);
        file.artist = artist;
        file.album = album;
        file.trackNumber = track;
        // between is inclusive, so the length is 4 to 9 seconds.
        file.seconds = static_cast<int>(random.between(4, 9));
        file.frequency = 330.0 + 33.0 * track;
        files.push_back(file);
    }
    // Paths are built last, once the artist, album, number, title and format are all set.
    for (auto& file : files) {
        file.relativePath = path(file);
    }
    return files;
}

} // namespace qf::fixture
