#pragma once

#include "core/KeyedValue.h"
#include "core/PackedTexts.h"
#include "core/Url.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qf {

// How to fetch an item's artwork: a URL template with "{w}" and "{h}" placeholders and the
// artwork's colours (0xRRGGBB).
class ArtworkRef {
public:
    ArtworkRef(std::string_view urlTemplate, std::optional<std::uint32_t> background,
               std::optional<std::uint32_t> primaryText);

    std::string_view urlTemplate() const { return template_[0]; }
    const std::optional<std::uint32_t>& background() const { return background_; }
    const std::optional<std::uint32_t>& primaryText() const { return primaryText_; }

    // The template filled for a square of `side` pixels; nothing when the result is not a URL.
    std::optional<Url> url(std::int64_t side) const;

    // {"template", "background"?, "primaryText"?}
    KeyedValue encode() const;
    // The same written through a KeyedValue::Builder or, writing a file, a BinaryPlist::Encoder.
    template <class Out> typename Out::Value encode(Out& out) const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Value> static ArtworkRef decode(const Value& value);

    bool operator==(const ArtworkRef&) const = default;

private:
    PackedTexts<1> template_; // NFC; in the arena of a long list being read
    std::optional<std::uint32_t> background_;
    std::optional<std::uint32_t> primaryText_;
};

} // namespace qf

template <> struct std::hash<qf::ArtworkRef> {
    std::size_t operator()(const qf::ArtworkRef& artwork) const;
};
