#pragma once

#include "core/RawValue.h"

#include <string_view>

namespace qf {

// The music-library authorization as last reported by the store.
enum class AuthStatus { unknown, notDetermined, authorized, denied, restricted };

std::string_view rawValue(AuthStatus status);
template <> std::optional<AuthStatus> fromRawValue<AuthStatus>(std::string_view raw);

} // namespace qf
