/*
 * Writes values as objects of a binary property list through the writer, handing each back as an
 * Object that holds the writer's number for it. Scalars and texts go through the writer's unique
 * calls, and every value but a key checks the nesting depth first. A dictionary takes three calls
 * in order: beginDictionary reserves its reference slots and raises the depth, setMember fills one
 * key and value pair per call, and endDictionary checks that the count given at the start was met
 * and lowers the depth again.
 */
#include "core/BinaryPlistWriter.h"

namespace qf {
namespace {

using Format = BinaryPlistFormat;

} // namespace

void BinaryPlist::Encoder::checkDepth() const
{
    if (depth > maxDepth) {
        throw Error("The property list is nested too deeply.");
    }
}

BinaryPlist::Object BinaryPlist::Encoder::boolean(bool value)
{
    checkDepth();
    return {writer.uniqueBool(value)};
}

BinaryPlist::Object BinaryPlist::Encoder::text(std::string_view text)
{
    checkDepth();
    return {writer.uniqueText(text)};
}

BinaryPlist::Object BinaryPlist::Encoder::integer(std::int64_t value)
{
    checkDepth();
    return {writer.uniqueInteger(value)};
}

BinaryPlist::Object BinaryPlist::Encoder::real(double value)
{
    checkDepth();
    return {writer.uniqueEightBytes(Writer::real, Format::markerReal8, value)};
}

BinaryPlist::Object BinaryPlist::Encoder::date(double seconds)
{
    checkDepth();
    return {writer.uniqueEightBytes(Writer::date, Format::markerDate, seconds)};
}

// A key is written as a text but skips the depth check that values go through.
BinaryPlist::Object BinaryPlist::Encoder::key(std::string_view text)
{
    return {writer.uniqueText(text)};
}

BinaryPlist::Encoder::Members BinaryPlist::Encoder::beginDictionary(std::size_t count)
{
    checkDepth();
    const Object object{writer.begin()};
    // A dictionary of count members reserves twice as many reference slots, the keys first and
    // then the values: with 3 members, keys take slots 0 to 2 and values slots 3 to 5.
    const std::size_t refsAt = writer.beginContainer(Format::markerDict, count, count * 2);
    ++depth;
    return Members(*this, object, refsAt, count);
}

void BinaryPlist::Encoder::setMember(Members& members, Object key, Object value)
{
    // added counts the pairs set so far; once it reaches count there is no slot left for another
    // pair.
    if (members.added == members.count) {
        throw Error("A dictionary got more members than it was begun with.");
    }
    // The pair numbered added takes key slot added and value slot count + added: with 3 members,
    // the second pair (added 1) goes to slots 1 and 4.
    writer.setRef(members.refsAt, members.added, key.number);
    writer.setRef(members.refsAt, members.count + members.added, value.number);
    ++members.added;
}

BinaryPlist::Object BinaryPlist::Encoder::endDictionary(const Members& members)
{
    // Unfilled slots would leave references that were reserved but never set, so a short
    // dictionary is refused here.
    if (members.added != members.count) {
        throw Error("A dictionary got fewer members than it was begun with.");
    }
    --depth;
    return members.object;
}

} // namespace qf
