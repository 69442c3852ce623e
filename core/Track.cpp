#include "core/Track.h"

#include "core/BinaryPlist.h"
#include "core/Hashing.h"
#include "core/RecordArena.h"
#include "core/TextFolding.h"
#include "core/Unicode.h"

#include <array>
#include <cmath>

namespace qf {

Track::Track(ItemRef ref, std::string_view title, std::string_view artist, std::string_view album, double duration,
             std::optional<ArtworkRef> artwork, std::optional<std::int64_t> trackNumber,
             std::optional<double> dateAdded)
    : Track(std::make_shared<Fields>(Fields{std::move(ref), {}, duration, std::move(artwork), trackNumber, dateAdded}))
{
    fields_->setTexts(Unicode::nfc(title), Unicode::nfc(artist), Unicode::nfc(album));
}

const Track::Fields& Track::empty()
{
    static const Fields fields{ItemRef::catalog(""), {}, 0, {}, {}, {}};
    return fields;
}

Track::Fields& Track::edit()
{
    // A block only this track holds can change in place; nobody else can be copying from it.
    if (!fields_ || fields_.use_count() != 1) {
        fields_ = std::make_shared<Fields>(fields());
    }
    return *fields_;
}

// The new texts are made before the old ones go: a setter may be given a text of its own track.
void Track::setTitle(std::string_view title)
{
    Fields& fields = edit();
    fields.setTexts(Unicode::nfc(title), fields.texts[Fields::artist], fields.texts[Fields::album]);
}

void Track::setArtist(std::string_view artist)
{
    Fields& fields = edit();
    fields.setTexts(fields.texts[Fields::title], Unicode::nfc(artist), fields.texts[Fields::album]);
}

void Track::setAlbum(std::string_view album)
{
    Fields& fields = edit();
    fields.setTexts(fields.texts[Fields::title], fields.texts[Fields::artist], Unicode::nfc(album));
}

void Track::Fields::setTexts(std::string_view title, std::string_view artist, std::string_view album)
{
    // Folded into a buffer each thread keeps, so that only the packed texts allocate.
    thread_local std::string folded;
    folded.clear();
    TextFolding::appendFold(folded, title);
    folded.push_back(' ');
    TextFolding::appendFold(folded, artist);
    folded.push_back(' ');
    TextFolding::appendFold(folded, album);
    // An ASCII title without CR folds to as many bytes, each a character of its own.
    const bool asciiTitle = Unicode::isAscii(title) && title.find('\r') == std::string_view::npos;
    searchHeadBytes = asciiTitle ? title.size() : Unicode::graphemePrefixBytes(folded, Unicode::graphemeCount(title));
    texts = PackedTexts<4>({title, artist, album, folded});
}

bool Track::operator==(const Track& other) const
{
    if (fields_ == other.fields_) {
        return true;
    }
    const Fields& a = fields();
    const Fields& b = other.fields();
    // The search key follows from title, artist and album, so it needs no comparison of its own.
    return a.ref == b.ref && a.texts[Fields::title] == b.texts[Fields::title] &&
           a.texts[Fields::artist] == b.texts[Fields::artist] && a.texts[Fields::album] == b.texts[Fields::album] &&
           a.duration == b.duration && a.artwork == b.artwork && a.trackNumber == b.trackNumber &&
           a.dateAdded == b.dateAdded;
}

KeyedValue Track::encode() const
{
    KeyedValue::Builder out;
    return encode(out);
}

template <class Out> typename Out::Value Track::encode(Out& out) const
{
    const Fields& f = fields();
    const std::size_t count = 5 + std::size_t{f.artwork.has_value()} + std::size_t{f.trackNumber.has_value()} +
                              std::size_t{f.dateAdded.has_value()};
    return out.dictionary(count, [&](auto& members) {
        members.add("ref", [&] { return f.ref.encode(out); });
        members.add("title", [&] { return out.text(f.texts[Fields::title]); });
        members.add("artist", [&] { return out.text(f.texts[Fields::artist]); });
        members.add("album", [&] { return out.text(f.texts[Fields::album]); });
        members.add("duration", [&] { return out.real(f.duration); });
        if (f.artwork) {
            members.add("artwork", [&] { return f.artwork->encode(out); });
        }
        if (f.trackNumber) {
            members.add("trackNumber", [&] { return out.integer(*f.trackNumber); });
        }
        if (f.dateAdded) {
            members.add("dateAdded", [&] { return out.date(*f.dateAdded); });
        }
    });
}

template KeyedValue Track::encode(KeyedValue::Builder&) const;
template BinaryPlist::Object Track::encode(BinaryPlist::Encoder&) const;

template <class Value> Track Track::decode(const Value& value)
{
    ItemRef ref = ItemRef::decode(value.at("ref"));
    // Texts read in place are looked at where they lie, and those already in NFC are not copied
    // before they are packed.
    std::array<std::string, 3> read;
    std::array<std::string, 3> normalized;
    const auto text = [&](std::string_view key, std::size_t i) {
        return Unicode::nfc(value.at(key).asText(read[i]), normalized[i]);
    };
    const std::string_view title = text("title", 0);
    const std::string_view artist = text("artist", 1);
    const std::string_view album = text("album", 2);
    double duration = value.at("duration").asReal();
    // A duration that is not finite and positive is unknown.
    if (!std::isfinite(duration) || duration < 0) {
        duration = 0;
    }
    std::optional<ArtworkRef> artwork;
    if (const auto member = value.find("artwork")) {
        artwork = ArtworkRef::decode(*member);
    }
    std::optional<std::int64_t> trackNumber;
    if (const auto member = value.find("trackNumber")) {
        trackNumber = member->asInteger();
    }
    std::optional<double> dateAdded;
    if (const auto member = value.find("dateAdded")) {
        dateAdded = member->asDate();
    }
    Fields fields{std::move(ref), {}, duration, std::move(artwork), trackNumber, dateAdded};
    // A long list being read lays its tracks out in the reading thread's arena, texts included.
    fields.setTexts(title, artist, album);
    if (RecordArena* arena = RecordArena::current()) {
        return Track(std::allocate_shared<Fields>(RecordArena::Allocator<Fields>(*arena), std::move(fields)));
    }
    return Track(std::make_shared<Fields>(std::move(fields)));
}

template Track Track::decode(const KeyedValue&);
template Track Track::decode(const BinaryPlist::Node&);

} // namespace qf

std::size_t std::hash<qf::Track>::operator()(const qf::Track& track) const
{
    using qf::Hashing;
    std::size_t seed = Hashing::of(track.ref());
    Hashing::combine(seed, Hashing::of(track.title()));
    Hashing::combine(seed, Hashing::of(track.artist()));
    Hashing::combine(seed, Hashing::of(track.album()));
    Hashing::combine(seed, Hashing::real(track.duration()));
    Hashing::combine(seed, Hashing::of(track.artwork()));
    Hashing::combine(seed, Hashing::of(track.trackNumber()));
    Hashing::combine(seed, track.dateAdded() ? Hashing::real(*track.dateAdded()) + 1 : 0);
    return seed;
}
