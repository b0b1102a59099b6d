#include "platform/Memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace qor {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

// A field of /proc/meminfo in bytes (the kernel lists kB).
std::uint64_t MemInfoBytes(const std::string& field)
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        std::uint64_t kb = 0;
        words >> key >> kb;
        if (key == field + ":")
            return kb * 1024;
    }
    return 0;
}

TEST(Memory, TheBoundIsTheMemoryAvailableNowAndFreeSwap)
{
    const std::uint64_t total = MemInfoBytes("MemTotal") + MemInfoBytes("SwapTotal");
    const std::uint64_t available = MemInfoBytes("MemAvailable") + MemInfoBytes("SwapFree");
    ASSERT_GT(available, 0u);
    // The kernel's figure moves between two readings; a tenth either way is far from both edges.
    EXPECT_TRUE(FitsInMemory(available / 10 * 9));
    EXPECT_FALSE(FitsInMemory(available / 10 * 11));
    EXPECT_FALSE(FitsInMemory(total + 4096));
    EXPECT_FALSE(FitsInMemory(UINT64_MAX));
    EXPECT_TRUE(FitsInMemory(0));
}

TEST(Memory, ACountTimesASizeThatOverflowsDoesNotFit)
{
    const struct {
        std::uint64_t count, size;
        bool fits;
    } cases[] = {
        { 0, 8, true },
        { 1000, 8, true },
        { UINT64_MAX, 0, true },
        { UINT64_MAX / 8 + 1, 8, false }, // wraps to a small product
        { std::uint64_t(1) << 62, 4, false },
        { 1'000'000'000'000ULL, 8, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitsInMemory(c.count, c.size), c.fits) << c.count << " x " << c.size;
}

TEST(Memory, TheBudgetBoundsRequestsByWhatIsResidentAlready)
{
    SetMemoryBudget(64 * kMiB);
    // The test program alone is resident for a few MiB: a request of the whole budget cannot fit.
    EXPECT_FALSE(FitsInMemory(64 * kMiB));
    EXPECT_TRUE(FitsInMemory(16 * kMiB));
    EXPECT_TRUE(FitsInMemory(kSmallRequestBytes)); // small requests are not looked at
    EXPECT_LE(AvailableMemory(), 64 * kMiB);
    SetMemoryBudget(0);
    EXPECT_TRUE(FitsInMemory(64 * kMiB));
}

TEST(Memory, AnAddressSpaceLimitLeavesOnlyItsHeadroom)
{
    // In a child, so that the limit does not bind the other tests; the sanitizers' reserved
    // shadow memory passes any limit a test could set, so the child sees no headroom at all.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::uint64_t used = [] {
            std::ifstream in("/proc/self/statm");
            std::uint64_t pages = 0;
            in >> pages;
            return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        }();
        const rlimit bound { used + 256 * kMiB, used + 256 * kMiB };
        if (::setrlimit(RLIMIT_AS, &bound) != 0)
            ::_exit(2);
        const bool ok = AvailableMemory() <= 256 * kMiB && !FitsInMemory(512 * kMiB);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace qor
