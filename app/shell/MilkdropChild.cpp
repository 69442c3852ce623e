/*
 * Ends the child process at once with status 1, ignoring both paths.
 */
#include "app/shell/MilkdropChild.h"

#include <cstdlib>

namespace qf {

void MilkdropChild::run(const char*, const char*)
{
    std::exit(1);
}

} // namespace qf
