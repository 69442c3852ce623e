/*
 * Chooses which library albums the artwork self-test samples, keeps their usable cover URLs and
 * formats the texts it reports. indices spreads at most maximumAlbums positions evenly over the
 * album list. storedUrls keeps the absolute cover URLs at those positions in order. The outcome
 * helpers turn a download's body or error into short strings, which fetchNote then lists with
 * their counts.
 */
#include "app/diagnostics/ArtworkSample.h"

#include "app/data/ArtworkLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextBoundaryFinder>

namespace qf {

std::vector<std::size_t> ArtworkSample::indices(std::size_t count)
{
    // Integer division sets the stride. For example, 250 albums give step 2, so the picks are 0,
    // 2, …, 198 and the loop stops at 100 entries. 40 albums give step 1 and all 40 are picked. 0
    // albums give none.
    const std::size_t step = count >= maximumAlbums ? count / maximumAlbums : 1;
    std::vector<std::size_t> visited;
    for (std::size_t index = 0; index < count && visited.size() < maximumAlbums; index += step) {
        visited.push_back(index);
    }
    return visited;
}

std::optional<QUrl> ArtworkSample::storedUrl(const Collection& album)
{
    if (!album.artwork()) {
        return std::nullopt;
    }
    std::optional<QUrl> url = ArtworkLoader::url(*album.artwork(), side);
    // A relative URL cannot be fetched on its own, so it is dropped. An album without a URL also
    // gives nullopt.
    if (url && url->isRelative()) {
        return std::nullopt;
    }
    return url;
}

std::vector<QUrl> ArtworkSample::storedUrls(const std::vector<Collection>& albums)
{
    std::vector<QUrl> urls;
    for (const std::size_t index : indices(albums.size())) {
        if (std::optional<QUrl> url = storedUrl(albums[index])) {
            urls.push_back(std::move(*url));
        }
    }
    return urls;
}

bool ArtworkSample::isFetchable(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool ArtworkSample::passes(std::size_t loaded, std::size_t sampled)
{
    // Compares loaded/sampled against 0.9 in integers. For example, 9 of 10 passes (90 ≥ 90) and 8
    // of 10 fails (80 < 90). Zero sampled never passes.
    return sampled > 0 && 10 * loaded >= 9 * sampled;
}

std::string ArtworkSample::checkText(std::size_t loaded, std::size_t sampled)
{
    return "covers from stored library URLs: " + std::to_string(loaded) + " of " + std::to_string(sampled);
}

std::string ArtworkSample::bodyOutcome(const QByteArray& body)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    // The bytes are wrapped in a read-only buffer so QImageReader can look at them. canRead only
    // asks whether the reader recognises an image in the data.
    const bool decodable = QImageReader(&buffer).canRead();
    // The body's emptiness is reported separately from decodability, so an empty answer reads
    // "empty, decodable false".
    return std::string(body.isEmpty() ? "empty" : "data") + ", decodable " + (decodable ? "true" : "false");
}

std::string ArtworkSample::failureOutcome(const QString& error)
{
    return firstCharacters(error, outcomeCharacters).toStdString();
}

QString ArtworkSample::firstCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // Steps over grapheme boundaries, so a character made of several code units is taken whole.
    // The loop ends early when the text runs out or no boundary is left.
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken) {
        const qsizetype next = boundaries.toNextBoundary();
        if (next < 0) {
            break;
        }
        end = next;
    }
    return text.left(end);
}

std::string ArtworkSample::fetchNote(const std::map<std::string, int>& outcomes)
{
    std::string note = "raw fetches: [";
    if (outcomes.empty()) {
        // With no outcomes, the note is "raw fetches: [:]".
        note += ':';
    }
    for (auto outcome = outcomes.begin(); outcome != outcomes.end(); ++outcome) {
        if (outcome != outcomes.begin()) {
            note += ", ";
        }
        // std::map keeps its keys sorted, so outcomes are listed alphabetically with their counts.
        // The keys are quoted but not escaped.
        note += '"' + outcome->first + "\": " + std::to_string(outcome->second);
    }
    return note + ']';
}

std::string ArtworkSample::liveNote(std::size_t loaded, std::size_t albums, const std::vector<QUrl>& sampled)
{
    // Only the first sampled URL's scheme is reported. An empty list or an empty scheme gives
    // "none".
    const QString scheme = sampled.empty() ? QString() : sampled.front().scheme();
    return "covers from live MusicKit items: " + std::to_string(loaded) + " of " + std::to_string(albums) +
           "; sample stored URL scheme: " + (scheme.isEmpty() ? std::string("none") : scheme.toStdString());
}

} // namespace qf
