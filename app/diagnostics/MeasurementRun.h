#pragma once

#include <QStringList>

namespace qf {

// A launch that measures the application instead of serving its user: "--selftest" or "--bench"
// with a value, or "--first-frame-exit". It runs beside the user's own instance, sends none of
// the crash reports a previous run left and never starts the updater.
struct MeasurementRun {
    static bool isMeasurementRun(const QStringList& arguments);
};

} // namespace qf
