#include "core/SongSorter.h"

#include "core/Dates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string_view>
#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

namespace qf {

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorHandle = std::unique_ptr<UCollator, CollatorCloser>;

// The title order: the user's locale, case differences only breaking ties (so case variants sit
// together), digit runs compared by value.
CollatorHandle titleCollator()
{
    // The C/POSIX locale maps to a tailoring that puts every capital before every small letter; the
    // root order is the sensible one there.
    icu::Locale locale = icu::Locale::getDefault();
    const char* name = std::string_view(locale.getVariant()) == "POSIX" ? "" : locale.getName();
    UErrorCode status = U_ZERO_ERROR;
    CollatorHandle collator(ucol_open(name, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_TERTIARY, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    return U_SUCCESS(status) ? std::move(collator) : nullptr;
}

std::uint64_t bigEndian(const std::uint8_t* bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The first 16 bytes of a title's collation key decide almost every comparison with two integer
// compares; only titles whose key prefixes tie are collated in full.
struct TitleKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool complete = false; // the whole key fits in the prefix
};

TitleKey titleKey(const UCollator* collator, std::string_view title)
{
    UCharIterator iterator;
    uiter_setUTF8(&iterator, title.data(), static_cast<int32_t>(title.size()));
    std::uint32_t state[2] = {0, 0};
    std::uint8_t prefix[16] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucol_nextSortKeyPart(collator, &iterator, state, prefix, sizeof prefix, &status);
    return TitleKey{bigEndian(prefix), bigEndian(prefix + 8), U_SUCCESS(status) && length < 16};
}

std::vector<std::size_t> titleOrder(const std::vector<Track>& tracks)
{
    thread_local CollatorHandle collator = titleCollator();
    std::vector<std::size_t> order(tracks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!collator) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return tracks[a].title() < tracks[b].title(); });
        return order;
    }
    std::vector<TitleKey> keys(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        keys[i] = titleKey(collator.get(), tracks[i].title());
    }
    const UCollator* titles = collator.get();
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const TitleKey& x = keys[a];
        const TitleKey& y = keys[b];
        if (x.high != y.high) {
            return x.high < y.high;
        }
        if (x.low != y.low) {
            return x.low < y.low;
        }
        if (x.complete && y.complete) {
            return false;
        }
        const std::string_view p = tracks[a].title();
        const std::string_view q = tracks[b].title();
        UErrorCode status = U_ZERO_ERROR;
        return ucol_strcollUTF8(titles, p.data(), int32_t(p.size()), q.data(), int32_t(q.size()), &status) == UCOL_LESS;
    });
    return order;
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
    case SongSort::title:
        return titleOrder(tracks);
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
