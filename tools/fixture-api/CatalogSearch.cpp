/*
 * Builds, once per account, a folded name and a folded word string for every song, album, artist,
 * playlist and station, and answers a term by scanning one of those lists. fold normalises the
 * term and the entries alike, so matching is plain substring search on folded text. Each list
 * keeps the account's order, so a position in it is the item's index in the account.
 */
#include "tools/fixture-api/CatalogSearch.h"

#include <algorithm>
#include <cctype>

namespace qf::fixture {

namespace {

// Latin-1 letters from U+00C0 to U+00FF without their accents; '*' marks a letter kept as is.
constexpr std::string_view latinBase = "aaaaaaaceeeeiiii*nooooo*ouuuuy**aaaaaaaceeeeiiii*nooooo*ouuuuy*y";

// ASCII letters and digits go to lower case and each run of other ASCII bytes becomes one space;
// the flag starts true and trailing spaces are popped, so the result never begins or ends with a
// space: "  Hello,  World! " becomes "hello world".
std::string folded(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + 2);
    bool space = true;
    const auto emitSpace = [&] {
        if (!space) {
            result += ' ';
            space = true;
        }
    };
    for (std::size_t position = 0; position < text.size();) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte < 0x80) {
            ++position;
            if (std::isalnum(byte)) {
                result += static_cast<char>(std::tolower(byte));
                space = false;
            } else {
                emitSpace();
            }
            continue;
        }
        // Two-byte sequences of Latin-1 letters lose their accents; other characters stay.
        if ((byte == 0xc3) && position + 1 < text.size()) {
            // The low six bits of the second byte give the code point from 0xc0 up: a second byte
            // of 0x9f gives 0xdf, which becomes "ss".
            const auto codepoint = 0xc0 + (static_cast<unsigned char>(text[position + 1]) & 0x3f);
            const auto base = latinBase[static_cast<std::size_t>(codepoint - 0xc0)];
            if (codepoint == 0xdf) {
                result += "ss";
            } else if (codepoint == 0xc6 || codepoint == 0xe6) {
                result += "ae";
            } else if (base != '*') {
                result += base;
            } else {
                result.append(text.substr(position, 2));
            }
            position += 2;
            space = false;
            continue;
        }
        // Any other lead byte copies its whole sequence unchanged, the length read from the lead
        // byte; substr stops at the end of text for a cut-off sequence. A non-ASCII character
        // counts as part of a word.
        auto length = byte >= 0xf0 ? 4u : byte >= 0xe0 ? 3u : 2u;
        result.append(text.substr(position, length));
        position += length;
        space = false;
    }
    while (!result.empty() && result.back() == ' ') {
        result.pop_back();
    }
    return result;
}

} // namespace

std::string CatalogSearch::fold(std::string_view text)
{
    return folded(text);
}

// Each entry's words start with a space and hold the name followed by the related names, so
// finding " term" in words means term begins a word; a song's words hold its name, artist and
// album.
CatalogSearch::CatalogSearch(const DemoAccount& account)
{
    const auto entry = [](const std::string& name, const std::string& more) {
        return Entry{fold(name), " " + fold(name + " " + more)};
    };
    songs.reserve(account.songs.size());
    for (const auto& song : account.songs) {
        songs.push_back(entry(song.name, account.artists[song.artist].name + " " + account.albums[song.album].name));
    }
    for (const auto& album : account.albums) {
        albums.push_back(entry(album.name, account.artists[album.artist].name));
    }
    for (const auto& artist : account.artists) {
        artists.push_back(entry(artist.name, ""));
    }
    for (const auto& playlist : account.playlists) {
        playlists.push_back(entry(playlist.name, playlist.curator));
    }
    for (const auto& station : account.stations) {
        stations.push_back(entry(station.name, ""));
    }
}

const std::vector<CatalogSearch::Entry>& CatalogSearch::entries(Type type) const
{
    switch (type) {
    case Type::songs:
        return songs;
    case Type::albums:
        return albums;
    case Type::artists:
        return artists;
    case Type::playlists:
        return playlists;
    case Type::stations:
        // Stations leave the switch and share the final return, so every Type has a list.
        break;
    }
    return stations;
}

std::vector<std::uint32_t> CatalogSearch::find(Type type, std::string_view term, std::size_t maxCount) const
{
    const auto query = fold(term);
    std::vector<std::string> wordStarts;
    // The folded query has single spaces and none at either end, so no word is empty; the leading
    // space makes each word match only at a word start: "blue mo" gives " blue" and " mo".
    for (std::size_t start = 0; start < query.size();) {
        const auto end = std::min(query.find(' ', start), query.size());
        wordStarts.push_back(" " + query.substr(start, end - start));
        start = end + 1;
    }
    if (wordStarts.empty() || maxCount == 0) {
        return {};
    }
    std::vector<std::uint32_t> leading;
    std::vector<std::uint32_t> others;
    const auto& list = entries(type);
    // Scanning stops once maxCount items begin with the whole query, as nothing later could come
    // before them; other matches are kept up to maxCount too, then appended after the leading
    // ones, and the result is cut to maxCount.
    for (std::size_t index = 0; index < list.size() && leading.size() < maxCount; ++index) {
        const auto& entry = list[index];
        const bool matches = std::all_of(wordStarts.begin(), wordStarts.end(), [&](const std::string& word) {
            return entry.words.find(word) != std::string::npos;
        });
        if (!matches) {
            continue;
        }
        if (entry.name.starts_with(query)) {
            leading.push_back(static_cast<std::uint32_t>(index));
        } else if (others.size() < maxCount) {
            others.push_back(static_cast<std::uint32_t>(index));
        }
    }
    leading.insert(leading.end(), others.begin(), others.end());
    leading.resize(std::min(leading.size(), maxCount));
    return leading;
}

} // namespace qf::fixture
