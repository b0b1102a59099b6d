// Comparison of AMUD results with expected values: infinities and NaNs must match exactly,
// other values within a tolerance relative to the larger of 1 and the expected value.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qor::test {

inline void ExpectValues(
    const std::vector<double>& got, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << i;
        else if (std::isinf(expected[i]))
            EXPECT_EQ(got[i], expected[i]) << i;
        else
            EXPECT_NEAR(got[i], expected[i], tolerance * std::max(1.0, std::fabs(expected[i]))) << i;
    }
}

} // namespace qor::test
