// "ASeg1" on small tracks whose segments are found by hand.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;

class ASeg1 : public ::testing::Test {
protected:
    void SetUp() override
    {
        names.numbers[L"plateau"] = test::Vec({ 0, 0, 1, 1, 1, 0, 0, 0 });
        // Smoothed over one sample on either side this is the plateau.
        names.numbers[L"spike"] = test::Vec({ 0, 0, 0, 3, 0, 0, 0, 0 });
        names.numbers[L"runs"]
            = test::Vec({ 0, 0.2, 0.8, 0.9, 0.95, 0.6, 0.1, 0, 0.7, 0.8, 0.9, 0.2, 0, 0, 0, 0 });
    }
    FakeResolver names;
};

TEST_F(ASeg1, PeakSegmentsWithRiseAndFall)
{
    const auto out = Evaluate(L"ASeg1(plateau, 0, 2, 0, 0.5, 0.1)", &names);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.value.GetRows(), 4);
    EXPECT_EQ(Elements(out.value), std::vector<double>({ 1, 2, 4, 5 }));
    EXPECT_EQ(Elements(Evaluate(L"ASeg1(spike, 0, 2, 1, 0.5, 0.1)", &names).value),
        std::vector<double>({ 1, 2, 4, 5 }));
}

TEST_F(ASeg1, RunsWidenedToTheLowerThreshold)
{
    // Runs above 0.5 from 2 and from 8, widened to the values at or below 0.3: (1, 6), (7, 11).
    const auto out = Evaluate(L"ASeg1(runs, 1, 2, 0, 0.5, 0.3)", &names);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.value.GetRows(), 2);
    ASSERT_EQ(out.value.GetCols(), 2);
    EXPECT_EQ(Elements(out.value), std::vector<double>({ 1, 6, 7, 11 }));
}

TEST_F(ASeg1, Refusals)
{
    for (const wchar_t* text : { L"ASeg1(plateau, 0, 1, 0, 0.5, 0.1)", L"ASeg1(plateau, 0, 3, 0, 0.5, 0.1)",
             L"ASeg1(plateau, 2, 2, 0, 0.5, 0.1)", L"ASeg1(plateau, 0, 2, 0, 0.5, 0)",
             L"ASeg1(runs, 1, 2, 0, 0.3, 0.5)", L"ASeg1(plateau, 0, 2, 0, 2, 0.1)",
             L"ASeg1(plateau, 0, 2, 0)" })
        EXPECT_EQ(Evaluate(text, &names).error, 33);
}

} // namespace
} // namespace qor
