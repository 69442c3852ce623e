/*
 * Gives Document and Node their bodies, each call forwarding to the Reader a Node carries: a Node
 * is a handle of an object index and a depth that asks its reader for values, texts, array
 * elements and dictionary members. Document owns the one Reader built from the bytes, and root and
 * every node reached from it point at that reader, so nodes are usable only while the Document
 * lives. The static helpers partsFor, mapIn and forEachPart let decodeEach split a long list into
 * ranges, each read by a reader of its own.
 */
#include "core/BinaryPlistReader.h"

#include "core/DecodingError.h"
#include "core/Pages.h"

#include <algorithm>

namespace qf {
namespace {

// How many ranges of at least a thousand records a long list being read falls into, whatever the
// threads that share them: ranges of a few thousand records let threads that join a decode under
// way take a share of it.
constexpr std::size_t maxReadRanges = 32;

} // namespace

BinaryPlist::Document::Document(std::span<const std::uint8_t> bytes) : reader_(std::make_unique<Reader>(bytes)) {}

BinaryPlist::Document::~Document() = default;

BinaryPlist::Node BinaryPlist::Document::root() const
{
    return reader_->root();
}

void BinaryPlist::Document::decodeWith(std::shared_ptr<const DecodeCrew> crew)
{
    reader_->decodeWith(std::move(crew));
}

bool BinaryPlist::Node::asBool() const
{
    return reader_->value(*this).asBool();
}

std::int64_t BinaryPlist::Node::asInteger() const
{
    return reader_->value(*this).asInteger();
}

double BinaryPlist::Node::asReal() const
{
    return reader_->value(*this).asReal();
}

std::string BinaryPlist::Node::asString() const
{
    return reader_->text(*this);
}

std::string_view BinaryPlist::Node::asText(std::string& scratch) const
{
    return reader_->textView(*this, scratch);
}

double BinaryPlist::Node::asDate() const
{
    return reader_->value(*this).asDate();
}

std::vector<BinaryPlist::Node> BinaryPlist::Node::asArray() const
{
    return reader_->elements(*this);
}

std::size_t BinaryPlist::Node::arrayCount() const
{
    // arrayHead reads only the array's marker and count, so counting neither claims the array nor
    // spends any value budget.
    return static_cast<std::size_t>(reader_->arrayHead(*this).first);
}

std::optional<BinaryPlist::Node> BinaryPlist::Node::find(std::string_view key) const
{
    return reader_->member(*this, key);
}

BinaryPlist::Node BinaryPlist::Node::at(std::string_view key) const
{
    if (auto found = find(key)) {
        return *found;
    }
    // find gives no node when the key is missing, and at turns that into a keyNotFound error
    // carrying the key.
    throw DecodingError::keyNotFound(std::string(key));
}

std::vector<BinaryPlist::Node> BinaryPlist::Node::unclaimedElements() const
{
    // Passing false leaves every element unclaimed, so decodeEach can claim each one itself,
    // through the reader of the range it falls in.
    return reader_->elements(*this, false);
}

void BinaryPlist::Node::claim() const
{
    reader_->claimIfContainer(*this);
}

void BinaryPlist::Node::mapIn(void* data, std::size_t bytes)
{
    Pages::populateForWrite(data, bytes);
}

std::size_t BinaryPlist::Node::partsFor(std::size_t count)
{
    // One range per 1024 records, between 1 and maxReadRanges: 500 records give 0, raised to 1;
    // 5000 give 4; 100000 give 97, cut to 32.
    return std::clamp<std::size_t>(count / 1024, 1, maxReadRanges);
}

void BinaryPlist::Node::forEachPart(std::span<Node> nodes, std::size_t parts, bool inArenas,
                                    const std::function<void(std::size_t, std::size_t, std::span<const Node>)>& decode)
{
    // An empty list has no node to reach a reader through, so it is handed to decode as a single
    // empty range at part 0, index 0.
    if (nodes.empty()) {
        decode(0, 0, nodes);
        return;
    }
    // The elements of one array all carry the reader that listed them, so the first one's reader
    // can split the work for all.
    nodes.front().reader_->forEachPart(nodes, parts, inArenas, decode);
}

} // namespace qf
