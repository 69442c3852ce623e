/*
 * Builds errors whose user-visible text travels in std::runtime_error; malformed wraps a short
 * detail in a fixed sentence and leaves status at 0.
 */
#include "platform/musickit/MusicKitError.h"

namespace qf {

MusicKitError::MusicKitError(Kind kind, const QString& text, int status)
    : std::runtime_error(text.toStdString()), kind_(kind), status_(status)
{}

MusicKitError MusicKitError::malformed(const QString& detail)
{
    return MusicKitError(Kind::malformed,
                         QStringLiteral("Apple Music sent a reply that could not be read (%1).").arg(detail));
}

} // namespace qf
