#pragma once

#include "core/KeyedValue.h"

#include <functional>
#include <string>
#include <string_view>

namespace qf {

// The identifier of an Apple Music catalog item.
class CatalogID {
public:
    explicit CatalogID(std::string_view raw);

    const std::string& raw() const { return raw_; }
    // "catalog:" followed by the raw text.
    std::string description() const { return "catalog:" + raw_; }

    KeyedValue encode() const;
    // The same written through a KeyedValue::Builder or, writing a file, a BinaryPlist::Encoder.
    template <class Out> typename Out::Value encode(Out& out) const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Value> static CatalogID decode(const Value& value);

    bool operator==(const CatalogID&) const = default;

private:
    std::string raw_; // NFC
};

} // namespace qf

template <> struct std::hash<qf::CatalogID> {
    std::size_t operator()(const qf::CatalogID& id) const noexcept { return std::hash<std::string>{}(id.raw()); }
};
