#include <gtest/gtest.h>

#include "base/number/LinearAlgebraThreads.h"

namespace qor {
namespace {

// Test programs set the library single-threaded before main, as every program does.
TEST(LinearAlgebraThreadsTest, TestProgramRunsSingleThreaded)
{
    EXPECT_EQ(LinearAlgebraThreadCount(), 1);
    UseSingleThreadedLinearAlgebra();
    EXPECT_EQ(LinearAlgebraThreadCount(), 1);
}

} // namespace
} // namespace qor
