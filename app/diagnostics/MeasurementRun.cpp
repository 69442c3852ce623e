/*
 * A launch counts as a measurement run when the arguments contain "--first-frame-exit", or when
 * SelfTest::argument finds "--bench" or "--selftest".
 */
#include "app/diagnostics/MeasurementRun.h"

#include "app/diagnostics/SelfTest.h"

namespace qf {

bool MeasurementRun::isMeasurementRun(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--first-frame-exit")) ||
           SelfTest::argument(arguments, QStringLiteral("--bench")).has_value() ||
           SelfTest::argument(arguments, QStringLiteral("--selftest")).has_value();
}

} // namespace qf
