/*
 * Chooses the benchmark inputs from the library. Each pick keeps library or album order and stops
 * at its limit.
 */
#include "app/diagnostics/BenchPicks.h"

#include "app/diagnostics/ArtworkSample.h"

#include <QTextBoundaryFinder>

namespace qf {

std::vector<Track> BenchPicks::streamable(const std::vector<Track>& songs, std::size_t limit)
{
    std::vector<Track> picked;
    for (const Track& song : songs) {
        // Checked before adding, so the result never exceeds limit, and a limit of 0 gives an
        // empty result.
        if (picked.size() == limit) {
            break;
        }
        if (!song.ref().isLocal()) {
            picked.push_back(song);
        }
    }
    return picked;
}

std::vector<std::string> BenchPicks::searchTitles(const std::vector<Track>& songs)
{
    std::vector<std::string> titles;
    // Empty titles are kept here; typedQueries gives them no queries, and the search bench skips
    // them.
    for (std::size_t index = 0; index < songs.size() && index < searchTitleLimit; ++index) {
        titles.emplace_back(songs[index].title());
    }
    return titles;
}

std::vector<std::string> BenchPicks::typedQueries(const std::string& title)
{
    const QString text = QString::fromStdString(title);
    // Grapheme boundaries keep a typed prefix from splitting a user-perceived character, so an e
    // with a combining accent is typed as one keystroke.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    std::vector<std::string> queries;
    while (queries.size() < keystrokesPerTitle) {
        const qsizetype end = characters.toNextBoundary();
        // At the end of the text the next boundary is -1, so a title shorter than six graphemes
        // gives one query per grapheme, and an empty title gives none.
        if (end <= 0) {
            break;
        }
        queries.push_back(text.left(end).toStdString());
    }
    return queries;
}

std::vector<QUrl> BenchPicks::coverUrls(const std::vector<Collection>& albums)
{
    std::vector<QUrl> urls;
    for (const Collection& album : albums) {
        if (urls.size() == coverLimit) {
            break;
        }
        // Albums without a stored URL are skipped and do not count toward the limit.
        if (std::optional<QUrl> url = ArtworkSample::storedUrl(album)) {
            urls.push_back(std::move(*url));
        }
    }
    return urls;
}

ResultValue::Object BenchPicks::phases(const std::map<std::string, double>& phases)
{
    ResultValue::Object object;
    for (const auto& [name, milliseconds] : phases) {
        // The map iterates in key order, so the object's phases are sorted by name.
        object.emplace(name, milliseconds);
    }
    return object;
}

} // namespace qf
