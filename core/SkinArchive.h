#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

namespace qf {

// Read-only reader of the ZIP archives that skins and preset packs come in: stored and raw
// DEFLATE entries only; no ZIP64, multi-disk archives or encryption. Archives come from anywhere,
// so every field read from the file is checked against its bounds before use.
class SkinArchive {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Entry {
        std::string name;
        std::uint16_t method = 0;
        std::uint16_t flags = 0;
        std::int64_t compressedSize = 0;
        std::int64_t size = 0;
        std::int64_t headerOffset = 0;

        bool isDirectory() const;
        // The last path piece, lower-cased; only ever used as a lookup key, never as a path.
        std::string fileName() const;

        bool operator==(const Entry&) const = default;
    };

    class Failure : public std::exception {
    public:
        enum class Kind { unsupported, encrypted, tooLarge, inflate, notAnArchive, truncated };

        explicit Failure(Kind kind, std::string entryName = {});

        Kind kind() const { return kind_; }
        const std::string& entryName() const { return entryName_; }
        // The case name, followed by the entry name in quotes and parentheses for the cases that carry one.
        const std::string& text() const { return text_; }
        const char* what() const noexcept override { return text_.c_str(); }

        bool operator==(const Failure& other) const { return kind_ == other.kind_ && entryName_ == other.entryName_; }

    private:
        Kind kind_;
        std::string entryName_;
        std::string text_;
    };

    static constexpr std::int64_t maxEntrySize = 0x4000000;
    // Bounds what all reads of one archive may allocate together, so that many entries pointing at
    // the same dense stream cannot exhaust memory.
    static constexpr std::int64_t defaultDecodeBudget = 4 * maxEntrySize;

    explicit SkinArchive(Bytes data, std::int64_t decodeBudget = defaultDecodeBudget);

    const Bytes& data() const { return data_; }
    const std::vector<Entry>& entries() const { return entries_; }
    std::int64_t decodeBudgetLeft() const { return budgetLeft_; }

    // The entry's uncompressed bytes; the entry must come from this archive's entries.
    Bytes read(const Entry& entry);

private:
    std::vector<Entry> readDirectory() const;
    std::uint16_t u16(std::int64_t offset) const;
    std::uint32_t u32(std::int64_t offset) const;
    std::span<const std::uint8_t> slice(std::int64_t offset, std::int64_t length) const;
    void spend(std::int64_t bytes, const Entry& entry);

    Bytes data_;
    std::vector<Entry> entries_;
    std::int64_t budgetLeft_;
};

} // namespace qf
