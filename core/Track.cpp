#include "core/Track.h"

#include "core/Hashing.h"
#include "core/TextFolding.h"
#include "core/Unicode.h"

namespace qf {

Track::Track(ItemRef ref, std::string_view title, std::string_view artist, std::string_view album, double duration,
             std::optional<ArtworkRef> artwork, std::optional<std::int64_t> trackNumber,
             std::optional<double> dateAdded)
    : ref_(std::move(ref)), title_(Unicode::nfc(title)), artist_(Unicode::nfc(artist)), album_(Unicode::nfc(album)),
      duration_(duration), artwork_(std::move(artwork)), trackNumber_(trackNumber), dateAdded_(dateAdded)
{
    refreshSearchKey();
}

void Track::setTitle(std::string_view title)
{
    title_ = Unicode::nfc(title);
    refreshSearchKey();
}

void Track::setArtist(std::string_view artist)
{
    artist_ = Unicode::nfc(artist);
    refreshSearchKey();
}

void Track::setAlbum(std::string_view album)
{
    album_ = Unicode::nfc(album);
    refreshSearchKey();
}

void Track::refreshSearchKey()
{
    std::string joined;
    joined.reserve(title_.size() + artist_.size() + album_.size() + 2);
    joined.append(title_).append(" ").append(artist_).append(" ").append(album_);
    searchKey_ = TextFolding::fold(joined);
    searchHeadBytes_ = Unicode::graphemePrefixBytes(searchKey_, Unicode::graphemeCount(title_));
}

KeyedValue Track::encode() const
{
    KeyedValue value = KeyedValue::dictionary(
        {{"ref", ref_.encode()}, {"title", title_}, {"artist", artist_}, {"album", album_}, {"duration", duration_}});
    if (artwork_) {
        value.set("artwork", artwork_->encode());
    }
    if (trackNumber_) {
        value.set("trackNumber", *trackNumber_);
    }
    if (dateAdded_) {
        value.set("dateAdded", KeyedValue::date(*dateAdded_));
    }
    return value;
}

Track Track::decode(const KeyedValue& value)
{
    ItemRef ref = ItemRef::decode(value.at("ref"));
    const std::string& title = value.at("title").asString();
    const std::string& artist = value.at("artist").asString();
    const std::string& album = value.at("album").asString();
    double duration = value.at("duration").asReal();
    std::optional<ArtworkRef> artwork;
    if (const KeyedValue* member = value.find("artwork")) {
        artwork = ArtworkRef::decode(*member);
    }
    std::optional<std::int64_t> trackNumber;
    if (const KeyedValue* member = value.find("trackNumber")) {
        trackNumber = member->asInteger();
    }
    std::optional<double> dateAdded;
    if (const KeyedValue* member = value.find("dateAdded")) {
        dateAdded = member->asDate();
    }
    return Track(std::move(ref), title, artist, album, duration, std::move(artwork), trackNumber, dateAdded);
}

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
