/*
 * Reads a ZIP archive held wholly in memory. The constructor finds the end record and walks the
 * central directory into a list of entries. read() later finds one entry's data through its local
 * header, then either copies it as stored or inflates it from raw DEFLATE. Every offset and length
 * taken from the file goes through slice(), which throws a truncated Failure instead of reading
 * out of range. Stored reads and non-empty deflated reads first draw their declared size from a
 * per-archive decode budget. Every problem surfaces as a thrown Failure whose kind names the case.
 */
#include "core/SkinArchive.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <zlib.h>

namespace qf {

namespace {

constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t directorySignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
// The end record is 22 bytes followed by a comment of at most 65535 bytes, so it starts within the
// last 22 + 65535 bytes of the data.
constexpr std::int64_t endRecordSize = 22;
constexpr std::int64_t largestComment = 65535;
// A 32-bit size field of all ones means the real value is kept in a ZIP64 extra field, which this
// reader does not parse.
constexpr std::int64_t zip64Marker = 0xFFFFFFFF;

using Kind = SkinArchive::Failure::Kind;

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::unsupported:
        return "unsupported";
    case Kind::encrypted:
        return "encrypted";
    case Kind::tooLarge:
        return "tooLarge";
    case Kind::inflate:
        return "inflate";
    case Kind::notAnArchive:
        return "notAnArchive";
    case Kind::truncated:
        return "truncated";
    }
    // Reached only by a value outside the listed enumerators.
    return "";
}

// Only these two kinds leave the name out of text(); readDirectory(), read() and slice() throw
// them without one.
bool hasName(Kind kind)
{
    return kind != Kind::notAnArchive && kind != Kind::truncated;
}

// Entry names go through ICU's UTF-8 conversion, which replaces ill-formed sequences, so the name
// handed on is valid UTF-8 whatever bytes were stored.
std::string lossyUtf8(std::span<const std::uint8_t> bytes)
{
    std::string result;
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(bytes.size())))
        .toUTF8String(result);
    return result;
}

// Starts from the last byte and shifts the earlier ones in below it, so {0x50, 0x4B, 0x05, 0x06}
// gives 0x06054B50; callers pass two or four bytes.
std::uint32_t readLe(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Scans backward from the last place a 22-byte record fits, so the match nearest the end of the
// data wins. It returns the record's offset, or nothing when the data is shorter than one record
// or no signature lies within reach; for a 100-byte file the search runs from offset 78 down to 0.
std::optional<std::int64_t> endRecord(const SkinArchive::Bytes& data)
{
    const auto length = static_cast<std::int64_t>(data.size());
    if (length < endRecordSize) {
        return std::nullopt;
    }
    const std::int64_t lowest = std::max<std::int64_t>(0, length - (endRecordSize + largestComment));
    for (std::int64_t i = length - endRecordSize; i >= lowest; --i) {
        if (readLe(std::span(data).subspan(static_cast<std::size_t>(i), 4)) == endSignature) {
            return i;
        }
    }
    return std::nullopt;
}

// Decodes raw DEFLATE that must yield exactly `size` bytes; a stream that yields fewer or more, or
// is corrupt, fails. The output grows with the data actually decoded, so a lying size costs nothing.
std::optional<SkinArchive::Bytes> inflateExactly(std::span<const std::uint8_t> in, std::size_t size)
{
    z_stream stream{};
    // Negative window bits select raw DEFLATE without a zlib header, the form ZIP entries use.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    // Calls inflateEnd on every return path once initialisation has succeeded.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    // Starts at no more than 64 KiB and doubles toward size as data arrives, so a size of 200000
    // grows through 65536 and 131072 to 200000.
    SkinArchive::Bytes out(std::min<std::size_t>(size, 1 << 16));
    std::size_t produced = 0;
    for (;;) {
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Counted from the free space left, so produced covers everything written into the buffer
        // so far.
        produced = out.size() - stream.avail_out;
        if (status == Z_STREAM_END) {
            return produced == size ? std::optional(std::move(out)) : std::nullopt;
        }
        if ((status != Z_OK && status != Z_BUF_ERROR) || stream.avail_out > 0) {
            // Corrupt, or the input ran out before the declared size was reached.
            return std::nullopt;
        }
        if (produced == size) {
            // Full; the stream may end here but must not hold one byte more.
            std::uint8_t extra = 0;
            stream.next_out = &extra;
            stream.avail_out = 1;
            const int last = inflate(&stream, Z_FINISH);
            // Exact when the probe byte stayed unwritten, meaning the stream either ended there or
            // had nothing more to give.
            const bool exact = stream.avail_out == 1 && (last == Z_STREAM_END || last == Z_BUF_ERROR);
            return exact ? std::optional(std::move(out)) : std::nullopt;
        }
        // Reached only with the buffer full and still short of size, so doubling, capped at size,
        // leaves room for the next call.
        out.resize(std::min(size, out.size() * 2));
    }
}

} // namespace

// text_ is built once here, for example tooLarge("main.bmp") for a named kind or plain truncated
// otherwise, so what() can hand out a pointer that stays valid.
SkinArchive::Failure::Failure(Kind kind, std::string entryName)
    : kind_(kind), entryName_(std::move(entryName)), text_(kindName(kind))
{
    if (hasName(kind)) {
        text_ += "(\"" + entryName_ + "\")";
    }
}

bool SkinArchive::Entry::isDirectory() const
{
    // A name ending in either kind of slash counts as a directory; an empty name does not.
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

std::string SkinArchive::Entry::fileName() const
{
    // Trailing separators are skipped first, so "Skins/Base/" yields "base" and a name made only
    // of separators yields an empty string. "Skin/Main.BMP" yields "main.bmp", lower-cased with
    // ICU's root locale.
    const auto end = name.find_last_not_of("/\\");
    if (end == std::string::npos) {
        return {};
    }
    const auto separator = name.find_last_of("/\\", end);
    const auto start = separator == std::string::npos ? 0 : separator + 1;
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(name.data() + start, static_cast<std::int32_t>(end + 1 - start)))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

// The directory is read here, so a malformed archive throws from the constructor and entries() is
// complete before any read() spends from the budget.
SkinArchive::SkinArchive(Bytes data, std::int64_t decodeBudget) : data_(std::move(data)), budgetLeft_(decodeBudget)
{
    entries_ = readDirectory();
}

std::vector<SkinArchive::Entry> SkinArchive::readDirectory() const
{
    // A missing end record, or a directory record without its signature, means the data is not a
    // ZIP archive; a field lying past the end throws truncated from slice().
    const auto end = endRecord(data_);
    if (!end) {
        throw Failure(Kind::notAnArchive);
    }
    // The end record holds the total entry count at offset 10 and the directory's start at offset
    // 16. The count is 16 bits, so at most 65535 entries are listed, and duplicates are kept.
    const std::uint16_t count = u16(*end + 10);
    std::int64_t position = u32(*end + 16);
    std::vector<Entry> entries;
    // Each record takes at least 46 bytes, which bounds what a lying count can make us reserve.
    entries.reserve(std::min<std::size_t>(count, data_.size() / 46));
    for (std::uint16_t i = 0; i < count; ++i) {
        if (u32(position) != directorySignature) {
            throw Failure(Kind::notAnArchive);
        }
        // Central directory fields sit at fixed offsets; the name follows the 46-byte fixed part,
        // and the next record follows this one's name, extra field and comment.
        const std::int64_t nameLength = u16(position + 28);
        const std::int64_t extraLength = u16(position + 30);
        const std::int64_t commentLength = u16(position + 32);
        Entry entry;
        entry.name = lossyUtf8(slice(position + 46, nameLength));
        entry.method = u16(position + 10);
        entry.flags = u16(position + 8);
        entry.compressedSize = u32(position + 20);
        entry.size = u32(position + 24);
        entry.headerOffset = u32(position + 42);
        entries.push_back(std::move(entry));
        position += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}

SkinArchive::Bytes SkinArchive::read(const Entry& entry)
{
    // Bit 0 of the general purpose flags marks an encrypted entry.
    if (entry.flags & 1) {
        throw Failure(Kind::encrypted, entry.name);
    }
    // A compressedSize equal to the ZIP64 marker stands for a size kept elsewhere, so such an
    // entry is refused like an oversized one.
    if (entry.size > maxEntrySize || entry.compressedSize == zip64Marker) {
        throw Failure(Kind::tooLarge, entry.name);
    }
    // The local header's own name and extra lengths are read, since they may differ from the
    // central directory's; the data starts 30 bytes plus both lengths past the header.
    if (u32(entry.headerOffset) != localSignature) {
        throw Failure(Kind::notAnArchive);
    }
    const std::int64_t nameLength = u16(entry.headerOffset + 26);
    const std::int64_t extraLength = u16(entry.headerOffset + 28);
    const auto stored = slice(entry.headerOffset + 30 + nameLength + extraLength, entry.compressedSize);
    switch (entry.method) {
    case 0:
        // Stored data must be exactly as long as the declared size, and spend throws before any
        // copy when the budget cannot cover it.
        if (entry.size != entry.compressedSize) {
            throw Failure(Kind::tooLarge, entry.name);
        }
        spend(entry.size, entry);
        return Bytes(stored.begin(), stored.end());
    case 8: {
        // An empty deflated entry returns at once, without touching its stream or the budget.
        if (entry.size == 0) {
            return {};
        }
        // Charged before inflating, so a stream that then fails still uses up its declared size.
        spend(entry.size, entry);
        auto result = inflateExactly(stored, static_cast<std::size_t>(entry.size));
        if (!result) {
            throw Failure(Kind::inflate, entry.name);
        }
        return std::move(*result);
    }
    default:
        throw Failure(Kind::unsupported, entry.name);
    }
}

// Refuses without deducting: with 100 left, spending 60 leaves 40, and a further 60 throws and
// still leaves 40.
void SkinArchive::spend(std::int64_t bytes, const Entry& entry)
{
    if (bytes > budgetLeft_) {
        throw Failure(Kind::tooLarge, entry.name);
    }
    budgetLeft_ -= bytes;
}

// Both field readers go through slice, so a field running past the data throws truncated instead
// of being read.
std::uint16_t SkinArchive::u16(std::int64_t offset) const
{
    return static_cast<std::uint16_t>(readLe(slice(offset, 2)));
}

std::uint32_t SkinArchive::u32(std::int64_t offset) const
{
    return readLe(slice(offset, 4));
}

// For example, offset 10 with length 5 in 12 bytes fails, because 5 > 12 - 10.
std::span<const std::uint8_t> SkinArchive::slice(std::int64_t offset, std::int64_t length) const
{
    const auto size = static_cast<std::int64_t>(data_.size());
    // Written so that no sum can overflow: offsets and lengths come from the file.
    if (offset < 0 || length < 0 || offset > size || length > size - offset) {
        throw Failure(Kind::truncated);
    }
    return std::span(data_).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

} // namespace qf
