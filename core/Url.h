#pragma once

#include "core/KeyedValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// A URL as text, optionally relative to a base URL. Core does not parse URLs beyond checking that the
// text is made of URI characters; the platform layer resolves and opens them.
class Url {
public:
    // Nothing when the text is not a usable URL (empty, or characters outside RFC 3986).
    static std::optional<Url> parse(std::string_view text);
    static std::optional<Url> parse(std::string_view text, const Url& base);
    // A "file://" URL for an absolute local path, percent-encoding what needs it.
    static Url fromLocalPath(std::string_view absolutePath);

    const std::string& relative() const { return relative_; }
    const Url* base() const { return base_.get(); }
    // The decoded path of a "file://" URL without a base; nothing for other URLs.
    std::optional<std::string> localPath() const;

    // Keyed form: {"relative": text, "base"?: Url}.
    KeyedValue encode() const;
    // The same written through a KeyedValue::Builder or, writing a file, a BinaryPlist::Encoder.
    template <class Out> typename Out::Value encode(Out& out) const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Value> static Url decode(const Value& value);

    bool operator==(const Url& other) const;

private:
    explicit Url(std::string relative) : relative_(std::move(relative)) {}

    std::string relative_;
    std::shared_ptr<const Url> base_;
};

} // namespace qf

template <> struct std::hash<qf::Url> {
    std::size_t operator()(const qf::Url& url) const;
};
