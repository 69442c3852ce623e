#pragma once

#include "core/ArtworkRef.h"
#include "core/ItemRef.h"
#include "core/KeyedValue.h"
#include "core/PackedTexts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// One playable song or local file. Texts are kept in NFC; the search key is derived from title,
// artist and album and refreshed whenever one of them is set, so it never goes stale.
//
// Queues, actions and engine commands copy tracks by the thousand, so the fields live in one shared,
// immutable block: a copy shares it, and a setter gives its track a block of its own first.
class Track {
public:
    Track(ItemRef ref, std::string_view title, std::string_view artist, std::string_view album, double duration,
          std::optional<ArtworkRef> artwork = std::nullopt, std::optional<std::int64_t> trackNumber = std::nullopt,
          std::optional<double> dateAdded = std::nullopt);

    const ItemRef& ref() const { return fields().ref; }
    const ItemRef& id() const { return fields().ref; }
    std::string_view title() const { return fields().texts[Fields::title]; }
    std::string_view artist() const { return fields().texts[Fields::artist]; }
    std::string_view album() const { return fields().texts[Fields::album]; }
    double duration() const { return fields().duration; }
    const std::optional<ArtworkRef>& artwork() const { return fields().artwork; }
    const std::optional<std::int64_t>& trackNumber() const { return fields().trackNumber; }
    const std::optional<double>& dateAdded() const { return fields().dateAdded; } // seconds since 2001
    // Fold of title + " " + artist + " " + album.
    std::string_view searchKey() const { return fields().texts[Fields::searchKey]; }
    // Byte length of the key's first n characters, n being the title's character count: the part
    // of the key that ranks a search match.
    std::size_t searchHeadBytes() const { return fields().searchHeadBytes; }

    void setTitle(std::string_view title);
    void setArtist(std::string_view artist);
    void setAlbum(std::string_view album);
    void setDuration(double duration) { edit().duration = duration; }
    void setArtwork(std::optional<ArtworkRef> artwork) { edit().artwork = std::move(artwork); }
    void setTrackNumber(std::optional<std::int64_t> trackNumber) { edit().trackNumber = trackNumber; }
    void setDateAdded(std::optional<double> dateAdded) { edit().dateAdded = dateAdded; }

    // {"ref", "title", "artist", "album", "duration", "artwork"?, "trackNumber"?, "dateAdded"?};
    // the search key is never written and is recomputed on decoding.
    KeyedValue encode() const;
    // The same written through a KeyedValue::Builder or, writing a file, a BinaryPlist::Encoder.
    template <class Out> typename Out::Value encode(Out& out) const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Value> static Track decode(const Value& value);

    // Compares contents; tracks sharing one block are equal without looking further.
    bool operator==(const Track& other) const;

private:
    struct Fields {
        enum Text : std::size_t { title, artist, album, searchKey };

        ItemRef ref;
        PackedTexts<4> texts; // by Text
        double duration = 0;
        std::optional<ArtworkRef> artwork;
        std::optional<std::int64_t> trackNumber;
        std::optional<double> dateAdded;
        std::size_t searchHeadBytes = 0;

        // Keeps the three texts, each in NFC already, and the search key derived from them.
        void setTexts(std::string_view title, std::string_view artist, std::string_view album);
    };

    explicit Track(std::shared_ptr<Fields> fields) : fields_(std::move(fields)) {}

    // A moved-from track reads as an empty one rather than through a null block.
    const Fields& fields() const { return fields_ ? *fields_ : empty(); }
    static const Fields& empty();
    Fields& edit();

    std::shared_ptr<Fields> fields_;
};

} // namespace qf

template <> struct std::hash<qf::Track> {
    std::size_t operator()(const qf::Track& track) const;
};
