/*
 * Implements KeyedValue's typed readers and dictionary access. Each reader checks the stored
 * alternative through expect and throws DecodingError::typeMismatch on any other type; find scans
 * a dictionary's members in order, at builds on find, and set appends to a dictionary.
 */
#include "core/KeyedValue.h"

#include "core/DecodingError.h"

#include <stdexcept>

namespace qf {

namespace {

// Returns the stored T by reference; `name` is the type name the error reports, such as "Int".
template <class T> const T& expect(const KeyedValue::Storage& storage, const char* name)
{
    if (const T* value = std::get_if<T>(&storage)) {
        return *value;
    }
    throw DecodingError::typeMismatch(name);
}

} // namespace

KeyedValue KeyedValue::dictionary(std::initializer_list<std::pair<std::string, KeyedValue>> members)
{
    return KeyedValue(Dictionary(members));
}

bool KeyedValue::asBool() const
{
    return expect<bool>(storage_, "Bool");
}

std::int64_t KeyedValue::asInteger() const
{
    return expect<std::int64_t>(storage_, "Int");
}

double KeyedValue::asReal() const
{
    // An integer is widened before the double check, so a stored 3 reads as 3.0 while a stored
    // string still throws.
    if (const auto* integer = std::get_if<std::int64_t>(&storage_)) {
        return static_cast<double>(*integer);
    }
    return expect<double>(storage_, "Double");
}

const std::string& KeyedValue::asString() const
{
    return expect<std::string>(storage_, "String");
}

double KeyedValue::asDate() const
{
    // Unwraps the Date to its seconds.
    return expect<Date>(storage_, "Date").seconds;
}

const KeyedValue::Data& KeyedValue::asData() const
{
    return expect<Data>(storage_, "Data");
}

const KeyedValue::Array& KeyedValue::asArray() const
{
    return expect<Array>(storage_, "Array");
}

const KeyedValue::Dictionary& KeyedValue::asDictionary() const
{
    return expect<Dictionary>(storage_, "Dictionary");
}

const KeyedValue* KeyedValue::find(std::string_view key) const
{
    // asDictionary throws first on a non-dictionary; the scan is linear and the first matching
    // member wins, so a later member with the same key is never found.
    for (const auto& [name, value] : asDictionary()) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

const KeyedValue& KeyedValue::at(std::string_view key) const
{
    if (const KeyedValue* value = find(key)) {
        return *value;
    }
    throw DecodingError::keyNotFound(std::string(key));
}

void KeyedValue::set(std::string key, KeyedValue value)
{
    // A non-dictionary, including a default-constructed Null, throws std::logic_error rather than
    // a DecodingError.
    if (!std::holds_alternative<Dictionary>(storage_)) {
        throw std::logic_error("KeyedValue::set on a value that is not a dictionary");
    }
    // Appends without looking for the key, so setting an existing key adds a second member that
    // find will not return.
    std::get<Dictionary>(storage_).emplace_back(std::move(key), std::move(value));
}

} // namespace qf
