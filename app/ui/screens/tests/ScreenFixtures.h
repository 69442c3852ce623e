#pragma once

#include "core/AppState.h"

#include <QLocale>

#include <string>
#include <vector>

namespace qf::test {

inline Track song(const std::string& title)
{
    return Track(ItemRef::library("i." + title), title, "Artist of " + title, "Album of " + title, 200);
}

inline std::vector<Track> songs(int count)
{
    std::vector<Track> result;
    for (int i = 0; i < count; ++i)
        result.push_back(song("Song " + std::to_string(i)));
    return result;
}

inline Collection collection(const std::string& title, ItemKind kind = ItemKind::album)
{
    return Collection(ItemRef::library("c." + title), kind, title, "Subtitle of " + title);
}

// That many albums titled with the prefix and a number from 0.
inline std::vector<Collection> collections(const std::string& prefix, int count)
{
    std::vector<Collection> result;
    for (int i = 0; i < count; ++i)
        result.push_back(collection(prefix + " " + std::to_string(i)));
    return result;
}

// Counts are grouped by the locale; the tests read them in American English.
struct AmericanLocale {
    AmericanLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~AmericanLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace qf::test
