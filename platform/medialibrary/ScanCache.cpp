/*
 * Keeps scan results as one CBOR map holding a version and an array of entries. Each entry holds
 * the file's path bytes, size, modification time, and either an item or null. read refuses a file
 * that is oversized, unparsable or of another version. It then decodes each entry strictly and
 * drops any entry with a value of the wrong type or range. write encodes the entries the same way
 * and replaces the file through QSaveFile.
 */
#include "platform/medialibrary/ScanCache.h"

#include "core/RegularFile.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace qf {

namespace {

// 2: paths kept as bytes, since a file name need not be text; locations built from those bytes.
constexpr qint64 cacheVersion = 2;
// A cache larger than this is not ours; reading it would only waste memory.
constexpr qint64 maximumCacheBytes = 256 * 1024 * 1024;

// Converts from UTF-8; titles and names are stored as CBOR text.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

QCborValue optionalText(const std::optional<std::string>& value)
{
    // An absent value is written as CBOR null so the decoder can tell it from empty text.
    return value ? QCborValue(text(*value)) : QCborValue(QCborValue::Null);
}

QCborMap encodeItem(const MediaLibrary::Item& item)
{
    QCborMap map;
    map.insert(QStringLiteral("kind"), static_cast<qint64>(item.mediaKind));
    map.insert(QStringLiteral("locationType"), static_cast<qint64>(item.locationType));
    map.insert(QStringLiteral("protected"), item.isDRMProtected);
    map.insert(QStringLiteral("location"), optionalText(item.location));
    map.insert(QStringLiteral("title"), text(item.title));
    map.insert(QStringLiteral("artist"), optionalText(item.artistName));
    map.insert(QStringLiteral("album"), optionalText(item.albumTitle));
    map.insert(QStringLiteral("totalTime"), static_cast<qint64>(item.totalTime));
    map.insert(QStringLiteral("trackNumber"), static_cast<qint64>(item.trackNumber));
    // As with the text fields, an absent date becomes null.
    map.insert(QStringLiteral("added"), item.addedDate ? QCborValue(*item.addedDate) : QCborValue(QCborValue::Null));
    return map;
}

// Each decoder answers false for a value of the wrong type; the entry is then dropped.
bool decodeOptionalText(const QCborValue& value, std::optional<std::string>& out)
{
    // Null means absent; any non-string type fails the whole entry.
    if (value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    out = value.toString().toStdString();
    return true;
}

std::optional<MediaLibrary::MediaKind> decodeKind(const QCborValue& value)
{
    using Kind = MediaLibrary::MediaKind;
    if (!value.isInteger()) {
        return std::nullopt;
    }
    // Only the enum's declared values are accepted. For example, 3 is an integer but no kind, so
    // the item is refused.
    for (Kind kind : {Kind::unknown, Kind::song, Kind::audiobook}) {
        if (value.toInteger() == static_cast<qint64>(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<MediaLibrary::LocationType> decodeLocationType(const QCborValue& value)
{
    using Type = MediaLibrary::LocationType;
    if (!value.isInteger()) {
        return std::nullopt;
    }
    for (Type type : {Type::unknown, Type::file}) {
        if (value.toInteger() == static_cast<qint64>(type)) {
            return type;
        }
    }
    return std::nullopt;
}

std::optional<MediaLibrary::Item> decodeItem(const QCborMap& map)
{
    MediaLibrary::Item item;
    auto kind = decodeKind(map.value(QStringLiteral("kind")));
    auto locationType = decodeLocationType(map.value(QStringLiteral("locationType")));
    QCborValue isProtected = map.value(QStringLiteral("protected"));
    QCborValue title = map.value(QStringLiteral("title"));
    QCborValue totalTime = map.value(QStringLiteral("totalTime"));
    QCborValue trackNumber = map.value(QStringLiteral("trackNumber"));
    QCborValue added = map.value(QStringLiteral("added"));
    // Every required field is checked for type before any is used, so a partly valid item is never
    // returned.
    if (!kind || !locationType || !isProtected.isBool() || !title.isString() || !totalTime.isInteger() ||
        !trackNumber.isInteger() || !(added.isNull() || added.isDouble())) {
        return std::nullopt;
    }
    if (!decodeOptionalText(map.value(QStringLiteral("location")), item.location) ||
        !decodeOptionalText(map.value(QStringLiteral("artist")), item.artistName) ||
        !decodeOptionalText(map.value(QStringLiteral("album")), item.albumTitle)) {
        return std::nullopt;
    }
    qint64 track = trackNumber.toInteger();
    // A track number that does not fit a non-negative int is refused rather than cut down.
    if (track < 0 || track > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    item.mediaKind = *kind;
    item.locationType = *locationType;
    item.isDRMProtected = isProtected.toBool();
    item.title = title.toString().toStdString();
    item.totalTime = totalTime.toInteger();
    item.trackNumber = static_cast<int>(track);
    if (added.isDouble()) {
        item.addedDate = added.toDouble();
    }
    return item;
}

std::optional<ScanCache::Entry> decodeEntry(const QCborValue& value)
{
    if (!value.isMap()) {
        return std::nullopt;
    }
    QCborMap map = value.toMap();
    QCborValue path = map.value(QStringLiteral("path"));
    QCborValue size = map.value(QStringLiteral("size"));
    QCborValue modified = map.value(QStringLiteral("modifiedNs"));
    QCborValue item = map.value(QStringLiteral("item"));
    // A null item records a file the tag reader refused. Any value other than null or a map fails
    // the entry.
    if (!path.isByteArray() || !size.isInteger() || !modified.isInteger() || !(item.isNull() || item.isMap())) {
        return std::nullopt;
    }
    ScanCache::Entry entry{{path.toByteArray().toStdString(), size.toInteger(), modified.toInteger()}, std::nullopt};
    if (item.isMap()) {
        entry.item = decodeItem(item.toMap());
        // A malformed item drops the whole entry, so that file is read again on the next scan.
        if (!entry.item) {
            return std::nullopt;
        }
    }
    return entry;
}

} // namespace

ScanCache::Entries ScanCache::read(const std::filesystem::path& file)
{
    const RegularFile opened = RegularFile::open(file, RegularFile::Links::follow);
    QFile input;
    // An open that fails, a file over the size limit or an outcome other than opened gives an
    // empty cache, so every file is read again.
    if (opened.outcome() != RegularFile::Outcome::opened || opened.info().st_size > maximumCacheBytes ||
        !input.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return {};
    }
    QCborParserError error;
    QCborValue root = QCborValue::fromCbor(input.readAll(), &error);
    if (error.error != QCborError::NoError || !root.isMap()) {
        return {};
    }
    QCborMap map = root.toMap();
    // toInteger(-1) turns a missing or non-integer version into -1, which never matches.
    if (map.value(QStringLiteral("version")).toInteger(-1) != cacheVersion) {
        return {};
    }
    Entries entries;
    for (const QCborValue& value : map.value(QStringLiteral("entries")).toArray()) {
        if (auto entry = decodeEntry(value)) {
            // The path is copied before the entry is moved, since it is read from the entry
            // itself. A repeated path keeps the later entry.
            std::string path = entry->key.path;
            entries.insert_or_assign(std::move(path), std::move(*entry));
        }
    }
    return entries;
}

void ScanCache::write(const std::filesystem::path& file, const Entries& entries)
{
    QCborArray array;
    for (const auto& [path, entry] : entries) {
        QCborMap map;
        map.insert(QStringLiteral("path"), QByteArray::fromStdString(entry.key.path));
        map.insert(QStringLiteral("size"), static_cast<qint64>(entry.key.size));
        map.insert(QStringLiteral("modifiedNs"), static_cast<qint64>(entry.key.modifiedNs));
        map.insert(QStringLiteral("item"),
                   entry.item ? QCborValue(encodeItem(*entry.item)) : QCborValue(QCborValue::Null));
        array.append(map);
    }
    QCborMap root;
    root.insert(QStringLiteral("version"), cacheVersion);
    root.insert(QStringLiteral("entries"), array);

    QString name = QFile::decodeName(file.c_str());
    // Creates the cache folder first. QSaveFile writes to a temporary file and replaces the target
    // only on commit, so a failed write leaves the old cache in place.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile output(name);
    // If the file cannot be opened, nothing is written and the previous cache stays.
    if (!output.open(QIODevice::WriteOnly)) {
        return;
    }
    output.write(QCborValue(root).toCbor());
    output.commit();
}

} // namespace qf
