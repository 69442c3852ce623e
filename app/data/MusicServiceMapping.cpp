// The mapping of the web API's items to the app's tracks and collections.
#include "app/data/MusicService.h"

#include "app/data/MusicServiceParts.h"

namespace qf {

using namespace serviceParts;

namespace {

// Only a "7777" that stands alone as a number is the requested size.
QString sizePlaceholders(QString url)
{
    static const QLatin1String size("7777");
    qsizetype from = 0;
    while ((from = url.indexOf(size, from)) >= 0) {
        const qsizetype end = from + size.size();
        const bool digitBefore = from > 0 && url[from - 1].isDigit();
        const bool digitAfter = end < url.size() && url[end].isDigit();
        if (digitBefore || digitAfter) {
            from = end;
            continue;
        }
        url.replace(from, size.size(), QLatin1String("{w}"));
        from += 3;
    }
    url.replace(QLatin1String("{w}x{w}"), QLatin1String("{w}x{h}"));
    return url;
}

} // namespace

Track MusicService::track(const Song& song, bool library)
{
    return Track(refOf(song.id, library), text(song.title), text(song.artistName), text(song.albumTitle.value_or("")),
                 song.duration.value_or(0.0), artwork(song.artwork),
                 song.trackNumber ? std::optional<std::int64_t>(*song.trackNumber) : std::nullopt,
                 song.libraryAddedDate);
}

Collection MusicService::collection(const Album& album, bool library)
{
    return Collection(refOf(album.id, library), ItemKind::album, text(album.title), text(album.artistName),
                      artwork(album.artwork), false);
}

Collection MusicService::collection(const Artist& artist, bool library)
{
    return Collection(refOf(artist.id, library), ItemKind::artist, text(artist.name), "Artist", artwork(artist.artwork),
                      false);
}

Collection MusicService::collection(const Playlist& playlist, bool library)
{
    // Library playlists carry no type but say themselves whether they take tracks.
    const bool editable =
        library && playlist.canEdit.value_or(true) && (!playlist.kind || *playlist.kind == Playlist::Kind::userShared);
    return Collection(refOf(playlist.id, library), ItemKind::playlist, text(playlist.name),
                      text(playlist.curatorName.value_or(QString::fromLatin1("Playlist"))), artwork(playlist.artwork),
                      editable);
}

std::optional<ArtworkRef> MusicService::artwork(const std::optional<Artwork>& artwork)
{
    if (!artwork) {
        return std::nullopt;
    }
    const std::optional<QUrl> url = artwork->url(7777, 7777);
    if (!url) {
        return std::nullopt;
    }
    const QString& urlTemplate = artwork->urlTemplate;
    // A template that already names both sides is right as it is; only a URL with a fixed size
    // has that size turned back into placeholders. The format is named here, as url() does.
    const QString kept = urlTemplate.contains(QLatin1String("{w}")) && urlTemplate.contains(QLatin1String("{h}"))
                             ? QString(urlTemplate).replace(QLatin1String("{f}"), QLatin1String("png"))
                             : sizePlaceholders(url->toString(QUrl::FullyEncoded));
    return ArtworkRef(text(kept), artwork->backgroundColor, artwork->primaryTextColor);
}

std::optional<std::uint32_t> MusicService::rgb(const QColor& color)
{
    if (!color.isValid()) {
        return std::nullopt;
    }
    const QColor srgb = color.toRgb();
    const auto component = [](float value) { return static_cast<std::uint32_t>(value * 255.0f); };
    return component(srgb.redF()) << 16 | component(srgb.greenF()) << 8 | component(srgb.blueF());
}

} // namespace qf
