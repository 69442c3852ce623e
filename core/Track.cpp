#include "core/Track.h"

#include "core/BinaryPlist.h"
#include "core/Hashing.h"
#include "core/RecordArena.h"
#include "core/TextFolding.h"
#include "core/Unicode.h"

#include <cmath>

namespace qf {

Track::Track(ItemRef ref, std::string_view title, std::string_view artist, std::string_view album, double duration,
             std::optional<ArtworkRef> artwork, std::optional<std::int64_t> trackNumber,
             std::optional<double> dateAdded)
    : Track(std::make_shared<Fields>(Fields{std::move(ref),
                                            Unicode::nfc(title),
                                            Unicode::nfc(artist),
                                            Unicode::nfc(album),
                                            duration,
                                            std::move(artwork),
                                            trackNumber,
                                            dateAdded,
                                            {},
                                            0}))
{}

Track::Track(std::shared_ptr<Fields> fields) : fields_(std::move(fields))
{
    fields_->refreshSearchKey();
}

const Track::Fields& Track::empty()
{
    static const Fields fields{ItemRef::catalog(""), {}, {}, {}, 0, {}, {}, {}, {}, 0};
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

void Track::setTitle(std::string_view title)
{
    Fields& fields = edit();
    fields.title = Unicode::nfc(title);
    fields.refreshSearchKey();
}

void Track::setArtist(std::string_view artist)
{
    Fields& fields = edit();
    fields.artist = Unicode::nfc(artist);
    fields.refreshSearchKey();
}

void Track::setAlbum(std::string_view album)
{
    Fields& fields = edit();
    fields.album = Unicode::nfc(album);
    fields.refreshSearchKey();
}

void Track::Fields::refreshSearchKey()
{
    searchKey.clear();
    searchKey.reserve(title.size() + artist.size() + album.size() + 2);
    TextFolding::appendFold(searchKey, title);
    searchKey.push_back(' ');
    TextFolding::appendFold(searchKey, artist);
    searchKey.push_back(' ');
    TextFolding::appendFold(searchKey, album);
    // An ASCII title without CR folds to as many bytes, each a character of its own.
    const bool asciiTitle = Unicode::isAscii(title) && title.find('\r') == std::string::npos;
    searchHeadBytes =
        asciiTitle ? title.size() : Unicode::graphemePrefixBytes(searchKey, Unicode::graphemeCount(title));
}

bool Track::operator==(const Track& other) const
{
    if (fields_ == other.fields_) {
        return true;
    }
    const Fields& a = fields();
    const Fields& b = other.fields();
    // The search key follows from title, artist and album, so it needs no comparison of its own.
    return a.ref == b.ref && a.title == b.title && a.artist == b.artist && a.album == b.album &&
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
        members.add("title", [&] { return out.text(f.title); });
        members.add("artist", [&] { return out.text(f.artist); });
        members.add("album", [&] { return out.text(f.album); });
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
    // Texts are taken over rather than copied once more; those already in NFC stay as they are.
    std::string title = value.at("title").asString();
    std::string artist = value.at("artist").asString();
    std::string album = value.at("album").asString();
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
    Fields fields{std::move(ref),
                  Unicode::nfc(std::move(title)),
                  Unicode::nfc(std::move(artist)),
                  Unicode::nfc(std::move(album)),
                  duration,
                  std::move(artwork),
                  trackNumber,
                  dateAdded,
                  {},
                  0};
    // A long list being read lays its tracks out in the reading thread's arena.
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
