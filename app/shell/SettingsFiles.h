#pragma once

#include <QString>

namespace qf {

// The files QSettings reads (the application's and its organization's, in the user's and the
// system's settings folders), checked before the first settings are made: QSettings would wait for
// ever on a FIFO. A file that is not a regular one is left alone, and its folder's place is taken by
// a private folder holding copies of that folder's readable settings files, so nothing reads or
// writes the refused one for the rest of the process.
struct SettingsFiles {
    // Call after the application's organization and name are set and before any settings are made.
    // Returns what the user should know, empty when every file can be read.
    static QString setAsideUnreadable();
    // The same for settings folders given here, for tests.
    static QString setAsideUnreadable(const QString& userFolder, const QString& systemFolder);
};

} // namespace qf
