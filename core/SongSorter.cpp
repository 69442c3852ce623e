#include "core/SongSorter.h"

#include "core/Dates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string_view>
#include <unicode/coll.h>

namespace qf {

namespace {

// The title order: the user's locale, case differences only breaking ties (so case variants sit
// together), digit runs compared by value.
std::unique_ptr<icu::Collator> titleCollator()
{
    // The C/POSIX locale maps to a tailoring that puts every capital before every small letter; the
    // root order is the sensible one there.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX") {
        locale = icu::Locale::getRoot();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    collator->setStrength(icu::Collator::TERTIARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collator;
}

std::vector<std::string> titleSortKeys(const std::vector<Track>& tracks)
{
    thread_local std::unique_ptr<icu::Collator> collator = titleCollator();
    std::vector<std::string> keys(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string& title = tracks[i].title();
        if (!collator) {
            keys[i] = title;
            continue;
        }
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(title.data(), int32_t(title.size())));
        std::string& key = keys[i];
        key.resize(std::max<std::size_t>(32, title.size() * 4));
        int32_t length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
        if (static_cast<std::size_t>(length) > key.size()) {
            key.resize(static_cast<std::size_t>(length));
            length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
        }
        key.resize(static_cast<std::size_t>(length));
    }
    return keys;
}

std::int64_t number(const Track& track)
{
    return track.trackNumber().value_or(0);
}

// A missing date, and one that is not a number, count as the distant past so the order stays strict.
double addedAt(const Track& track)
{
    double date = track.dateAdded().value_or(Dates::distantPast);
    return std::isnan(date) ? Dates::distantPast : date;
}

// Texts are stored in NFC, so byte order of UTF-8 is the order of Unicode scalar values.
bool albumBefore(const Track& a, const Track& b)
{
    if (a.album() != b.album()) {
        return a.album() < b.album();
    }
    return number(a) < number(b);
}

template <class Less> std::vector<std::size_t> stableOrder(std::size_t count, Less less)
{
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

std::vector<std::size_t> orderFor(const std::vector<Track>& tracks, SongSort sort)
{
    switch (sort) {
    case SongSort::title: {
        std::vector<std::string> keys = titleSortKeys(tracks);
        return stableOrder(tracks.size(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    }
    case SongSort::artist:
        return stableOrder(tracks.size(), [&](std::size_t a, std::size_t b) {
            const Track& x = tracks[a];
            const Track& y = tracks[b];
            if (x.artist() != y.artist()) {
                return x.artist() < y.artist();
            }
            return albumBefore(x, y);
        });
    case SongSort::album:
        return stableOrder(tracks.size(),
                           [&](std::size_t a, std::size_t b) { return albumBefore(tracks[a], tracks[b]); });
    case SongSort::dateAdded: {
        std::vector<double> dates(tracks.size());
        std::transform(tracks.begin(), tracks.end(), dates.begin(), addedAt);
        return stableOrder(tracks.size(), [&](std::size_t a, std::size_t b) { return dates[a] > dates[b]; });
    }
    }
    return stableOrder(tracks.size(), [](std::size_t, std::size_t) { return false; });
}

} // namespace

std::vector<Track> SongSorter::sorted(std::vector<Track> tracks, SongSort sort)
{
    if (tracks.size() < 2) {
        return tracks;
    }
    std::vector<std::size_t> order = orderFor(tracks, sort);
    std::vector<Track> result;
    result.reserve(tracks.size());
    for (std::size_t index : order) {
        result.push_back(std::move(tracks[index]));
    }
    return result;
}

} // namespace qf
