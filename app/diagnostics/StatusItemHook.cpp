/*
 * Holds the single installed status-item hook in a function-local static; a later install replaces
 * the earlier one.
 */
#include "app/diagnostics/StatusItemHook.h"

namespace qf {
namespace {

std::optional<StatusItemHook>& slot()
{
    static std::optional<StatusItemHook> hook;
    return hook;
}

} // namespace

void StatusItemHook::install(StatusItemHook hook)
{
    slot() = std::move(hook);
}

const std::optional<StatusItemHook>& StatusItemHook::installed()
{
    return slot();
}

} // namespace qf
