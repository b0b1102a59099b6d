// "SIGSTAT" against numpy on a signal with stretches of digital silence.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;

std::vector<double> Signal()
{
    std::vector<double> x;
    for (int i = 0; i < 400; ++i) {
        // The quiet stretches are 30, 60 and 60 samples long. Their amplitude of 0.001 is at most
        // 0.128 of a code at 8 bits and truncates to 0, but reaches 32 codes at 16 bits. The two
        // stretches of 60 tie for the longest run of zeros.
        const bool silent = (i >= 50 && i < 80) || (i >= 200 && i < 260) || (i >= 300 && i < 360);
        x.push_back(silent ? 0.001 * std::sin(i) : 0.9 * std::sin(0.05 * i) * std::cos(0.013 * i));
    }
    return x;
}

struct SStatCase {
    const wchar_t* expression;
    const char* python; // the expected column, from the codes c of x
};

class SigStat : public ::testing::TestWithParam<SStatCase> { };

TEST_P(SigStat, AgreesWithNumpy)
{
    const std::vector<double> x = Signal();
    FakeResolver names;
    names.numbers[L"x"].SetVector(x.data(), static_cast<int>(x.size()));
    const auto out = Evaluate(GetParam().expression, &names);
    ASSERT_TRUE(out.ok);
    // The strict comparison run > best keeps the first of equally long runs. At 8 bits the run
    // ending at i = 259 has length 60 and start 259 - 60 + 1 = 200, and the equal one from 300
    // does not replace it.
    const auto expected = test::PythonValues("x = " + test::NumpyVector(x)
        + "\ndef stats(v, c):\n"
          "    z = (c == 0).astype(int)\n"
          "    best, start, run = 0, 0, 0\n"
          "    for i, zi in enumerate(z):\n"
          "        run = run + 1 if zi else 0\n"
          "        if run > best: best, start = run, i - run + 1\n"
          "    return [len(v), v.mean(), math.sqrt((v * v).mean()), v.min(), v.max(), c.min(), c.max(),"
          " z.sum(), best, start]\n"
        + GetParam().python);
    ASSERT_FALSE(expected.empty()) << "python3 with numpy is needed";
    const auto got = Elements(out.value);
    ASSERT_EQ(got.size(), expected.size());
    // The tolerance is absolute up to magnitude 1 and relative above it, since 32-bit codes reach
    // the order of 10^9.
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i]))) << i;
}

// A width of b bits scales by 2^(b - 1), so 8 bits gives 128. A fourth argument of 1 takes
// differences of successive codes, which leaves 399 values, hence x[:-1]. In mode 1 row k counts
// the codes of magnitude k.
INSTANTIATE_TEST_SUITE_P(Cases, SigStat,
    ::testing::Values(SStatCase { L"SIGSTAT(0, x, 8)", "out(stats(x, np.trunc(128 * x)))" },
        SStatCase { L"SIGSTAT(0, x, 16)", "out(stats(x, np.trunc(32768 * x)))" },
        SStatCase { L"SIGSTAT(0, x, 8, 1)", "c = np.trunc(128 * x)\nout(stats(x[:-1], c[1:] - c[:-1]))" },
        SStatCase { L"SIGSTAT(1, x, 8)", "out(np.bincount(np.abs(np.trunc(128 * x)).astype(int)))" },
        SStatCase { L"SIGSTAT(1, x, 12, 1)",
            "c = np.trunc(2048 * x)\nout(np.bincount(np.abs(c[1:] - c[:-1]).astype(int)))" },
        // 32 bits: codes beyond the 32-bit range are exact in 64 bits.
        SStatCase { L"SIGSTAT(0, x, 32)", "out(stats(x, np.trunc(2.0 ** 31 * x)))" }));

TEST(SigStatEdges, ZerosShortSignalsAndHugeHistograms)
{
    FakeResolver names;
    names.numbers[L"z"].SetVector(std::vector<double>(100, 0.0).data(), 100);
    names.numbers[L"short"].SetVector(std::vector<double>(15, 0.0).data(), 15);
    std::vector<double> full(32, 0.999);
    names.numbers[L"full"].SetVector(full.data(), 32);
    // All 100 samples are zero codes, so the last three values are 100 zeros and a longest run of
    // 100 starting at index 0.
    EXPECT_EQ(Elements(Evaluate(L"SIGSTAT(0, z, 16)", &names).value),
        std::vector<double>({ 100, 0, 0, 0, 0, 0, 0, 100, 100, 0 }));
    for (const wchar_t* text : { L"SIGSTAT(0, short, 16)", L"SIGSTAT(0, z, 3)", L"SIGSTAT(2, z, 16)",
             L"SIGSTAT(0, z)", L"SIGSTAT(0, z, 33)" })
        EXPECT_EQ(Evaluate(text, &names).error, 33);
    // A histogram of 2^31 rows is refused rather than allocated.
    EXPECT_EQ(Evaluate(L"SIGSTAT(1, full, 32)", &names).error, 33);
    // The same signal and width pass in mode 0, so the refusal above comes from the size of the
    // histogram alone.
    EXPECT_TRUE(Evaluate(L"SIGSTAT(0, full, 32)", &names).ok);
}

} // namespace
} // namespace qor
