#pragma once

#include "core/BinaryPlist.h"
#include "core/BinaryPlistFormat.h"
#include "core/ByteSink.h"
#include "core/OffsetList.h"
#include "core/RecentValues.h"
#include "core/TreeCount.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qf {

// Writes objects in the order they are numbered, each as it is first met, and fills a container's
// references in once its members are written; equal scalars met close enough together are written
// once and shared. A long list may be written in ranges (BinaryPlistWriterRanges.cpp).
class BinaryPlist::Writer {
public:
    // Throws Error when the tree has too many objects for the format.
    Writer(const KeyedValue& root, std::span<const Deferred> deferred);

    // A writer of one range of a long list, for a thread of its own: its objects are numbered from 0
    // and placed from byte 0 until the lending writer renumbers them for their place in the whole.
    Writer(std::span<const Deferred> deferred, int refSize, const TreeCount& share);

    // References are as wide as the number of distinct objects needs. That number is known only
    // once the tree is written, so the width is first taken from the count before sharing, and the
    // write is repeated in the rare case that sharing brings the number under a smaller width.
    void serialize();

    // Writes through `place` from here on; see BinaryPlist::writeTo.
    void placeThrough(const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>& place);
    // Places this writer's own bytes around the ranges placed already; returns the size of the whole.
    std::uint64_t placeOwnBytes() const;
    std::vector<std::uint8_t> take();

private:
    friend class Encoder;

    enum Kind : std::uint8_t { shortAscii, ascii, utf16, integer, real, date };

    const KeyedValue* root;
    std::span<const Deferred> deferred;
    TreeCount count;
    int refSize = 0;
    ByteSink out{0};
    OffsetList offsets;
    RecentValues texts;
    RecentValues numbers;
    std::vector<std::uint8_t> units; // a text in UTF-16, before it is written
    std::optional<std::uint32_t> nullObject, falseObject, trueObject;
    // Ranges of a long list written on other threads, kept where they were written: they go between
    // this writer's own bytes at `at`. Ranges placed already are only counted.
    struct Insertion {
        std::size_t at;
        std::vector<std::unique_ptr<Writer>> parts;
        std::size_t bytes;
    };
    const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>* placer = nullptr;
    std::vector<Insertion> insertions;
    std::size_t insertedBytes = 0;

    void write(int width);
    // The offset table goes out in pieces as it is made, after this writer's own bytes: a large
    // library's table is megabytes that need not be held.
    void placeTable(std::uint64_t tableOffset, std::size_t offsetSize);
    void prepare(int width, bool part = false);

    // How many ranges a long list is written in; one when it is not worth more.
    static std::size_t rangesFor(std::size_t count);
    // A long deferred list is written in ranges shared out between several threads, each range by a
    // writer of its own; equal values in different ranges are then not shared. The ranges stay in
    // their writers' memory and are renumbered in place, in the order a single writer gives their
    // objects.
    void writeInParts(const Deferred& list, std::size_t slots, std::size_t parts, int depth);
    // The same one range after another on this thread, each placed as soon as it is written and let
    // go before the next is: the ranges are never all held at once.
    void writeAndPlaceParts(const Deferred& list, std::size_t slots, std::size_t parts, int depth,
                            const TreeCount& share);
    // Places this range's objects at `byteBase` in the whole output, numbered from `objectBase`:
    // their offsets go to `placed` from `placedFrom` on, and every container's references move.
    void renumber(std::size_t byteBase, const OffsetList::Slots& placed, std::size_t placedFrom,
                  std::size_t objectBase);
    // The bytes in order: this writer's own, with the ranges written on other threads in between.
    std::vector<std::span<const std::uint8_t>> pieces() const;

    // Numbers the object that is about to be written.
    std::uint32_t begin()
    {
        offsets.push(insertedBytes + out.size());
        return static_cast<std::uint32_t>(offsets.size() - 1);
    }

    std::uint32_t uniqueText(std::string_view text);
    // Longer texts compare by what is written for them, so the earlier copy in the output is the reference.
    std::uint32_t uniqueLongText(std::string_view text);
    // Numbers of one kind compare by their bits, so 0.0 and -0.0 stay apart.
    template <typename Append> std::uint32_t uniqueNumber(Kind kind, std::uint64_t bits, Append append);
    std::uint32_t uniqueInteger(std::int64_t value);
    // A real or a date: a marker and the eight bytes of a double.
    std::uint32_t uniqueEightBytes(Kind kind, std::uint8_t marker, double value);

    std::uint32_t uniqueBool(bool value)
    {
        return uniqueFlag(value ? trueObject : falseObject,
                          value ? BinaryPlistFormat::markerTrue : BinaryPlistFormat::markerFalse);
    }

    std::uint32_t uniqueFlag(std::optional<std::uint32_t>& slot, std::uint8_t marker)
    {
        if (!slot) {
            slot = begin();
            out.byte(marker);
        }
        return *slot;
    }

    // Writes the header and room for `slots` references; returns where the references go.
    std::size_t beginContainer(std::uint8_t marker, std::size_t members, std::size_t slots)
    {
        appendHeader(out, marker, members);
        const std::size_t at = out.size();
        out.grow(slots * static_cast<std::size_t>(refSize));
        return at;
    }

    void setRef(std::size_t at, std::size_t slot, std::uint32_t object)
    {
        out.bigEndianAt(at + slot * static_cast<std::size_t>(refSize), object, refSize);
    }

    std::uint32_t flatten(const KeyedValue& value, int depth);
    std::uint32_t flattenElement(const Deferred& list, std::size_t i, int depth);

    static void appendHeader(ByteSink& out, std::uint8_t marker, std::size_t count)
    {
        if (count < 15) {
            out.byte(static_cast<std::uint8_t>(marker | count));
            return;
        }
        out.byte(static_cast<std::uint8_t>(marker | 0x0F));
        appendInteger(out, static_cast<std::int64_t>(count));
    }

    static void appendInteger(ByteSink& out, std::int64_t value)
    {
        // Negative numbers only fit the signed eight-byte form; the shorter forms are unsigned.
        const int size = value < 0 ? 8 : BinaryPlistFormat::bytesFor(static_cast<std::uint64_t>(value));
        out.byte(
            static_cast<std::uint8_t>(BinaryPlistFormat::markerInt | std::countr_zero(static_cast<unsigned>(size))));
        out.bigEndian(static_cast<std::uint64_t>(value), size);
    }
};

} // namespace qf
