// The writer's long lists in ranges: on several threads for a write held in memory, one range after
// another for a write placed into a file as it goes; then renumbered for their place in the whole.
#include "core/BinaryPlistWriter.h"

#include "core/DecodeCrew.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace qf {
namespace {

using Format = BinaryPlistFormat;

// How many threads share a long list being written: below a thousand records the threads would cost
// more than they save. A writer's range needs buffers and tables of its own that are thrown away once
// it is placed, so past four writers that fresh memory costs more than a share of the work saves, the
// more so on a busy machine.
constexpr std::size_t maxWriteThreads = 4;

std::size_t threadsFor(std::size_t count)
{
    constexpr std::size_t perThread = 1024;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({count / perThread, cores, maxWriteThreads}));
}

// A written range is held whole until it has its place in the output, so a long list is cut into
// ranges of at most this many records whatever the number of threads: a 100,000-song library's
// ranges then take a few MiB each instead of a quarter of the file.
constexpr std::size_t maxRangeRecords = 8192;

void checkObjectCount(std::size_t objects)
{
    if (objects >= std::numeric_limits<std::uint32_t>::max()) {
        throw BinaryPlist::Error("The property list is too large.");
    }
}

} // namespace

std::size_t BinaryPlist::Writer::rangesFor(std::size_t count)
{
    return std::max(threadsFor(count), (count + maxRangeRecords - 1) / maxRangeRecords);
}

void BinaryPlist::Writer::writeInParts(const Deferred& list, std::size_t slots, std::size_t parts, int depth)
{
    TreeCount share = count;
    share.objects = count.objects / parts + 1;
    share.refs = count.refs / parts + 1;
    share.payloadBytes = count.payloadBytes / parts + 1;
    if (placer) {
        writeAndPlaceParts(list, slots, parts, depth, share);
        return;
    }
    // Each range's writer is made on the thread that writes it: setting up its fresh buffers and
    // tables takes a fraction of a millisecond, which the calling thread would spend once per range.
    std::vector<std::unique_ptr<Writer>> writers(parts);
    std::vector<std::vector<std::uint32_t>> roots(parts);
    const DecodeCrew crew(threadsFor(list.count));
    crew.run(parts, false, [&](std::size_t part) {
        writers[part] = std::make_unique<Writer>(deferred, refSize, share);
        Writer& writer = *writers[part];
        const std::size_t first = list.count * part / parts;
        const std::size_t last = list.count * (part + 1) / parts;
        roots[part].reserve(last - first);
        for (std::size_t i = first; i < last; ++i) {
            roots[part].push_back(writer.flattenElement(list, i, depth));
        }
    });

    std::vector<std::size_t> byteBase(parts);
    std::vector<std::size_t> objectBase(parts);
    std::size_t bytes = insertedBytes + out.size();
    std::size_t objects = offsets.size();
    for (std::size_t part = 0; part < parts; ++part) {
        byteBase[part] = bytes;
        objectBase[part] = objects;
        bytes += writers[part]->out.size();
        objects += writers[part]->offsets.size();
    }
    checkObjectCount(objects);
    const OffsetList::Slots placed = offsets.extend(objects - offsets.size(), bytes);
    const std::size_t firstPlaced = objectBase.front();
    crew.run(parts, false, [&](std::size_t part) {
        writers[part]->renumber(byteBase[part], placed, objectBase[part] - firstPlaced, objectBase[part]);
        // Only the range's bytes are needed from here on: its tables go before the rest is written.
        writers[part]->offsets = OffsetList();
        writers[part]->texts.reset(0);
        writers[part]->numbers.reset(0);
    });
    std::size_t slot = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        for (std::uint32_t root : roots[part]) {
            setRef(slots, slot++, static_cast<std::uint32_t>(objectBase[part] + root));
        }
    }
    insertedBytes = bytes - out.size();
    insertions.push_back({out.size(), std::move(writers), bytes - byteBase.front()});
}

void BinaryPlist::Writer::writeAndPlaceParts(const Deferred& list, std::size_t slots, std::size_t parts, int depth,
                                             const TreeCount& share)
{
    const std::size_t start = insertedBytes + out.size();
    std::size_t bytes = start;
    std::size_t slot = 0;
    // One writer takes the ranges in turn: its memory, mapped in by the first, is filled again
    // by each of the others instead of fresh memory being mapped for each.
    Writer writer(deferred, refSize, share);
    for (std::size_t part = 0; part < parts; ++part) {
        if (part > 0) {
            writer.prepare(refSize, true);
        }
        const std::size_t first = list.count * part / parts;
        const std::size_t last = list.count * (part + 1) / parts;
        std::vector<std::uint32_t> roots;
        roots.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) {
            roots.push_back(writer.flattenElement(list, i, depth));
        }
        const std::size_t objectBase = offsets.size();
        checkObjectCount(objectBase + writer.offsets.size());
        writer.renumber(bytes, offsets.extend(writer.offsets.size(), bytes + writer.out.size()), 0, objectBase);
        (*placer)(bytes, std::span<const std::uint8_t>(writer.out.data(), writer.out.size()));
        bytes += writer.out.size();
        for (const std::uint32_t root : roots) {
            setRef(slots, slot++, static_cast<std::uint32_t>(objectBase + root));
        }
    }
    insertedBytes = bytes - out.size();
    insertions.push_back({out.size(), {}, bytes - start});
}

void BinaryPlist::Writer::renumber(std::size_t byteBase, const OffsetList::Slots& placed, std::size_t placedFrom,
                                   std::size_t objectBase)
{
    std::uint8_t* bytes = out.data();
    const auto width = static_cast<std::size_t>(refSize);
    for (std::size_t object = 0; object < offsets.size(); ++object) {
        const std::size_t at = offsets[object];
        placed.set(placedFrom + object, byteBase + at);
        const std::uint8_t marker = bytes[at];
        if (marker >> 4 != Format::markerArray >> 4 && marker >> 4 != Format::markerDict >> 4) {
            continue;
        }
        std::size_t pos = at + 1;
        std::uint64_t members = marker & 0x0F;
        if (members == 0x0F) {
            const std::size_t size = std::size_t{1} << (bytes[pos] & 0x0F);
            members = Format::readBigEndian(bytes + pos + 1, size);
            pos += 1 + size;
        }
        const std::uint64_t refs = marker >> 4 == Format::markerDict >> 4 ? members * 2 : members;
        for (std::uint64_t i = 0; i < refs; ++i) {
            std::uint8_t* ref = bytes + pos + i * width;
            Format::storeBigEndian(ref, Format::readBigEndian(ref, width) + objectBase, width);
        }
    }
}

std::vector<std::span<const std::uint8_t>> BinaryPlist::Writer::pieces() const
{
    std::vector<std::span<const std::uint8_t>> list;
    std::size_t from = 0;
    for (const Insertion& insertion : insertions) {
        list.emplace_back(out.data() + from, insertion.at - from);
        for (const auto& part : insertion.parts) {
            list.emplace_back(part->out.data(), part->out.size());
        }
        from = insertion.at;
    }
    list.emplace_back(out.data() + from, out.size() - from);
    return list;
}

std::uint64_t BinaryPlist::Writer::placeOwnBytes() const
{
    std::uint64_t at = 0;
    std::size_t from = 0;
    for (const Insertion& insertion : insertions) {
        (*placer)(at, std::span<const std::uint8_t>(out.data() + from, insertion.at - from));
        at += insertion.at - from + insertion.bytes;
        from = insertion.at;
    }
    (*placer)(at, std::span<const std::uint8_t>(out.data() + from, out.size() - from));
    return at + out.size() - from;
}

std::vector<std::uint8_t> BinaryPlist::Writer::take()
{
    if (insertions.empty()) {
        return out.take();
    }
    std::size_t size = 0;
    for (const auto& piece : pieces()) {
        size += piece.size();
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    for (const auto& piece : pieces()) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

} // namespace qf
