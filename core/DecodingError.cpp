/*
 * Builds the three kinds of decoding error with fixed messages that name the missing key or the
 * expected type, or that carry the given description.
 */
#include "core/DecodingError.h"

namespace qf {

DecodingError DecodingError::keyNotFound(const std::string& key)
{
    return {Kind::keyNotFound, "No value associated with key \"" + key + "\"."};
}

DecodingError DecodingError::typeMismatch(const std::string& expected)
{
    return {Kind::typeMismatch, "Expected to decode " + expected + " but found another value instead."};
}

DecodingError DecodingError::dataCorrupted(const std::string& description)
{
    // The description is passed through as the whole message.
    return {Kind::dataCorrupted, description};
}

} // namespace qf
