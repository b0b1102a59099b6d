#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace qor {
namespace {

// MemTotal plus SwapTotal as the kernel lists them in /proc/meminfo (in kB).
std::uint64_t MemInfoTotalBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    std::uint64_t total = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        std::uint64_t kb = 0;
        words >> key >> kb;
        if (key == "MemTotal:" || key == "SwapTotal:")
            total += kb * 1024;
    }
    return total;
}

TEST(Memory, TheBoundIsPhysicalMemoryAndSwap)
{
    const std::uint64_t total = MemInfoTotalBytes();
    ASSERT_GT(total, 0u);
    EXPECT_TRUE(FitsInMemory(0));
    EXPECT_TRUE(FitsInMemory(total));
    EXPECT_FALSE(FitsInMemory(total + 4096));
    EXPECT_FALSE(FitsInMemory(UINT64_MAX));
}

} // namespace
} // namespace qor
