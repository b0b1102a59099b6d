// The built-ins that read a quantile off a sorted copy, at fractions outside 0 .. 1: Miau's
// statistics form takes the nearer end (NaN for NaN), Median refuses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Evaluate;
using test::FakeResolver;

struct SFractionCase {
    const wchar_t* name;
    double fraction;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const SFractionCase kFractions[] = {
    { L"minus5", -5 },
    { L"minusHalf", -0.5 },
    { L"oneAndHalf", 1.5 },
    { L"nan", kNaN },
    { L"huge", 1e308 },
    { L"minusHuge", -1e308 },
    { L"beyondInt", 2147483648.0 },
    { L"minusBeyondInt", -2147483649.0 },
    { L"inf", kInf },
    { L"minusInf", -kInf },
};

class SortedQuantileCallers : public ::testing::TestWithParam<SFractionCase> {
protected:
    void SetUp() override
    {
        names.numbers[L"x"] = test::Column(kData);
        names.numbers[L"r"] = test::Vec({ GetParam().fraction });
        names.numbers[L"rv"] = test::Vec({ 0.5, GetParam().fraction });
    }
    // Unsorted, so that the ends of the sorted copy are not the ends of x.
    const std::vector<double> kData { 3, 7.5, 0.25, 9, 4, 1 };
    FakeResolver names;
};

TEST_P(SortedQuantileCallers, MiauTakesTheNearerEnd)
{
    const double f = GetParam().fraction;
    const auto out = Evaluate(L"Miau(x, 0.5, r)", &names);
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetRows(), 8);
    const double smallest = *std::min_element(kData.begin(), kData.end());
    const double largest = *std::max_element(kData.begin(), kData.end());
    const double quantile = out.value.GetValue(5, 0);
    if (std::isnan(f)) {
        EXPECT_TRUE(std::isnan(quantile)) << quantile;
    } else {
        EXPECT_EQ(quantile, f < 0 ? smallest : largest);
    }
    // Values strictly below the quantile: none below the smallest (or NaN), all but the largest.
    double below = 0, count = 0;
    for (double v : kData)
        if (v < quantile) {
            below += v;
            ++count;
        }
    EXPECT_DOUBLE_EQ(out.value.GetValue(6, 0), count > 0 ? below / count : 0);
}

TEST_P(SortedQuantileCallers, MedianRefusesThem)
{
    EXPECT_EQ(Evaluate(L"Median(x, r)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"Median(x, rv)", &names).error, 33);
}

INSTANTIATE_TEST_SUITE_P(Fractions, SortedQuantileCallers, ::testing::ValuesIn(kFractions),
    [](const ::testing::TestParamInfo<SFractionCase>& param) {
        const std::wstring name = param.param.name;
        return std::string(name.begin(), name.end());
    });

} // namespace
} // namespace qor
