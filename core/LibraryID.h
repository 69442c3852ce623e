#pragma once

#include "core/KeyedValue.h"

#include <functional>
#include <string>
#include <string_view>

namespace qf {

// The identifier of an item in the user's Apple Music library.
class LibraryID {
public:
    explicit LibraryID(std::string_view raw);

    const std::string& raw() const { return raw_; }
    // "library:" followed by the raw text.
    std::string description() const { return "library:" + raw_; }

    KeyedValue encode() const;
    // The same written through a KeyedValue::Builder or, writing a file, a BinaryPlist::Encoder.
    template <class Out> typename Out::Value encode(Out& out) const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Value> static LibraryID decode(const Value& value);

    bool operator==(const LibraryID&) const = default;

private:
    std::string raw_; // NFC
};

} // namespace qf

template <> struct std::hash<qf::LibraryID> {
    std::size_t operator()(const qf::LibraryID& id) const noexcept { return std::hash<std::string>{}(id.raw()); }
};
