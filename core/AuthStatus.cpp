/*
 * Converts AuthStatus to and from its raw text names through one table, whose names follow the
 * enum's declaration order, one per case.
 */
#include "core/AuthStatus.h"

#include "core/EnumRawValues.h"

namespace qf {

namespace {

constexpr EnumRawValues<AuthStatus, 5> raws{"AuthStatus",
                                            {"unknown", "notDetermined", "authorized", "denied", "restricted"}};

} // namespace

std::string_view rawValue(AuthStatus status)
{
    return raws.raw(status);
}

template <> std::optional<AuthStatus> fromRawValue<AuthStatus>(std::string_view raw)
{
    return raws.parse(raw);
}

} // namespace qf
