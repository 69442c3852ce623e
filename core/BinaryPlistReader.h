#pragma once

#include "core/BinaryPlist.h"
#include "core/BinaryPlistFormat.h"
#include "core/DecodeCrew.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf {

// Reads the objects of a binary property list where they lie, checking each as it is reached: never
// outside the bytes, never around a cycle, no container twice, and within budgets of values and text
// bytes that a file of its size could hold.
class BinaryPlist::Reader {
public:
    // Throws Error when the header, trailer or offset table is not sound.
    explicit Reader(std::span<const std::uint8_t> bytes);

    // A reader of the same bytes for another thread, given a share of the lender's budgets and
    // claiming containers in the lender's record.
    Reader(const Reader& lender, std::uint64_t values, std::uint64_t textBytes);

    // Decodes consecutive ranges of `nodes` on threads, each through a reader of its own.
    void forEachPart(std::span<Node> nodes, std::size_t parts, bool inArenas,
                     const std::function<void(std::size_t, std::size_t, std::span<const Node>)>& decode);

    KeyedValue tree() { return value(root()); }
    Node root() { return Node(this, top, 0); }

    // What a node offers, read from the bytes. Values a node hands out are counted against the
    // budgets as the tree counts them; the containers a node only looks into are not.
    KeyedValue value(const Node& node) { return readObject(node.index_, node.depth_); }
    std::string text(const Node& node);
    std::string_view textView(const Node& node, std::string& scratch);
    // The element count of an array node and the position of its first reference.
    std::pair<std::uint64_t, std::uint64_t> arrayHead(const Node& node);
    std::vector<Node> elements(const Node& node, bool claimed = true);
    std::optional<Node> member(const Node& node, std::string_view key);

    void decodeWith(std::shared_ptr<const DecodeCrew> decoders) { crew = std::move(decoders); }

    // The writer never shares an array or a dictionary, while a list that names one record many
    // times would decode to many times the file's size: each container is read at most once.
    void claimIfContainer(const Node& node)
    {
        if (isContainer(node.index_, node.depth_)) {
            claim(node.index_);
        }
    }

private:
    struct KeyText {
        std::uint64_t index = std::numeric_limits<std::uint64_t>::max();
        std::string_view text;
    };

    // The leading members of a dictionary whose keys are ASCII, read once: a record asks its
    // dictionary for each of its keys in turn. `complete` when they are all the members.
    struct Members {
        static constexpr std::uint32_t capacity = 12;
        std::uint64_t index = std::numeric_limits<std::uint64_t>::max();
        int depth = 0;
        std::uint32_t count = 0;
        std::uint32_t next = 0;
        bool complete = false;
        std::array<std::string_view, capacity> keys;
        std::array<std::uint64_t, capacity> values;
    };

    // The containers handed out so far, one bit each, shared with the readers this one lends work to.
    struct Claims {
        std::once_flag made;
        std::unique_ptr<std::atomic<std::uint64_t>[]> words;
    };

    // The members of the last few dictionaries asked, since records nest.
    std::array<Members, 8> recentMembers;
    std::span<const std::uint8_t> bytes;
    std::array<KeyText, 64> keyTexts;
    std::uint64_t top = 0;
    std::size_t offsetSize = 0;
    std::size_t refSize = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t tableOffset = 0;
    std::uint64_t valueBudget = 0;
    std::uint64_t byteBudget = 0;
    std::vector<bool> onPath;
    std::shared_ptr<Claims> claims = std::make_shared<Claims>();
    std::shared_ptr<const DecodeCrew> crew = std::make_shared<const DecodeCrew>();

    [[noreturn]] static void damaged(const std::string& what);

    Members& membersOf(const Node& node);

    bool isContainer(std::uint64_t index, int depth) const
    {
        const std::uint8_t kind = bytes[position(index, depth) - 1] >> 4;
        return kind == BinaryPlistFormat::markerArray >> 4 || kind == BinaryPlistFormat::markerDict >> 4;
    }

    void claim(std::uint64_t index);

    // Checks that `size` bytes starting at `pos` lie inside the object area.
    void require(std::uint64_t pos, std::uint64_t size) const
    {
        if (size > tableOffset - pos) {
            damaged("an object runs past the end of its area");
        }
    }

    void spend(std::uint64_t size)
    {
        if (size > byteBudget) {
            throw Error("The property list is too large.");
        }
        byteBudget -= size;
    }

    std::uint64_t readCount(std::uint8_t marker, std::uint64_t& pos) const
    {
        if ((marker & 0x0F) != 0x0F) {
            return marker & 0x0F;
        }
        require(pos, 1);
        const std::uint8_t intMarker = bytes[pos++];
        const std::size_t size = std::size_t{1} << (intMarker & 0x0F);
        if ((intMarker & 0xF0) != BinaryPlistFormat::markerInt || size > 8) {
            damaged("a count is not an integer");
        }
        require(pos, size);
        const std::uint64_t count = BinaryPlistFormat::readBigEndian(bytes.data() + pos, size);
        pos += size;
        return count;
    }

    std::uint64_t readRef(std::uint64_t pos) const
    {
        const std::uint64_t ref = BinaryPlistFormat::readBigEndian(bytes.data() + pos, refSize);
        if (ref >= objectCount) {
            damaged("an object reference is out of range");
        }
        return ref;
    }

    // Where the object's content starts, after its marker byte.
    std::uint64_t position(std::uint64_t index, int depth) const
    {
        if (depth > maxDepth) {
            throw Error("The property list is nested too deeply.");
        }
        const std::uint64_t pos =
            BinaryPlistFormat::readBigEndian(bytes.data() + tableOffset + index * offsetSize, offsetSize);
        if (pos < BinaryPlistFormat::headerSize || pos >= tableOffset) {
            damaged("an object offset is out of range");
        }
        return pos + 1;
    }

    // Like position, counting the object against the budget.
    std::uint64_t locate(std::uint64_t index, int depth)
    {
        if (depth > maxDepth) {
            throw Error("The property list is nested too deeply.");
        }
        if (valueBudget == 0) {
            throw Error("The property list is too large.");
        }
        --valueBudget;
        return position(index, depth);
    }

    // The text of an ASCII dictionary key, in place; none for a key in UTF-16. Records share their key
    // objects, so the few keys of a file are looked up once and then remembered.
    std::optional<std::string_view> asciiKey(std::uint64_t index, int depth);
    bool keyEquals(std::uint64_t index, int depth, std::string_view key);
    // Texts are read straight into a string, without a value around them; none when the object is
    // not a text.
    std::optional<std::string> readText(std::uint64_t index, int depth);
    std::string readKey(std::uint64_t index, int depth);
    KeyedValue readObject(std::uint64_t index, int depth);
    static KeyedValue readSimple(std::uint8_t marker);
    std::int64_t readInteger(std::uint8_t marker, std::uint64_t pos) const;
    double readReal(std::uint8_t marker, std::uint64_t pos) const;
    std::string readAscii(std::uint8_t marker, std::uint64_t pos);
    std::string readUtf16(std::uint8_t marker, std::uint64_t pos);
    // Reads the references of a container and guards against cycles through it.
    template <typename Visit>
    void readContainer(std::uint64_t index, std::uint64_t slots, std::uint64_t pos, Visit visit);
    KeyedValue readArray(std::uint64_t index, std::uint8_t marker, std::uint64_t pos, int depth);
    KeyedValue readDictionary(std::uint64_t index, std::uint8_t marker, std::uint64_t pos, int depth);
};

} // namespace qf
