/*
 * Turns a KeyedValue tree into the bytes of a binary property list. The constructor counts the
 * tree's objects, and serialize chooses the reference width and runs write. write reserves buffers
 * and writes the magic, then flatten walks the tree depth first: begin gives each object a number
 * and records its offset, and each container's reference slots are reserved before its members are
 * written and filled in after. Repeated texts and numbers are shared through the texts and numbers
 * tables, and null, false and true through one optional slot each. Long deferred lists are handed
 * to writeInParts, and writeTo sends the bytes to a callback instead of keeping them.
 */
#include "core/BinaryPlistWriter.h"

#include "core/Unicode.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <variant>

namespace qf {
namespace {

using Format = BinaryPlistFormat;

// Shifts the high half into the low half, multiplies and shifts again, so inputs that differ in
// only a few bits give very different hashes.
std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
}

// Texts of up to 16 bytes, most keys and names among them, are told apart by two words that cover
// every byte, without a hash of their bytes or a look back into the output.
struct ShortText {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;

    // The words cover every byte. Eight or more bytes take the first and last eight, which overlap
    // below 16 bytes: for 10 bytes, head holds bytes 0 to 7 and tail bytes 2 to 9, and tail is 0
    // at exactly 8. Four to seven bytes pack the first four and the last four into head. One to
    // three bytes take the first, middle and last byte. Lengths can still collide ("ab" gives a,
    // b, b, the same as "abb"), so callers must compare the size as well.
    static ShortText of(std::string_view text)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
        const std::size_t n = text.size();
        const auto load = [](const std::uint8_t* at, std::size_t size) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, size);
            return word;
        };
        if (n >= 8) {
            return {load(p, 8), n > 8 ? load(p + n - 8, 8) : 0};
        }
        if (n >= 4) {
            return {load(p, 4) | load(p + n - 4, 4) << 32, 0};
        }
        if (n > 0) {
            return {std::uint64_t{p[0]} | std::uint64_t{p[n / 2]} << 8 | std::uint64_t{p[n - 1]} << 16, 0};
        }
        return {};
    }

    // Because every byte is covered and unused bytes are zero, this tests the whole text for bytes
    // with the top bit set.
    bool isAscii() const { return ((head | tail) & 0x8080808080808080ULL) == 0; }
};

} // namespace

// Counts the whole tree, deferred lists included, before anything is written. Object numbers are
// uint32, so the count must stay below the uint32 maximum.
BinaryPlist::Writer::Writer(const KeyedValue& root, std::span<const Deferred> deferred)
    : root(&root), deferred(deferred), count{deferred}
{
    count.add(root);
    if (count.objects >= std::numeric_limits<std::uint32_t>::max()) {
        throw Error("The property list is too large.");
    }
}

// Tables are prepared at once, in their small per-range size, because this writer has no root and
// never runs serialize.
BinaryPlist::Writer::Writer(std::span<const Deferred> deferred, int refSize, const TreeCount& share)
    : root(nullptr), deferred(deferred), count(share)
{
    prepare(refSize, true);
}

// The second write runs only when the objects actually written need a narrower width than the
// count gave. prepare clears everything from the first write first.
void BinaryPlist::Writer::serialize()
{
    write(Format::widthFor(count.objects));
    if (Format::widthFor(offsets.size()) != refSize) {
        write(Format::widthFor(offsets.size()));
    }
}

// Only the address is kept, so `place` must outlive the write and any later placeOwnBytes.
void BinaryPlist::Writer::placeThrough(const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>& place)
{
    placer = &place;
}

void BinaryPlist::Writer::write(int width)
{
    prepare(width);
    out.raw(Format::magic.data(), Format::magic.size());
    // The root is written first, so it is object 0, which the trailer names as the top object.
    flatten(*root, 0);
    // Bytes from ranges held in other writers, or placed already, lie before this point in the
    // output, so the table's offset counts them.
    const std::uint64_t tableOffset = insertedBytes + out.size();
    // Objects are numbered in the order they are written, so the last offset is the largest. The
    // root guarantees the list is not empty.
    const auto offsetSize = static_cast<std::size_t>(Format::widthFor(offsets[offsets.size() - 1]));
    if (placer) {
        placeTable(tableOffset, offsetSize);
    } else {
        std::uint8_t* table = out.grow(offsets.size() * offsetSize);
        for (std::size_t object = 0; object < offsets.size(); ++object) {
            Format::storeBigEndian(table + object * offsetSize, offsets[object], offsetSize);
        }
    }
    // Trailer: six zero bytes, then the offset width, the reference width, the number of objects,
    // the top object (0) and where the table starts.
    out.bigEndian(0, 6);
    out.byte(static_cast<std::uint8_t>(offsetSize));
    out.byte(static_cast<std::uint8_t>(refSize));
    out.bigEndian(offsets.size(), 8);
    out.bigEndian(0, 8);
    out.bigEndian(tableOffset, 8);
}

void BinaryPlist::Writer::placeTable(std::uint64_t tableOffset, std::size_t offsetSize)
{
    // With 3-byte offsets, a piece holds 65536 / 3 = 21845 offsets, which is 65535 bytes. The last
    // piece holds whatever remains.
    constexpr std::size_t pieceBytes = std::size_t{64} << 10;
    const std::size_t perPiece = pieceBytes / offsetSize;
    std::vector<std::uint8_t> piece(perPiece * offsetSize);
    for (std::size_t first = 0; first < offsets.size(); first += perPiece) {
        const std::size_t count = std::min(perPiece, offsets.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            Format::storeBigEndian(piece.data() + i * offsetSize, offsets[first + i], offsetSize);
        }
        (*placer)(tableOffset + first * offsetSize, std::span<const std::uint8_t>(piece.data(), count * offsetSize));
    }
    const std::size_t tableBytes = offsets.size() * offsetSize;
    insertedBytes += tableBytes;
    // The table is recorded as bytes inserted before the trailer, so placeOwnBytes places the
    // trailer after it.
    insertions.push_back({out.size(), {}, tableBytes});
}

void BinaryPlist::Writer::prepare(int width, bool part)
{
    refSize = width;
    // Each object's header, number and offset fit in 18 bytes; a text takes at most two bytes
    // of UTF-16 for each byte of UTF-8.
    out.reuse(Format::headerSize + count.objects * 18 + count.refs * static_cast<std::size_t>(refSize) +
              count.payloadBytes * 2 + Format::trailerSize);
    offsets.reuse(count.objects);
    // A range's tables are kept small: what repeats within a range is mostly its keys.
    const std::size_t remembered = part ? 2048 : count.objects;
    texts.reset(remembered);
    numbers.reset(remembered);
    // These objects lived in the earlier output, so a repeated write must write them again.
    nullObject.reset();
    falseObject.reset();
    trueObject.reset();
    // Reset so that a second write from serialize starts at byte 0 with nothing inserted.
    insertions.clear();
    insertedBytes = 0;
}

std::uint32_t BinaryPlist::Writer::uniqueText(std::string_view text)
{
    // The hash mixes head, tail and length, and a match needs the same kind, length and both
    // words, so no output bytes are read.
    if (text.size() <= 16) {
        const ShortText words = ShortText::of(text);
        if (words.isAscii()) {
            const std::uint64_t hash =
                mix(words.head * 0x9E3779B97F4A7C15ULL ^ words.tail * 0xC2B2AE3D27D4EB4FULL ^ text.size());
            const auto found = texts.find(hash, [&](const RecentValues::Entry& earlier) {
                return earlier.kind == shortAscii && earlier.size == text.size() && earlier.content == words.head &&
                       earlier.tail == words.tail;
            });
            if (found) {
                return *found;
            }
            const std::uint32_t object = begin();
            appendHeader(out, Format::markerAscii, text.size());
            out.raw(text.data(), text.size());
            texts.add(
                {hash, words.head, words.tail, object, static_cast<std::uint32_t>(text.size()), shortAscii, false});
            return object;
        }
    }
    return uniqueLongText(text);
}

std::uint32_t BinaryPlist::Writer::uniqueLongText(std::string_view text)
{
    // The hash is taken over the UTF-8 text, but candidates compare by the bytes written. For a
    // stored entry, content is its payload's position in out.
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    const Kind kind = Unicode::isAscii(text) ? ascii : utf16;
    std::span<const std::uint8_t> payload(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (kind == utf16) {
        // Text that is not valid UTF-8 fails the whole write.
        if (!Unicode::toUtf16BigEndian(text, units)) {
            throw Error("A text is not valid UTF-8.");
        }
        payload = units;
    }
    const auto found = texts.find(hash, [&](const RecentValues::Entry& earlier) {
        return earlier.kind == kind && earlier.size == payload.size() &&
               std::memcmp(out.data() + earlier.content, payload.data(), payload.size()) == 0;
    });
    if (found) {
        return *found;
    }
    const std::uint32_t object = begin();
    appendHeader(out, kind == ascii ? Format::markerAscii : Format::markerUtf16,
                 kind == ascii ? payload.size() : payload.size() / 2);
    const std::size_t at = out.size();
    out.raw(payload.data(), payload.size());
    // Payloads too large for the entry's size field are written but never shared.
    if (payload.size() < RecentValues::none) {
        texts.add({hash, at, 0, object, static_cast<std::uint32_t>(payload.size()), kind, false});
    }
    return object;
}

template <typename Append> std::uint32_t BinaryPlist::Writer::uniqueNumber(Kind kind, std::uint64_t bits, Append append)
{
    // The kind is mixed into the hash, and a match needs the same kind, so an integer and a real
    // with equal bits stay two objects.
    const std::uint64_t hash = mix(bits + kind * 0x9E3779B97F4A7C15ULL);
    const auto found = numbers.find(
        hash, [&](const RecentValues::Entry& earlier) { return earlier.kind == kind && earlier.content == bits; });
    if (found) {
        return *found;
    }
    const std::uint32_t object = begin();
    append();
    numbers.add({hash, bits, 0, object, 0, kind, false});
    return object;
}

std::uint32_t BinaryPlist::Writer::uniqueInteger(std::int64_t value)
{
    return uniqueNumber(integer, std::bit_cast<std::uint64_t>(value), [&] { appendInteger(out, value); });
}

std::uint32_t BinaryPlist::Writer::uniqueEightBytes(Kind kind, std::uint8_t marker, double value)
{
    return uniqueNumber(kind, std::bit_cast<std::uint64_t>(value), [&] {
        out.byte(marker);
        out.bigEndian(std::bit_cast<std::uint64_t>(value), 8);
    });
}

std::uint32_t BinaryPlist::Writer::flatten(const KeyedValue& value, int depth)
{
    // The depth limit bounds recursion, since each level of nesting is one more call.
    if (depth > maxDepth) {
        throw Error("The property list is nested too deeply.");
    }
    return std::visit(
        [&](const auto& v) -> std::uint32_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, KeyedValue::Null>) {
                return uniqueFlag(nullObject, Format::markerNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                return uniqueBool(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return uniqueInteger(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return uniqueEightBytes(real, Format::markerReal8, v);
            } else if constexpr (std::is_same_v<T, KeyedValue::Date>) {
                return uniqueEightBytes(date, Format::markerDate, v.seconds);
            } else if constexpr (std::is_same_v<T, KeyedValue::Data>) {
                // Data is never shared: each occurrence is written as an object of its own.
                const std::uint32_t object = begin();
                appendHeader(out, Format::markerData, v.size());
                out.raw(v.data(), v.size());
                return object;
            } else if constexpr (std::is_same_v<T, std::string>) {
                return uniqueText(v);
            } else if constexpr (std::is_same_v<T, KeyedValue::Array>) {
                // A deferred list is matched by the address of its placeholder value, not by its
                // content.
                if (const Deferred* list = Deferred::find(deferred, value)) {
                    const std::uint32_t object = begin();
                    const std::size_t at = beginContainer(Format::markerArray, list->count, list->count);
                    if (const std::size_t parts = rangesFor(list->count); parts > 1) {
                        writeInParts(*list, at, parts, depth + 1);
                        return object;
                    }
                    for (std::size_t i = 0; i < list->count; ++i) {
                        // The container's number was taken before its members', so it precedes
                        // them all. References are filled in as each member's number becomes
                        // known.
                        setRef(at, i, flattenElement(*list, i, depth + 1));
                    }
                    return object;
                }
                const std::uint32_t object = begin();
                const std::size_t at = beginContainer(Format::markerArray, v.size(), v.size());
                for (std::size_t i = 0; i < v.size(); ++i) {
                    setRef(at, i, flatten(v[i], depth + 1));
                }
                return object;
            } else {
                const std::uint32_t object = begin();
                const std::size_t at = beginContainer(Format::markerDict, v.size(), v.size() * 2);
                for (std::size_t i = 0; i < v.size(); ++i) {
                    // A dictionary holds all key references first, then all value references in
                    // the same order. Keys and values are written one pair at a time.
                    setRef(at, i, uniqueText(v[i].first));
                    setRef(at, v.size() + i, flatten(v[i].second, depth + 1));
                }
                return object;
            }
        },
        value.storage());
}

std::uint32_t BinaryPlist::Writer::flattenElement(const Deferred& list, std::size_t i, int depth)
{
    // A list with a write callback produces its element through an Encoder on this writer.
    // Otherwise the element is flattened as a plain value.
    if (list.write) {
        Encoder encoder(*this, depth);
        return list.write(encoder, i).number;
    }
    return flatten(list.element(i), depth);
}

std::vector<std::uint8_t> BinaryPlist::write(const KeyedValue& root, std::span<const Deferred> deferred)
{
    Writer writer(root, deferred);
    writer.serialize();
    return writer.take();
}

// Ranges and the offset table are placed as they are finished. This writer's own bytes go last,
// around them, and the total size is returned.
std::uint64_t BinaryPlist::writeTo(const KeyedValue& root, std::span<const Deferred> deferred,
                                   const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>& place)
{
    Writer writer(root, deferred);
    writer.placeThrough(place);
    writer.serialize();
    return writer.placeOwnBytes();
}

// Returns the first list whose placeholder is this very value, or null when none matches.
const BinaryPlist::Deferred* BinaryPlist::Deferred::find(std::span<const Deferred> lists, const KeyedValue& value)
{
    for (const Deferred& list : lists) {
        if (list.placeholder == &value) {
            return &list;
        }
    }
    return nullptr;
}

} // namespace qf
