/*
 * Builds ZIP archive bytes in memory for tests. bytesOf and rawDeflate prepare payloads, and
 * TestZip collects entries through stored, deflated or add. bytes() lays the entries out as local
 * headers followed by their data, then a central directory, then the end record. Each field is
 * copied verbatim from its Entry, so a test can describe archives whose headers disagree with
 * their contents. Time, date and CRC-32 are always written as zero.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace qf::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes rawDeflate(const Bytes& data, int level = Z_BEST_COMPRESSION)
{
    z_stream stream{};
    // A negative window size makes zlib emit raw deflate with no zlib header or trailer, the form
    // a method-8 ZIP entry holds; 8 is the memory level.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound is the worst-case output size, so one deflate call with Z_FINISH has room for
    // everything and must return Z_STREAM_END.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Shrinks the buffer to the bytes actually produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    return out;
}

// A small ZIP writer for tests: entries are written as given, so a test can also state sizes,
// flags and methods that do not match the data.
class TestZip {
public:
    struct Entry {
        std::string name;
        Bytes payload; // as it stands in the file
        std::uint16_t method = 0;
        std::uint16_t flags = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
    };

    TestZip& stored(const std::string& name, const Bytes& data)
    {
        // Method 0 keeps the data as it is, so the compressed and uncompressed sizes are both the
        // data length.
        return add({name, data, 0, 0, size32(data), size32(data)});
    }

    TestZip& deflated(const std::string& name, const Bytes& data)
    {
        Bytes packed = rawDeflate(data);
        // The size is taken before packed is moved into the entry.
        const auto packedSize = size32(packed);
        return add({name, std::move(packed), 8, 0, packedSize, size32(data)});
    }

    TestZip& add(Entry entry)
    {
        entries_.push_back(std::move(entry));
        return *this;
    }

    Bytes bytes(const std::string& comment = {}) const
    {
        Bytes out;
        std::vector<std::uint32_t> offsets;
        for (const auto& entry : entries_) {
            // Records each local header's offset so the central directory record at the same index
            // can point back to it.
            offsets.push_back(size32(out));
            put32(out, 0x04034b50);
            // Version 20 is needed to extract.
            put16(out, 20);
            put16(out, entry.flags);
            put16(out, entry.method);
            put32(out, 0); // time and date
            put32(out, 0); // CRC-32, never checked by the reader
            put32(out, entry.compressedSize);
            put32(out, entry.size);
            put16(out, static_cast<std::uint16_t>(entry.name.size()));
            // Extra-field length, always zero.
            put16(out, 0);
            out.insert(out.end(), entry.name.begin(), entry.name.end());
            out.insert(out.end(), entry.payload.begin(), entry.payload.end());
        }
        // The central directory begins right after the last entry's data, and the end record
        // stores this offset.
        const auto directory = size32(out);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const auto& entry = entries_[i];
            put32(out, 0x02014b50);
            put16(out, 20);
            put16(out, 20);
            put16(out, entry.flags);
            put16(out, entry.method);
            put32(out, 0);
            put32(out, 0);
            put32(out, entry.compressedSize);
            put32(out, entry.size);
            put16(out, static_cast<std::uint16_t>(entry.name.size()));
            // Extra-field length, comment length, starting disk and internal attributes are zero,
            // and so are the external attributes after them.
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, 0);
            put32(out, offsets[i]);
            out.insert(out.end(), entry.name.begin(), entry.name.end());
        }
        const auto directorySize = size32(out) - directory;
        put32(out, 0x06054b50);
        // Both disk numbers are zero. Both entry counts are the number of entries truncated to 16
        // bits.
        put16(out, 0);
        put16(out, 0);
        put16(out, static_cast<std::uint16_t>(entries_.size()));
        put16(out, static_cast<std::uint16_t>(entries_.size()));
        put32(out, directorySize);
        put32(out, directory);
        // The archive comment follows the end record directly, preceded by its 16-bit length.
        put16(out, static_cast<std::uint16_t>(comment.size()));
        out.insert(out.end(), comment.begin(), comment.end());
        return out;
    }

    // Writes little-endian, low byte first: 0x1234 appends 0x34 then 0x12. Bits above 16 are
    // dropped.
    static void put16(Bytes& out, std::uint32_t value)
    {
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    }

    // Writes the low half first, so 0x04034b50 is written as 50 4b 03 04.
    static void put32(Bytes& out, std::uint32_t value)
    {
        put16(out, value & 0xFFFF);
        put16(out, value >> 16);
    }

private:
    static std::uint32_t size32(const Bytes& bytes) { return static_cast<std::uint32_t>(bytes.size()); }

    std::vector<Entry> entries_;
};

} // namespace qf::test
