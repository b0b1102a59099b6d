#include "platform/Memory.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>

namespace qor {

bool FitsInMemory(std::uint64_t bytes)
{
    struct sysinfo info { };
    if (::sysinfo(&info) != 0)
        return true; // nothing known: the allocation itself decides
    const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    std::uint64_t limit = (static_cast<std::uint64_t>(info.totalram) + info.totalswap) * unit;
    struct rlimit space { };
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        limit = std::min<std::uint64_t>(limit, space.rlim_cur);
    return bytes <= limit;
}

} // namespace qor
