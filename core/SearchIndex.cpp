/*
 * Folds the query, splits it into words and keeps items whose folded text holds every word as a
 * substring. Tracks are sorted into three tiers by where the first word falls in the head slice of
 * their search key. Collections are folded on the fly from title and subtitle.
 */
#include "core/SearchIndex.h"

#include "core/TextFolding.h"

namespace qf {

namespace {

// Matches substrings, not whole words: "be" matches both "beat" and "maybe".
bool containsAll(std::string_view text, const std::vector<std::string>& words)
{
    for (const std::string& word : words) {
        if (text.find(word) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string SearchIndex::fold(std::string_view text)
{
    return TextFolding::fold(text);
}

std::vector<std::string> SearchIndex::words(std::string_view query)
{
    std::string folded = fold(query);
    std::vector<std::string> result;
    std::size_t start = 0;
    // Using <= takes the piece after the last space. "a  b" gives "a", skips the empty piece
    // between the spaces, then gives "b".
    while (start <= folded.size()) {
        std::size_t end = folded.find(' ', start);
        if (end == std::string::npos) {
            end = folded.size();
        }
        if (end > start) {
            result.push_back(folded.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

std::vector<Track> SearchIndex::match(std::string_view query, const std::vector<Track>& tracks, std::size_t limit)
{
    std::vector<std::string> queryWords = words(query);
    // An empty or all-space query matches nothing rather than everything.
    if (queryWords.empty() || limit == 0) {
        return {};
    }
    const std::string& lead = queryWords.front();
    // Entries past `limit` in any tier can never reach the result, so each tier stops growing there.
    std::vector<const Track*> tiers[3];
    for (const Track& track : tracks) {
        std::string_view key = track.searchKey();
        if (!containsAll(key, queryWords)) {
            continue;
        }
        std::string_view head = key.substr(0, track.searchHeadBytes());
        std::size_t at = head.find(lead);
        // Tier 2 holds tracks whose key has every word but whose head lacks the first one.
        std::size_t tier = at == 0 ? 0 : at != std::string_view::npos ? 1 : 2;
        if (tiers[tier].size() < limit) {
            tiers[tier].push_back(&track);
        }
        // Once tier 0 is full, no later track can enter the result, since tier 0 is emitted first.
        if (tiers[0].size() >= limit) {
            break;
        }
    }
    std::vector<Track> result;
    result.reserve(limit);
    for (const auto& tier : tiers) {
        for (const Track* track : tier) {
            if (result.size() == limit) {
                return result;
            }
            result.push_back(*track);
        }
    }
    return result;
}

std::vector<Collection> SearchIndex::matchCollections(std::string_view query,
                                                      const std::vector<Collection>& collections, std::size_t limit)
{
    std::vector<std::string> queryWords = words(query);
    std::vector<Collection> result;
    if (queryWords.empty()) {
        return result;
    }
    std::string text;
    for (const Collection& collection : collections) {
        // A limit of 0 returns nothing without folding any collection.
        if (result.size() >= limit) {
            break;
        }
        text.assign(collection.title()).append(" ").append(collection.subtitle());
        if (containsAll(fold(text), queryWords)) {
            result.push_back(collection);
        }
    }
    return result;
}

} // namespace qf
