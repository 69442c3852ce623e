#pragma once

#include "core/KeyedValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class DecodeCrew;

// The compact binary property-list format ("bplist00").
struct BinaryPlist {
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Deeper nesting is refused on both sides, so nothing written here is unreadable here.
    static constexpr int maxDepth = 256;

    class Writer;

    // An object written, by its number.
    struct Object {
        std::uint32_t number;
    };

    // Writes a record's objects straight into the output, in the order and the form the writer gives
    // the value tree of the same record, so the bytes are the same without that tree being built.
    // Records write through it with the calls KeyedValue::Builder offers.
    class Encoder {
    public:
        using Value = Object;

        // The members of a dictionary, added in order; the key goes before its value, as in a tree.
        class Members {
        public:
            template <class Write> void add(std::string_view key, Write write)
            {
                const Object keyObject = encoder.key(key);
                encoder.setMember(*this, keyObject, write());
            }

        private:
            friend class Encoder;
            Members(Encoder& encoder, Object object, std::size_t refsAt, std::size_t count)
                : encoder(encoder), object(object), refsAt(refsAt), count(count)
            {}

            Encoder& encoder;
            Object object;
            std::size_t refsAt; // where the dictionary's references go in the output
            std::size_t count;
            std::size_t added = 0;
        };

        Object boolean(bool value);
        Object text(std::string_view text);
        Object integer(std::int64_t value);
        Object real(double value);
        Object date(double seconds);
        // A dictionary of exactly `count` members, which fill(Members&) adds.
        template <class Fill> Object dictionary(std::size_t count, Fill fill)
        {
            Members members = beginDictionary(count);
            fill(members);
            return endDictionary(members);
        }

    private:
        friend class Writer;
        Encoder(Writer& writer, int depth) : writer(writer), depth(depth) {}

        Object key(std::string_view text);
        Members beginDictionary(std::size_t count);
        void setMember(Members& members, Object key, Object value);
        Object endDictionary(const Members& members);
        void checkDepth() const;

        Writer& writer;
        int depth;
    };

    // A long list whose elements are encoded one at a time as they are written, so that the value
    // tree of the whole list never exists at once. It is written in place of `placeholder`, an empty
    // array of the tree given to write. `element` gives an element's tree; `write`, when given,
    // writes the same element straight through an Encoder instead, and the tree is then built only
    // for the few elements that estimate the list's size.
    struct Deferred {
        const KeyedValue* placeholder;
        std::size_t count;
        std::function<KeyedValue(std::size_t)> element;
        std::function<Object(Encoder&, std::size_t)> write = {};

        static const Deferred* find(std::span<const Deferred> lists, const KeyedValue& value);
    };

    // Throws Error when a string is not valid UTF-8 or the tree is nested too deeply.
    static std::vector<std::uint8_t> write(const KeyedValue& root, std::span<const Deferred> deferred = {});
    // The same bytes put at their offsets through `place` as they become final: the ranges of a long
    // list are written one after another, each placed and let go before the next, so the whole output
    // is never held at once. Returns the size of the whole; bytes placed past it are not part of it.
    static std::uint64_t writeTo(const KeyedValue& root, std::span<const Deferred> deferred,
                                 const std::function<void(std::uint64_t, std::span<const std::uint8_t>)>& place);

    // Throws Error for anything that is not a well-formed binary property list; never reads outside `bytes`.
    static KeyedValue read(std::span<const std::uint8_t> bytes);

    class Reader;

    // One object of a document, read where it lies, with the reading interface of KeyedValue: records
    // decode from it without a value tree being built first. The objects a decoder visits are checked
    // as read() checks them; the ones it never asks for are not looked at. Valid while its document is.
    class Node {
    public:
        // Each throws DecodingError::typeMismatch for another type, Error for a damaged object.
        bool asBool() const;
        std::int64_t asInteger() const;
        double asReal() const; // an integer reads as a real too
        std::string asString() const;
        // The same text without a copy of its own where it can be: an ASCII text is seen where it
        // lies in the document, another is converted into `scratch`. Valid while both are.
        std::string_view asText(std::string& scratch) const;
        double asDate() const;
        std::vector<Node> asArray() const;
        // The length of an array, without looking at its elements.
        std::size_t arrayCount() const;
        std::optional<Node> find(std::string_view key) const;
        Node at(std::string_view key) const; // a missing key throws DecodingError::keyNotFound

        // `T::decode` of the first `limit` elements of this array, in order; every element is checked
        // as asArray checks them. A long list is decoded in consecutive ranges by the document's
        // crew, each range through a reader of its own that shares the checks of this one: containers
        // are still claimed once, and the budgets are shared out between the readers. The error of
        // the first failing range is the one thrown, DecodeCrew::Stopped when the crew stopped.
        template <class T> std::vector<T> decodeEach(std::size_t limit) const;

    private:
        friend class Reader;
        Node(Reader* reader, std::uint64_t index, int depth) : reader_(reader), index_(index), depth_(depth) {}

        static std::size_t partsFor(std::size_t count);
        // Maps in the pages of fresh memory in one call.
        static void mapIn(void* data, std::size_t bytes);
        // The shortest list whose records are laid out in record arenas.
        static constexpr std::size_t arenaListLength = 4096;
        // The elements of this array before asArray's check that no container among them is named
        // twice; claim() makes that check for one of them.
        std::vector<Node> unclaimedElements() const;
        void claim() const;
        // Hands each range's nodes over to the reader of its range before decoding it; each thread
        // of the crew lays out its records in an arena of its own when `inArenas`.
        static void forEachPart(std::span<Node> nodes, std::size_t parts, bool inArenas,
                                const std::function<void(std::size_t, std::size_t, std::span<const Node>)>& decode);

        Reader* reader_;
        std::uint64_t index_;
        int depth_;
    };

    // The bytes of a binary property list, opened for reading in place; they must outlive the document.
    class Document {
    public:
        // Throws Error when the header, trailer or offset table is not sound.
        explicit Document(std::span<const std::uint8_t> bytes);
        ~Document();
        Document(const Document&) = delete;
        Document& operator=(const Document&) = delete;

        Node root() const;
        // The crew that decodes the long lists read from now on; by default one of defaultThreads.
        void decodeWith(std::shared_ptr<const DecodeCrew> crew);

    private:
        std::unique_ptr<Reader> reader_;
    };
};

} // namespace qf

#include "core/BinaryPlistDecodeEach.h"
