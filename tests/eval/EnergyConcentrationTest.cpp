// "Miau": energy fractions by hand, the statistics form against numpy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;

// The expected list fixes the length of the result as well as its values.
struct SMiauCase {
    const wchar_t* expression;
    std::vector<double> expected;
};

class Miau : public ::testing::TestWithParam<SMiauCase> {
protected:
    void SetUp() override
    {
        // With equal values half of the sum takes half of the elements, 0.5. With everything in
        // one element it is reached halfway through the first of four: (2 / 4) / 4 = 0.125. qe
        // holds both ends of the range to show what 0 and 1 give in the four-argument form.
        names.numbers[L"ones"] = test::Vec({ 1, 1, 1, 1 });
        names.numbers[L"last"] = test::Vec({ 0, 0, 0, 4 });
        names.numbers[L"ramp"] = test::Vec({ 1, 2, 3, 4, 10, 3, 2 });
        names.numbers[L"qs"] = test::Vec({ 0.5, 0.9 });
        names.numbers[L"qe"] = test::Vec({ 0, 0.5, 1 });
    }
    FakeResolver names;
};

// The sizes are compared first and end the test on a mismatch, so the loop can index both lists.
TEST_P(Miau, GivesTheShares)
{
    const auto out = Evaluate(GetParam().expression, &names);
    ASSERT_TRUE(out.ok) << out.error;
    const auto got = Elements(out.value);
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], GetParam().expected[i], 1e-12) << i;
}

// ramp, sum 25, descending 10 4 3 3 2 2 1: half of the sum (12.5) is reached inside the
// second value (10 + 2.5 of 4): (2.5 / 4 + 1) / 7; 0.9 (22.5) inside the sixth (22 + 0.5 of 2).
INSTANTIATE_TEST_SUITE_P(Cases, Miau,
    ::testing::Values(SMiauCase { L"Miau(ones, 0.5)", { 0.5 } }, SMiauCase { L"Miau(last, 0.5)", { 0.125 } },
        SMiauCase { L"Miau(ramp, qs)", { (2.5 / 4 + 1) / 7, (0.5 / 2 + 5) / 7 } },
        // S, peak index, sum of indices 2 .. 6, then 1 / (fraction N) or 1 / N outside (0, 1)
        SMiauCase { L"Miau(ramp, qe, 0, 0)", { 25, 4, 22, 1.0 / 7, 1 / (2.5 / 4 + 1), 1.0 / 7 } },
        // the last peak near the end: indices 1 .. 3 only
        SMiauCase { L"Miau(last, 0.5, 0, 0)", { 4, 3, 4, 1 } }));

TEST(MiauStatistics, AgreeWithNumpy)
{
    FakeResolver names;
    names.numbers[L"x"] = test::Vec({ 1, 2, 3, 4, 10, 3, 2, 0.5 });
    const auto out = Evaluate(L"Miau(x, 0.5, 0.25)", &names);
    ASSERT_TRUE(out.ok);
    // The leading 0 only keeps the positions aligned; that share is worked out by hand below. The
    // peak is at index 4, so the third entry is (3 + 4 + 10 + 3 + 2) / 5 = 4.4. The quantile is
    // interpolated to 1.75, which leaves 1 and 0.5 below it.
    const auto expected = test::PythonValues("x = np.array([1, 2, 3, 4, 10, 3, 2, 0.5])\n"
                                             "v = np.sort(x)\nq = np.quantile(x, 0.25)\nb = x[x < q]\n"
                                             "out([0, np.argmax(x), x[2:7].sum() / 5, x.mean(), x.std(), q,"
                                             " b.mean(), b.std()])");
    ASSERT_EQ(expected.size(), 8u) << "python3 with numpy is needed";
    const auto got = Elements(out.value);
    ASSERT_EQ(got.size(), 8u);
    // descending 10 4 3 3 2 2 1 .5 (sum 25.5): 12.75 inside the second value (10 + 2.75 of 4)
    EXPECT_NEAR(got[0], (2.75 / 4 + 1) / 8, 1e-12);
    // Starts at 1 to pass over the placeholder.
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
}

TEST(MiauStatistics, NothingBelowTheQuantileGivesZeros)
{
    FakeResolver names;
    names.numbers[L"x"] = test::Vec({ 1, 2, 3 });
    const auto out = Evaluate(L"Miau(x, 0.5, 0)", &names);
    ASSERT_TRUE(out.ok);
    // The quantile for 0 is the minimum, 1, and no element is strictly smaller. Mean and deviation
    // of that empty set must be 0 and not NaN.
    EXPECT_EQ(out.value.GetValue(5, 0), 1);
    EXPECT_EQ(out.value.GetValue(6, 0), 0);
    EXPECT_EQ(out.value.GetValue(7, 0), 0);
}

TEST(MiauStatistics, RefusesBadInput)
{
    FakeResolver names;
    names.numbers[L"x"] = test::Vec({ 1, 2, 3 });
    names.numbers[L"neg"] = test::Vec({ 1, -2, 0.5 });
    names.numbers[L"row"] = test::Mat(1, 2, { 0.2, 0.4 });
    // A wrong number of arguments gives 33 here too. Fractions 0 and 1 are refused in the
    // two-argument form although the four-argument form takes them, and x must be a column without
    // negative elements.
    for (const wchar_t* text : { L"Miau(x)", L"Miau(neg, 0.5)", L"Miau(x, 0)", L"Miau(x, 1)", L"Miau(x, row)",
             L"Miau(x, row, 0.5)", L"Miau(x, 0.5, 0, 0, 0)", L"Miau(3, 0.5)" })
        EXPECT_EQ(Evaluate(text, &names).error, 33);
}

} // namespace
} // namespace qor
