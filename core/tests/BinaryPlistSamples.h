/*
 * Shared fixtures for the property-list tests. Short constructors wrap values in KeyedValue, and
 * everyKind and snapshotLike build sample trees from them. craft lays hand-written objects out as
 * a whole file, with a trailer that a test can distort through a Trailer. damagedCopies makes
 * repeatable damaged variants of a valid file. Every function is inline so several test files can
 * include the header.
 */
#pragma once

#include "core/BinaryPlist.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Value trees, hand-made files and damaged copies that the property-list tests share.
namespace qf::test {

using Bytes = std::vector<std::uint8_t>;

// Each helper only wraps its argument in a KeyedValue of the matching kind; date goes through
// KeyedValue::date because a bare double would make a real.
inline KeyedValue str(std::string text)
{
    return {std::move(text)};
}
inline KeyedValue integer(std::int64_t value)
{
    return {value};
}
inline KeyedValue real(double value)
{
    return {value};
}
inline KeyedValue date(double seconds)
{
    return KeyedValue::date(seconds);
}
inline KeyedValue array(KeyedValue::Array items)
{
    return {std::move(items)};
}
inline KeyedValue dict(KeyedValue::Dictionary entries)
{
    return {std::move(entries)};
}

// A tree with every kind of value and the size boundaries of the format's counts and integers.
inline KeyedValue everyKind()
{
    // Even indexes hold integers and odd ones texts, so the 300-element array mixes kinds and its
    // count passes 255.
    KeyedValue::Array many;
    for (int i = 0; i < 300; ++i) {
        many.push_back(i % 2 == 0 ? integer(i * 1000) : str("name " + std::to_string(i)));
    }
    // Integers sit on each side of the 8-, 16- and 32-bit unsigned limits, with -1 and both 64-bit
    // extremes; reals include -0.0 and infinity; data includes an empty blob; the NUL string keeps
    // its byte because its length, 10, is given.
    return dict({
        {"null", KeyedValue()},
        {"flags", array({{true}, {false}})},
        {"integers", array({integer(0), integer(255), integer(256), integer(65535), integer(65536), integer(4294967295),
                            integer(4294967296), integer(-1), integer(std::numeric_limits<std::int64_t>::max()),
                            integer(std::numeric_limits<std::int64_t>::min())})},
        {"reals", array({real(0.5), real(-0.0), real(1e300), real(std::numeric_limits<double>::infinity())})},
        {"dates", array({date(0), date(-978307200.25), date(629999999.5)})},
        {"data", array({{KeyedValue::Data{}}, {KeyedValue::Data(40, 0xAB)}})},
        {"strings", array({str(""), str("fifteen chars!!"), str("Café Noir"), str("ＭＯＯＮ 🎵"),
                           str(std::string("nul\0inside", 10))})},
        {"many", array(std::move(many))},
        {"nested", dict({{"empty", dict({})}, {"list", array({})}, {"Étude", str("é")}})},
    });
}

// What a hand-made file's trailer says; the counts and the table's place default to what the file holds.
struct Trailer {
    // Bytes per offset-table entry, used for each entry and recorded in the trailer.
    std::uint8_t offsetSize = 1;
    // Bytes per object reference; craft only records it, so the objects a test hands in must
    // already use this width.
    std::uint8_t refSize = 1;
    // Unset means the number of objects passed to craft.
    std::optional<std::uint64_t> objectCount;
    // Index of the top object; 0 is the first object given.
    std::uint64_t top = 0;
    // Unset means the table starts right after the last object.
    std::optional<std::uint64_t> tableOffset;
};

// Lays out hand-made objects as a file: header, objects, offset table, trailer.
inline Bytes craft(const std::vector<Bytes>& objects, const std::function<void(Trailer&)>& adjust = {})
{
    // adjust runs before anything is laid out, so what it sets steers both the offset table and
    // the trailer.
    Trailer trailer;
    if (adjust) {
        adjust(trailer);
    }
    // The eight-byte header, so the first object always sits at offset 8.
    Bytes out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (const Bytes& object : objects) {
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    // Taken before the table is written, so by default it is the table's first byte.
    const std::uint64_t tableOffset = trailer.tableOffset.value_or(out.size());
    for (std::uint64_t offset : offsets) {
        // Each entry is big-endian in offsetSize bytes, keeping only the low bytes: offsetSize 2
        // and offset 8 give 0x00 0x08. With offsetSize 0 the loop starts at -8 and writes nothing.
        for (int shift = (trailer.offsetSize - 1) * 8; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(offset >> shift));
        }
    }
    const auto put64 = [&](std::uint64_t value) {
        for (int shift = 56; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    // The 32-byte trailer: six zero bytes, the two sizes, then object count, top and table offset
    // at eight bytes each, so trailer byte 6 is offsetSize and byte 7 refSize.
    out.insert(out.end(), 6, 0);
    out.push_back(trailer.offsetSize);
    out.push_back(trailer.refSize);
    put64(trailer.objectCount.value_or(objects.size()));
    put64(trailer.top);
    put64(tableOffset);
    return out;
}

inline KeyedValue snapshotLike()
{
    // Forty songs, each with a text four dictionaries deep under "ref", a title beyond ASCII for
    // every third song, one of four artists, a real, an integer and a date 86400 seconds later per
    // song.
    KeyedValue::Array songs;
    for (int i = 0; i < 40; ++i) {
        songs.push_back(dict({
            {"ref", dict({{"library", dict({{"_0", dict({{"raw", str("i." + std::to_string(i))}})}})}})},
            {"title", str(i % 3 == 0 ? "Café " + std::to_string(i) : "Song " + std::to_string(i))},
            {"artist", str("Artist " + std::to_string(i % 4))},
            {"duration", real(180.5 + i)},
            {"trackNumber", integer(i)},
            {"dateAdded", date(600000000.0 + i * 86400)},
        }));
    }
    return dict({{"version", integer(1)},
                 {"songs", array(std::move(songs))},
                 {"shuffle", {false}},
                 {"blob", {KeyedValue::Data{1, 2, 3}}}});
}

// Randomly damaged copies of a valid file.
inline std::vector<Bytes> damagedCopies(const Bytes& valid, int count)
{
    // A fixed seed gives the same copies on every run, so a failure can be repeated.
    std::mt19937 random(20261214);
    std::vector<Bytes> copies;
    for (int iteration = 0; iteration < count; ++iteration) {
        Bytes bytes = valid;
        // Each copy gets one to four edits, stopping early once a truncation leaves it empty.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const auto choice = random() % 10;
            // One choice in ten truncates to a random shorter length, possibly zero.
            if (choice == 0) {
                bytes.resize(random() % bytes.size());
            } else {
                // Aim a third of the damage at the trailer and offset table, where sizes and positions live.
                const std::size_t tail = std::min<std::size_t>(bytes.size(), 32 + 2 * 400);
                // Choices 1 to 3 of the nine byte edits hit the tail; the other six hit anywhere.
                const std::size_t at = choice < 4 ? bytes.size() - 1 - random() % tail : random() % bytes.size();
                // Even choices overwrite the byte with a random value, odd ones flip one bit of
                // it.
                bytes[at] = choice % 2 == 0 ? static_cast<std::uint8_t>(random()) : bytes[at] ^ (1u << (random() % 8));
            }
        }
        copies.push_back(std::move(bytes));
    }
    return copies;
}

} // namespace qf::test
