/*
 * Picks the album the type-select self-test types and checks whether a route shows it. pick walks
 * the second half of the album list and takes each title's first four characters when they
 * qualify. It keeps the album only if the first album in the whole list whose folded title starts
 * with that folded prefix is this very album.
 */
#include "app/diagnostics/TypeSelectCandidate.h"

#include "core/TextFolding.h"

#include <QList>

#include <algorithm>

namespace qf {
namespace {

constexpr qsizetype prefixLength = 4;

// Four letters or numbers, not starting with "q"; nothing otherwise.
std::optional<QString> typeablePrefix(const std::string& title)
{
    const QList<uint> characters = QString::fromStdString(title).toUcs4();
    // Counted in code points, so a character outside the Basic Multilingual Plane counts once, not
    // as two UTF-16 units.
    if (characters.size() < prefixLength) {
        return std::nullopt;
    }
    const QList<uint> prefix = characters.first(prefixLength);
    if (!std::all_of(prefix.begin(), prefix.end(), [](uint c) { return QChar::isLetterOrNumber(c); })) {
        return std::nullopt;
    }
    const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(prefix.data()), prefix.size());
    if (text.left(1).toLower() == QLatin1String("q")) {
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<TypeSelectCandidate> TypeSelectCandidate::pick(const std::vector<Collection>& albums)
{
    // With 10 albums the scan starts at index 5, with one album at index 0, and with none it
    // returns nothing.
    for (std::size_t index = albums.size() / 2; index < albums.size(); ++index) {
        const Collection& album = albums[index];
        const std::optional<QString> prefix = typeablePrefix(album.title());
        if (!prefix) {
            continue;
        }
        const std::string folded = TextFolding::fold(prefix->toStdString());
        const auto first = std::find_if(albums.begin(), albums.end(), [&folded](const Collection& other) {
            return TextFolding::fold(other.title()).starts_with(folded);
        });
        // Compared by ref, so an earlier album whose title starts the same makes this one fail and
        // the scan moves on.
        if (first != albums.end() && first->ref() == album.ref()) {
            return TypeSelectCandidate{album, *prefix};
        }
    }
    return std::nullopt;
}

bool TypeSelectCandidate::isOpenIn(const Route& route) const
{
    const auto* shown = std::get_if<Route::Collection>(&route.value);
    return shown && shown->collection.ref() == album.ref();
}

} // namespace qf
