/*
 * Reads a binary property list where it lies. The constructor checks the header, trailer and
 * offset table and sets a budget of values and one of text bytes. readObject builds a KeyedValue
 * from an object by the high nibble of its marker, descending through readArray and
 * readDictionary, while member, membersOf and asciiKey look into dictionaries without building
 * them. Every object is reached through position, which checks depth and offset; locate also
 * spends one value, and texts and data spend text bytes. forEachPart splits a long list among
 * borrowing readers that share the lender's claim bitmap, each taking a share of its budgets and
 * giving back what it left unspent.
 */
#include "core/BinaryPlistReader.h"

#include "core/DecodingError.h"
#include "core/Pages.h"
#include "core/RecordArena.h"
#include "core/Unicode.h"

#include <bit>
#include <cstring>

namespace qf {
namespace {

using Format = BinaryPlistFormat;

} // namespace

BinaryPlist::Reader::Reader(std::span<const std::uint8_t> bytes) : bytes(bytes)
{
    // The file must hold at least the eight-byte header and the 32-byte trailer, and begin with
    // the magic.
    if (bytes.size() < Format::headerSize + Format::trailerSize ||
        std::memcmp(bytes.data(), Format::magic.data(), Format::magic.size()) != 0) {
        throw Error("The file is not a binary property list.");
    }
    // The trailer holds the offset width at byte 6, the reference width at byte 7, then three
    // eight-byte numbers: object count, top object and offset table position.
    const std::uint8_t* trailer = bytes.data() + bytes.size() - Format::trailerSize;
    offsetSize = trailer[6];
    refSize = trailer[7];
    objectCount = Format::readBigEndian(trailer + 8, 8);
    top = Format::readBigEndian(trailer + 16, 8);
    tableOffset = Format::readBigEndian(trailer + 24, 8);
    const std::uint64_t tableEnd = bytes.size() - Format::trailerSize;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) {
        damaged("bad integer sizes in the trailer");
    }
    // The table must hold objectCount offsets between its start and the trailer; dividing rather
    // than multiplying keeps the test from overflowing: 30 bytes of table with three-byte offsets
    // allow at most 10 objects.
    if (tableOffset < Format::headerSize || tableOffset > tableEnd || objectCount == 0 ||
        objectCount > (tableEnd - tableOffset) / offsetSize || top >= objectCount) {
        damaged("the offset table does not fit the file");
    }
    // Without shared containers every value but the top one uses at least one byte of reference.
    valueBudget = bytes.size();
    // Text bytes may reach sixteen times the file size plus one MiB: a 1,000,000-byte file allows
    // 17,048,576.
    byteBudget = 16 * bytes.size() + (1u << 20);
}

// The borrower keeps the lender's layout and shares its claims and crew, but starts with empty key
// and member caches and no cycle table of its own.
BinaryPlist::Reader::Reader(const Reader& lender, std::uint64_t values, std::uint64_t textBytes)
    : bytes(lender.bytes), top(lender.top), offsetSize(lender.offsetSize), refSize(lender.refSize),
      objectCount(lender.objectCount), tableOffset(lender.tableOffset), valueBudget(values), byteBudget(textBytes),
      claims(lender.claims), crew(lender.crew)
{}

void BinaryPlist::Reader::forEachPart(
    std::span<Node> nodes, std::size_t parts, bool inArenas,
    const std::function<void(std::size_t, std::size_t, std::span<const Node>)>& decode)
{
    if (parts <= 1) {
        // A single part is decoded on the calling thread, with the nodes still pointing at this
        // reader and its whole budgets.
        const RecordArena::Scope arena(inArenas);
        decode(0, 0, nodes);
        return;
    }
    // Each part gets an equal share, and the remainder stays unused: a budget of 1000 over 3 parts
    // gives 333 each.
    const std::uint64_t valueShare = valueBudget / parts;
    const std::uint64_t byteShare = byteBudget / parts;
    std::vector<std::unique_ptr<Reader>> readers;
    for (std::size_t part = 0; part < parts; ++part) {
        readers.push_back(std::make_unique<Reader>(*this, valueShare, byteShare));
    }
    // The crew runs the body once per part, each with its own part number.
    crew->run(parts, inArenas, [&](std::size_t part) {
        // The bounds split the nodes evenly without gaps: 10 nodes in 3 parts give ranges 0 to 3,
        // 3 to 6 and 6 to 10.
        const std::size_t first = nodes.size() * part / parts;
        const std::size_t last = nodes.size() * (part + 1) / parts;
        const std::span<Node> range = nodes.subspan(first, last - first);
        // Rebinding the nodes makes each range spend the budgets and fill the caches of its own
        // reader, not the lender's.
        for (Node& node : range) {
            node.reader_ = readers[part].get();
        }
        decode(part, first, range);
    });
    for (const auto& reader : readers) {
        // The lender is charged what each borrower spent: a share of 333 with 300 left costs the
        // lender 33.
        valueBudget -= valueShare - reader->valueBudget;
        byteBudget -= byteShare - reader->byteBudget;
    }
}

std::string BinaryPlist::Reader::text(const Node& node)
{
    std::optional<std::string> text = readText(node.index_, node.depth_);
    // An object that is not a text is read as a value instead, whose asString reports the
    // mismatch.
    return text ? std::move(*text) : value(node).asString();
}

std::string_view BinaryPlist::Reader::textView(const Node& node, std::string& scratch)
{
    // An ASCII text is returned as a view into the file bytes; a UTF-16 text is converted into
    // scratch, and the view then lives only as long as scratch.
    std::uint64_t pos = locate(node.index_, node.depth_);
    const std::uint8_t marker = bytes[pos - 1];
    switch (marker >> 4) {
    case Format::markerAscii >> 4: {
        const std::uint64_t size = readCount(marker, pos);
        require(pos, size);
        spend(size);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data() + pos), size);
        if (!Unicode::isAscii(text)) {
            damaged("an ASCII text holds other characters");
        }
        return text;
    }
    case Format::markerUtf16 >> 4:
        scratch = readUtf16(marker, pos);
        return scratch;
    default:
        return value(node).asString(); // throws the type mismatch
    }
}

std::pair<std::uint64_t, std::uint64_t> BinaryPlist::Reader::arrayHead(const Node& node)
{
    // position rather than locate: looking at an array's head spends no value budget.
    std::uint64_t pos = position(node.index_, node.depth_);
    const std::uint8_t marker = bytes[pos - 1];
    if (marker >> 4 != Format::markerArray >> 4) {
        // For a node that is not an array, asArray on its value reports the mismatch; the throw
        // that follows covers any value it lets through.
        value(node).asArray();
        throw DecodingError::typeMismatch("Array");
    }
    const std::uint64_t count = readCount(marker, pos);
    // count references must fit between pos and the offset table; dividing keeps a huge count from
    // overflowing.
    if (count > (tableOffset - pos) / refSize) {
        damaged("an object runs past the end of its area");
    }
    return {count, pos};
}

std::vector<BinaryPlist::Node> BinaryPlist::Reader::elements(const Node& node, bool claimed)
{
    const auto [count, pos] = arrayHead(node);
    std::vector<Node> children;
    children.reserve(count);
    // The reserved storage is mapped in at once so the loop does not fault page by page.
    Pages::populateForWrite(children.data(), children.capacity() * sizeof(Node));
    for (std::uint64_t i = 0; i < count; ++i) {
        children.push_back(Node(this, readRef(pos + i * refSize), node.depth_ + 1));
        // With claimed false, the caller claims each element itself, as decodeEach does.
        if (claimed) {
            claimIfContainer(children.back());
        }
    }
    return children;
}

std::optional<BinaryPlist::Node> BinaryPlist::Reader::member(const Node& node, std::string_view key)
{
    Members& members = membersOf(node);
    // Records ask for their keys in the order they write them, so the search starts after the
    // member found last.
    for (std::uint32_t k = 0, i = members.next; k < members.count; ++k, ++i) {
        if (i >= members.count) {
            i = 0;
        }
        if (members.keys[i] == key) {
            members.next = i + 1;
            return Node(this, members.values[i], node.depth_ + 1);
        }
    }
    // When every member is cached, a key not found among them is not in the dictionary.
    if (members.complete) {
        return std::nullopt;
    }
    std::uint64_t pos = position(node.index_, node.depth_);
    const std::uint64_t count = readCount(bytes[pos - 1], pos);
    // Only members past the cached ones are read from the bytes, and keyEquals also compares keys
    // in UTF-16.
    for (std::uint64_t i = members.count; i < count; ++i) {
        if (keyEquals(readRef(pos + i * refSize), node.depth_ + 1, key)) {
            return Node(this, readRef(pos + (count + i) * refSize), node.depth_ + 1);
        }
    }
    return std::nullopt;
}

BinaryPlist::Reader::Members& BinaryPlist::Reader::membersOf(const Node& node)
{
    // Each dictionary has one of eight slots, picked by its index modulo 8; another dictionary
    // landing there replaces it.
    Members& members = recentMembers[node.index_ % recentMembers.size()];
    if (members.index == node.index_ && members.depth == node.depth_) {
        return members;
    }
    std::uint64_t pos = position(node.index_, node.depth_);
    const std::uint8_t marker = bytes[pos - 1];
    if (marker >> 4 != Format::markerDict >> 4) {
        value(node).asDictionary();
        throw DecodingError::typeMismatch("Dictionary");
    }
    const std::uint64_t count = readCount(marker, pos);
    // A dictionary holds two references per member, so its count is bounded by half the references
    // that fit.
    if (count > (tableOffset - pos) / refSize / 2) {
        damaged("an object runs past the end of its area");
    }
    // The slot is marked empty while it is refilled, so a throw from asciiKey cannot leave
    // half-filled members that a later lookup would match.
    members.index = std::numeric_limits<std::uint64_t>::max();
    members.count = 0;
    members.next = 0;
    // Filling stops at the first UTF-16 key or after 12 members; member reads the rest straight
    // from the bytes.
    for (std::uint64_t i = 0; i < count && i < Members::capacity; ++i) {
        const std::optional<std::string_view> key = asciiKey(readRef(pos + i * refSize), node.depth_ + 1);
        if (!key) {
            break;
        }
        members.keys[i] = *key;
        members.values[i] = readRef(pos + (count + i) * refSize);
        ++members.count;
    }
    members.complete = members.count == count;
    members.index = node.index_;
    members.depth = node.depth_;
    return members;
}

void BinaryPlist::Reader::damaged(const std::string& what)
{
    throw Error("The property list is damaged: " + what + ".");
}

void BinaryPlist::Reader::claim(std::uint64_t index)
{
    // The bitmap, one bit per object, is made once and shared with every borrower: 100 objects
    // take 2 words.
    std::call_once(claims->made,
                   [&] { claims->words = std::make_unique<std::atomic<std::uint64_t>[]>(objectCount / 64 + 1); });
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    // fetch_or returns the word as it was, so a bit already set means the container was claimed
    // before.
    if (claims->words[index / 64].fetch_or(bit, std::memory_order_relaxed) & bit) {
        damaged("an array or dictionary is referred to twice");
    }
}

std::optional<std::string_view> BinaryPlist::Reader::asciiKey(std::uint64_t index, int depth)
{
    if (depth > maxDepth) {
        throw Error("The property list is nested too deeply.");
    }
    // The top six bits of the product pick one of the 64 slots; a key landing in a taken slot
    // replaces the text there.
    KeyText& known = keyTexts[(index * 0x9E3779B97F4A7C15ULL) >> 58];
    if (known.index == index) {
        return known.text;
    }
    std::uint64_t pos = position(index, depth);
    const std::uint8_t marker = bytes[pos - 1];
    switch (marker >> 4) {
    case Format::markerAscii >> 4: {
        const std::uint64_t size = readCount(marker, pos);
        require(pos, size);
        // The cached text is a view into the file bytes, valid as long as those bytes.
        known = {index, std::string_view(reinterpret_cast<const char*>(bytes.data() + pos), size)};
        return known.text;
    }
    case Format::markerUtf16 >> 4:
        // UTF-16 keys are not cached: keyEquals decodes them, and membersOf stops filling at them.
        return std::nullopt;
    default:
        damaged("a dictionary key is not a text");
    }
}

bool BinaryPlist::Reader::keyEquals(std::uint64_t index, int depth, std::string_view key)
{
    if (const auto text = asciiKey(index, depth)) {
        return *text == key;
    }
    std::uint64_t pos = position(index, depth);
    return readUtf16(bytes[pos - 1], pos) == key;
}

std::optional<std::string> BinaryPlist::Reader::readText(std::uint64_t index, int depth)
{
    // locate spends one value of the budget for the text being read.
    const std::uint64_t pos = locate(index, depth);
    const std::uint8_t marker = bytes[pos - 1];
    switch (marker >> 4) {
    case Format::markerAscii >> 4:
        return readAscii(marker, pos);
    case Format::markerUtf16 >> 4:
        return readUtf16(marker, pos);
    default:
        return std::nullopt;
    }
}

std::string BinaryPlist::Reader::readKey(std::uint64_t index, int depth)
{
    std::optional<std::string> key = readText(index, depth);
    if (!key) {
        damaged("a dictionary key is not a text");
    }
    return std::move(*key);
}

KeyedValue BinaryPlist::Reader::readObject(std::uint64_t index, int depth)
{
    std::uint64_t pos = locate(index, depth);
    const std::uint8_t marker = bytes[pos - 1];
    // The high nibble names the type, the low nibble a size or count.
    switch (marker >> 4) {
    case 0x0:
        return readSimple(marker);
    case Format::markerInt >> 4:
        return {readInteger(marker, pos)};
    case Format::markerReal8 >> 4:
        return {readReal(marker, pos)};
    case Format::markerDate >> 4:
        // Only the eight-byte date marker is accepted.
        if (marker != Format::markerDate) {
            damaged("a date has the wrong size");
        }
        require(pos, 8);
        return {KeyedValue::Date{std::bit_cast<double>(Format::readBigEndian(bytes.data() + pos, 8))}};
    case Format::markerData >> 4: {
        const std::uint64_t size = readCount(marker, pos);
        require(pos, size);
        spend(size);
        // The data is copied out only after its size has been checked against the object area and
        // spent from the budget.
        return {KeyedValue::Data(bytes.begin() + pos, bytes.begin() + pos + size)};
    }
    case Format::markerAscii >> 4:
        return {readAscii(marker, pos)};
    case Format::markerUtf16 >> 4:
        return {readUtf16(marker, pos)};
    case Format::markerArray >> 4:
        return readArray(index, marker, pos, depth);
    case Format::markerDict >> 4:
        return readDictionary(index, marker, pos, depth);
    default:
        damaged("an object has an unsupported type");
    }
}

KeyedValue BinaryPlist::Reader::readSimple(std::uint8_t marker)
{
    switch (marker) {
    case Format::markerNull:
        return {};
    case Format::markerFalse:
        return {false};
    case Format::markerTrue:
        return {true};
    default:
        damaged("an object has an unsupported type");
    }
}

std::int64_t BinaryPlist::Reader::readInteger(std::uint8_t marker, std::uint64_t pos) const
{
    // The low nibble is a power of two: 0 to 4 give sizes of 1, 2, 4, 8 and 16 bytes.
    const unsigned power = marker & 0x0F;
    if (power > 4) {
        damaged("an integer has the wrong size");
    }
    const std::size_t size = std::size_t{1} << power;
    require(pos, size);
    if (size < 8) {
        // Integers of 1, 2 and 4 bytes are read as unsigned; eight bytes are taken as two's
        // complement.
        return static_cast<std::int64_t>(Format::readBigEndian(bytes.data() + pos, size));
    }
    if (size == 8) {
        return static_cast<std::int64_t>(Format::readBigEndian(bytes.data() + pos, 8));
    }
    // Sixteen-byte integers are accepted when their value fits in 64 bits.
    const std::uint64_t high = Format::readBigEndian(bytes.data() + pos, 8);
    const std::uint64_t low = Format::readBigEndian(bytes.data() + pos + 8, 8);
    // The high half must be the sign of the low half: for -1 both halves are all ones and it is
    // accepted, while 2^63 has a zero high half with a low half above the int64 maximum and is
    // refused.
    const bool negative = low > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (high != (negative ? ~std::uint64_t{0} : 0)) {
        damaged("an integer does not fit in 64 bits");
    }
    return static_cast<std::int64_t>(low);
}

double BinaryPlist::Reader::readReal(std::uint8_t marker, std::uint64_t pos) const
{
    if (marker == Format::markerReal4) {
        require(pos, 4);
        // A four-byte real is read as a float and widened to double.
        return std::bit_cast<float>(static_cast<std::uint32_t>(Format::readBigEndian(bytes.data() + pos, 4)));
    }
    if (marker != Format::markerReal8) {
        damaged("a real has the wrong size");
    }
    require(pos, 8);
    return std::bit_cast<double>(Format::readBigEndian(bytes.data() + pos, 8));
}

std::string BinaryPlist::Reader::readAscii(std::uint8_t marker, std::uint64_t pos)
{
    const std::uint64_t size = readCount(marker, pos);
    require(pos, size);
    spend(size);
    std::string text(reinterpret_cast<const char*>(bytes.data() + pos), size);
    if (!Unicode::isAscii(text)) {
        damaged("an ASCII text holds other characters");
    }
    return text;
}

std::string BinaryPlist::Reader::readUtf16(std::uint8_t marker, std::uint64_t pos)
{
    const std::uint64_t units = readCount(marker, pos);
    // Each unit is two bytes, so the count is bounded by half the bytes left before the offset
    // table.
    if (units > (tableOffset - pos) / 2) {
        damaged("an object runs past the end of its area");
    }
    // A UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair, two units, becomes four),
    // so units * 3 bounds the text spent and reserved.
    spend(units * 3);
    std::string text;
    text.reserve(units * 3);
    if (!Unicode::appendUtf16BigEndian(bytes.subspan(pos, units * 2), text)) {
        damaged("a text holds an unpaired surrogate");
    }
    return text;
}

template <typename Visit>
void BinaryPlist::Reader::readContainer(std::uint64_t index, std::uint64_t slots, std::uint64_t pos, Visit visit)
{
    // The container's slots of references must all lie before the offset table.
    if (slots > (tableOffset - pos) / refSize) {
        damaged("an object runs past the end of its area");
    }
    // Made on the first container read: the readers of a long list's ranges mostly hand out
    // scalars, and a table of every object for each of them would cost more than their work.
    if (onPath.empty()) {
        onPath.assign(objectCount, false);
    }
    // A container already on the path of the current read was reached through itself.
    if (onPath[index]) {
        damaged("the objects refer to each other in a cycle");
    }
    onPath[index] = true;
    visit(pos);
    // The mark lasts only while the container is being read, so only the path being read is
    // tested.
    onPath[index] = false;
}

KeyedValue BinaryPlist::Reader::readArray(std::uint64_t index, std::uint8_t marker, std::uint64_t pos, int depth)
{
    const std::uint64_t count = readCount(marker, pos);
    KeyedValue::Array array;
    readContainer(index, count, pos, [&](std::uint64_t at) {
        array.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t child = readRef(at + i * refSize);
            // A child container is claimed before it is read, so a second reference to it fails at
            // claim.
            if (isContainer(child, depth + 1)) {
                claim(child);
            }
            array.push_back(readObject(child, depth + 1));
        }
    });
    return {std::move(array)};
}

KeyedValue BinaryPlist::Reader::readDictionary(std::uint64_t index, std::uint8_t marker, std::uint64_t pos, int depth)
{
    const std::uint64_t count = readCount(marker, pos);
    KeyedValue::Dictionary dictionary;
    // count * 2 slots must not overflow.
    if (count > std::numeric_limits<std::uint64_t>::max() / 2) {
        damaged("an object runs past the end of its area");
    }
    readContainer(index, count * 2, pos, [&](std::uint64_t at) {
        dictionary.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            // readKey refuses a key that is not a text.
            std::string key = readKey(readRef(at + i * refSize), depth + 1);
            dictionary.emplace_back(std::move(key), readObject(readRef(at + (count + i) * refSize), depth + 1));
        }
    });
    return {std::move(dictionary)};
}

KeyedValue BinaryPlist::read(std::span<const std::uint8_t> bytes)
{
    // The whole tree is read from the top object, under the budgets the constructor set.
    return Reader(bytes).tree();
}

} // namespace qf
