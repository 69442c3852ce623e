#pragma once

#include "core/ArtworkRef.h"
#include "core/ItemRef.h"
#include "core/KeyedValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qf {

// One playable song or local file. Texts are kept in NFC; the search key is derived from title,
// artist and album and refreshed whenever one of them is set, so it never goes stale.
class Track {
public:
    Track(ItemRef ref, std::string_view title, std::string_view artist, std::string_view album, double duration,
          std::optional<ArtworkRef> artwork = std::nullopt, std::optional<std::int64_t> trackNumber = std::nullopt,
          std::optional<double> dateAdded = std::nullopt);

    const ItemRef& ref() const { return ref_; }
    const ItemRef& id() const { return ref_; }
    const std::string& title() const { return title_; }
    const std::string& artist() const { return artist_; }
    const std::string& album() const { return album_; }
    double duration() const { return duration_; }
    const std::optional<ArtworkRef>& artwork() const { return artwork_; }
    const std::optional<std::int64_t>& trackNumber() const { return trackNumber_; }
    const std::optional<double>& dateAdded() const { return dateAdded_; } // seconds since 2001
    // Fold of title + " " + artist + " " + album.
    const std::string& searchKey() const { return searchKey_; }
    // Byte length of the key's first n characters, n being the title's character count: the part
    // of the key that ranks a search match.
    std::size_t searchHeadBytes() const { return searchHeadBytes_; }

    void setTitle(std::string_view title);
    void setArtist(std::string_view artist);
    void setAlbum(std::string_view album);
    void setDuration(double duration) { duration_ = duration; }
    void setArtwork(std::optional<ArtworkRef> artwork) { artwork_ = std::move(artwork); }
    void setTrackNumber(std::optional<std::int64_t> trackNumber) { trackNumber_ = trackNumber; }
    void setDateAdded(std::optional<double> dateAdded) { dateAdded_ = dateAdded; }

    // {"ref", "title", "artist", "album", "duration", "artwork"?, "trackNumber"?, "dateAdded"?};
    // the search key is never written and is recomputed on decoding.
    KeyedValue encode() const;
    static Track decode(const KeyedValue& value);

    bool operator==(const Track&) const = default;

private:
    void refreshSearchKey();

    ItemRef ref_;
    std::string title_;
    std::string artist_;
    std::string album_;
    double duration_;
    std::optional<ArtworkRef> artwork_;
    std::optional<std::int64_t> trackNumber_;
    std::optional<double> dateAdded_;
    std::string searchKey_;
    std::size_t searchHeadBytes_ = 0;
};

} // namespace qf

template <> struct std::hash<qf::Track> {
    std::size_t operator()(const qf::Track& track) const;
};
