/*
 * Decides once, in a thread-safe static initialiser, whether the process takes the direct paths.
 */
#include "base/shell/PlanSwitch.h"

#include <cstdlib>
#include <string_view>

namespace qor {

bool PlansOn()
{
    static const bool on = [] {
        const char* setting = std::getenv("QOR_PLANS");
        return setting == nullptr || std::string_view(setting) != "0";
    }();
    return on;
}

} // namespace qor
