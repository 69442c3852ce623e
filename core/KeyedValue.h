#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qf {

// A property-list shaped value tree: what records encode to and decode from, independent of the file
// format that finally carries it. Dictionaries keep their keys in insertion order.
class KeyedValue {
public:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    struct Date {
        double seconds = 0; // since 2001-01-01 UTC
        bool operator==(const Date&) const = default;
    };
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<KeyedValue>;
    using Dictionary = std::vector<std::pair<std::string, KeyedValue>>;
    using Storage = std::variant<Null, bool, std::int64_t, double, std::string, Date, Data, Array, Dictionary>;

    KeyedValue() = default;
    KeyedValue(bool value) : storage_(value) {}
    KeyedValue(int value) : storage_(std::int64_t{value}) {}
    KeyedValue(std::int64_t value) : storage_(value) {}
    KeyedValue(double value) : storage_(value) {}
    KeyedValue(const char* value) : storage_(std::string(value)) {}
    KeyedValue(std::string value) : storage_(std::move(value)) {}
    KeyedValue(Date value) : storage_(value) {}
    KeyedValue(Data value) : storage_(std::move(value)) {}
    KeyedValue(Array value) : storage_(std::move(value)) {}
    KeyedValue(Dictionary value) : storage_(std::move(value)) {}

    static KeyedValue date(double seconds) { return KeyedValue(Date{seconds}); }
    static KeyedValue dictionary(std::initializer_list<std::pair<std::string, KeyedValue>> members = {});

    const Storage& storage() const { return storage_; }
    bool isNull() const { return std::holds_alternative<Null>(storage_); }

    // Typed readers; each throws DecodingError::typeMismatch when the value has another type.
    bool asBool() const;
    std::int64_t asInteger() const;
    double asReal() const; // an integer reads as a real too
    const std::string& asString() const;
    // The same text, for decoders that read a document's nodes alike (see BinaryPlist::Node::asText).
    std::string_view asText(std::string&) const { return asString(); }
    double asDate() const;
    const Data& asData() const;
    const Array& asArray() const;
    const Dictionary& asDictionary() const;

    // Dictionary access: the first member with that key, or nullptr when absent. Throws when not a dictionary.
    const KeyedValue* find(std::string_view key) const;
    // Like find, but a missing key throws DecodingError::keyNotFound.
    const KeyedValue& at(std::string_view key) const;
    // Appends a member; the value must be a dictionary.
    void set(std::string key, KeyedValue value);

    bool operator==(const KeyedValue&) const = default;

    class Builder;

private:
    Storage storage_;
};

// Builds the value tree of a record. Records write themselves through one template, given this or
// BinaryPlist::Encoder, which writes the same record straight into a file's bytes.
class KeyedValue::Builder {
public:
    using Value = KeyedValue;

    class Members {
    public:
        template <class Write> void add(std::string_view key, Write write)
        {
            dictionary.emplace_back(std::string(key), write());
        }

    private:
        friend class Builder;
        Dictionary dictionary;
    };

    KeyedValue boolean(bool value) { return KeyedValue(value); }
    KeyedValue text(std::string_view text) { return KeyedValue(std::string(text)); }
    KeyedValue integer(std::int64_t value) { return KeyedValue(value); }
    KeyedValue real(double value) { return KeyedValue(value); }
    KeyedValue date(double seconds) { return KeyedValue::date(seconds); }
    // A dictionary of the `count` members fill(Members&) adds.
    template <class Fill> KeyedValue dictionary(std::size_t count, Fill fill)
    {
        Members members;
        members.dictionary.reserve(count);
        fill(members);
        return KeyedValue(std::move(members.dictionary));
    }
};

} // namespace qf
