/*
 * Decides whether a request fits by taking the smallest of up to three bounds: the machine's
 * available memory, the room under the address-space limit and the room under an optional budget.
 * A figure that cannot be read never causes a refusal: the machine's then counts as the largest
 * number, the process's own size as zero bytes used. The budget is the only state kept between
 * calls, and the answer is a snapshot that reserves nothing.
 */
#include "platform/Memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>

namespace qor {

namespace {

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

std::atomic<std::uint64_t> g_budget { 0 };

// MemAvailable plus SwapFree of /proc/meminfo, in bytes; kUnknown when it cannot be read.
std::uint64_t MachineAvailable()
{
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (!file)
        return kUnknown;
    char line[256];
    std::uint64_t available = 0;
    int found = 0;
    while (found < 2 && std::fgets(line, sizeof line, file)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1
            || std::sscanf(line, "SwapFree: %llu kB", &kb) == 1) {
            available += static_cast<std::uint64_t>(kb) * 1024;
            ++found;
        }
    }
    std::fclose(file);
    return found > 0 ? available : kUnknown;
}

// The process's virtual size (index 0) or resident size (index 1) from /proc/self/statm.
std::uint64_t ProcessPages(int index)
{
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file)
        return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    if (read != 2)
        return 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    return (index == 0 ? size : resident) * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

std::uint64_t Headroom(std::uint64_t limit, std::uint64_t used)
{
    // Unsigned subtraction would wrap once use has passed the limit: limit 100 and used 120 must
    // give 0, not a huge headroom.
    return limit > used ? limit - used : 0;
}

} // namespace

std::uint64_t AvailableMemory()
{
    std::uint64_t available = MachineAvailable();
    struct rlimit space { };
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        available = std::min<std::uint64_t>(available, Headroom(space.rlim_cur, ProcessPages(0)));
    if (const std::uint64_t budget = g_budget.load(std::memory_order_relaxed); budget != 0)
        available = std::min(available, Headroom(budget, ProcessPages(1)));
    return available;
}

bool FitsInMemory(std::uint64_t bytes)
{
    return bytes <= kSmallRequestBytes || bytes <= AvailableMemory();
}

bool FitsInMemory(std::uint64_t count, std::uint64_t elementBytes)
{
    // Dividing first keeps the test itself from overflowing. With 8-byte elements a count of 2^61
    // is refused here; its product, 2^64, would wrap to 0 and pass as a small request.
    if (elementBytes != 0 && count > std::numeric_limits<std::uint64_t>::max() / elementBytes)
        return false;
    return FitsInMemory(count * elementBytes);
}

void SetMemoryBudget(std::uint64_t bytes)
{
    g_budget.store(bytes, std::memory_order_relaxed);
}

} // namespace qor
