#pragma once

#include <span>
#include <string_view>

namespace qf::fixture {

// Invented words from which the demo account's names are put together; nothing here comes from
// a real catalog.
struct WordLists {
    static std::span<const std::string_view> firstNames();
    static std::span<const std::string_view> lastNames();
    static std::span<const std::string_view> adjectives();
    static std::span<const std::string_view> nouns();
    static std::span<const std::string_view> pluralNouns();
    static std::span<const std::string_view> verbs();
    static std::span<const std::string_view> places();
    static std::span<const std::string_view> genres();
    static std::span<const std::string_view> moods();
    static std::span<const std::string_view> curators();
};

} // namespace qf::fixture
