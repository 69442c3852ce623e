#pragma once

#include <QString>

namespace qf {

// The identifier of a catalog or library item, as the web API writes it.
struct MusicItemID {
    QString rawValue;

    // Library songs carry "i." and library albums "l."; catalog ids are digits.
    bool isLibrary() const
    {
        return rawValue.startsWith(QLatin1String("i.")) || rawValue.startsWith(QLatin1String("l."));
    }

    bool operator==(const MusicItemID&) const = default;
};

} // namespace qf
