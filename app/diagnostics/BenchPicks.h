#pragma once

#include "app/diagnostics/ResultValue.h"
#include "core/Collection.h"
#include "core/Track.h"

#include <QUrl>

#include <map>
#include <string>
#include <vector>

namespace qf {

// What the playback, controls and search benchmarks pick from the library before they measure.
struct BenchPicks {
    static constexpr std::size_t controlsSongLimit = 20;
    static constexpr std::size_t searchTitleLimit = 40;
    static constexpr std::size_t keystrokesPerTitle = 6;
    static constexpr std::size_t coverLimit = 200;

    // The songs the music service can play (not local files), in library order, at most limit.
    static std::vector<Track> streamable(const std::vector<Track>& songs, std::size_t limit);
    // The titles of the first songs, in library order.
    static std::vector<std::string> searchTitles(const std::vector<Track>& songs);
    // The queries typed for a title: its first character, then the first two, and so on up to
    // six user-perceived characters; none for an empty title.
    static std::vector<std::string> typedQueries(const std::string& title);
    // The 300-pixel cover URLs of the albums that have one, in album order, at most 200.
    static std::vector<QUrl> coverUrls(const std::vector<Collection>& albums);
    // The music player's load phases as a result object.
    static ResultValue::Object phases(const std::map<std::string, double>& phases);
};

} // namespace qf
