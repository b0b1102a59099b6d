// "LPC" against scipy (Toeplitz solution and freqz of the same windowed frame) and
// "FORMANTS" on candidate tables whose tracks are known.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval/core/ExEval.h"
#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Column;
using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::Mat;
using test::NumpyVector;
using test::PythonValues;
using test::Vec;

// The signal is deterministic, so the built-in and the Python reference see the same samples. In
// the last term 2.9 * i is already a double before the second multiplication, so i * i never
// overflows as an int. That small irregular term keeps the frame from being just two sinusoids,
// which four coefficients predict almost perfectly and which would leave the order 8 and 10
// equations poorly conditioned.
std::vector<double> Frame(int n)
{
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(0.31 * i) + 0.6 * std::sin(1.37 * i + 0.4) + 0.05 * std::cos(2.9 * i * i);
    return x;
}

// The frame as "LPC" analyses it, the predictor from the normal equations, the error and the
// reflection coefficients by the step-down recursion.
std::string ScipyLpc(const std::vector<double>& x, int p, double c)
{
    // With c > 0 the h - 1 differences are scaled by 2 / h and a zero is appended, so the window
    // still covers h samples; with c = 0 the frame is used unscaled. std::to_string writes six
    // decimals, which is exact for 0.95 but would round a longer c. For p = 10 the script returns
    // 23 values: the error, 11 coefficients starting with 1, the error again and 10 reflections.
    return "import scipy.linalg as sl\nx = " + NumpyVector(x) + "\nh = len(x); p = " + std::to_string(p)
        + "\nc = " + std::to_string(c)
        + "\nif c > 0:\n    y = np.append((x[1:] - c * x[:-1]) * 2 / h, 0.0)\nelse:\n    y = x.copy()\n"
          "y = y * (0.54 - 0.46 * np.cos(2 * np.pi * np.arange(h) / (h - 1)))\n"
          "r = np.array([np.dot(y[:h - l], y[l:]) for l in range(p + 1)])\n"
          "alpha = sl.solve_toeplitz(r[:p], r[1:p + 1])\n"
          "a = np.concatenate(([1.0], -alpha))\n"
          "E = r[0] - np.dot(alpha, r[1:p + 1])\n"
          "k = np.zeros(p); cur = -a[1:].copy()\n"
          "for m in range(p, 0, -1):\n"
          "    k[m - 1] = cur[m - 1]\n"
          "    if m > 1:\n"
          "        cur = (cur[:m - 1] + k[m - 1] * cur[m - 2::-1]) / (1 - k[m - 1] ** 2)\n"
          "out(np.concatenate(([E], a, [E], k)))";
}

TEST(LpcBuiltin, PredictorAndReflectionMatchToeplitzSolution)
{
    for (double c : { 0.0, 0.95 }) {
        const std::vector<double> x = Frame(160);
        FakeResolver names;
        names.numbers[L"x"] = Column(x);
        // This text has to agree with c, which the reference receives as a number. Another
        // positive value in the loop would still evaluate with 0.95 until it is added here.
        const std::wstring emphasis = c > 0 ? L"0.95" : L"0";
        auto predictor = Evaluate(L"LPC(x, 10, " + emphasis + L", 1)", &names);
        auto reflection = Evaluate(L"LPC(x, 10, " + emphasis + L", 2)", &names);
        ASSERT_TRUE(predictor.ok && reflection.ok);
        std::vector<double> got = Elements(predictor.value);
        // Appending the 11 reflection values to the 12 predictor values gives the order in which
        // the script writes its output.
        for (double v : Elements(reflection.value))
            got.push_back(v);
        const auto want = PythonValues(ScipyLpc(x, 10, c));
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << "c " << c << " at " << i;
    }
}

TEST(LpcBuiltin, ModelSpectrumMatchesFreqzAndAreasFollowTheReflections)
{
    const std::vector<double> x = Frame(100);
    FakeResolver names;
    names.numbers[L"x"] = Column(x);
    auto spectrum = Evaluate(L"LPC(x, 8, 0, 0, 100)", &names);
    auto predictor = Evaluate(L"LPC(x, 8, 0, 1)", &names);
    ASSERT_TRUE(spectrum.ok && predictor.ok);
    // The requested length 100 is rounded up to a transform of 128 points, whose bins from 0 to pi
    // number 128 / 2 + 1 = 65.
    ASSERT_EQ(spectrum.value.GetRows(), 65);
    const auto p = Elements(predictor.value);
    // Element 0 of the predictor result is the error, so the denominator for freqz starts at
    // element 1, the leading 1. The error passes through std::to_string with up to 5e-7 of
    // rounding, which is why the comparison below allows 1e-6 and not the 1e-12 of the four-point
    // test.
    auto want = PythonValues("import scipy.signal as ss\na = " + NumpyVector({ p.begin() + 1, p.end() })
        + "\nw, H = ss.freqz([1.0], a, worN=np.arange(65) * 2 * np.pi / 128)\nout(np.sqrt("
        + std::to_string(p[0]) + ") * np.abs(H))");
    const auto got = Elements(spectrum.value);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6 * want[i]) << i;

    auto k = Elements(Evaluate(L"LPC(x, 8, 0, 2)", &names).value);
    auto areas = Elements(Evaluate(L"LPC(x, 8, 0, 3)", &names).value);
    auto radii = Elements(Evaluate(L"LPC(x, 8, 0, 4)", &names).value);
    // The area beyond the last section is 1 and the product runs from section 8 down to 1. With
    // k[8] = 0.5, areas[8] is 1.5 / 0.5 = 3; with k[7] = -0.5, areas[7] is 3 * 0.5 / 1.5 = 1.
    // Element 0 of k is the error, so it stays out of the product.
    double B = 1;
    for (int j = 8; j >= 1; --j) {
        B *= (1 + k[j]) / (1 - k[j]);
        EXPECT_NEAR(areas[j], B, 1e-12 * B);
        EXPECT_NEAR(radii[j], std::sqrt(B), 1e-12 * B);
    }
}

TEST(LpcBuiltin, ModelSpectrumOfAFourPointTransform)
{
    // Too short for the real FFT: bins 0, pi / 2 and pi.
    const std::vector<double> x = Frame(40);
    FakeResolver names;
    names.numbers[L"x"] = Column(x);
    auto spectrum = Evaluate(L"LPC(x, 3, 0, 0, 4)", &names);
    auto predictor = Evaluate(L"LPC(x, 3, 0, 1)", &names);
    ASSERT_TRUE(spectrum.ok && predictor.ok);
    const auto p = Elements(predictor.value);
    // NumpyVector carries the error here instead of std::to_string, and the [0] in the script
    // turns it back into a scalar.
    auto want = PythonValues("import scipy.signal as ss\na = " + NumpyVector({ p.begin() + 1, p.end() })
        + "\nE = " + NumpyVector({ p[0] })
        + "[0]\nw, H = ss.freqz([1.0], a, worN=np.arange(3) * 2 * np.pi / 4)\nout(np.sqrt(E) * np.abs(H))");
    const auto got = Elements(spectrum.value);
    // Checking the reference against a literal keeps two empty results from passing as equal.
    ASSERT_EQ(want.size(), 3u) << "scipy missing";
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12 * want[i]) << i;
}

TEST(LpcBuiltin, ArgumentRules)
{
    FakeResolver names;
    names.numbers[L"x"] = Column(Frame(30));
    EXPECT_EQ(Evaluate(L"LPC(x)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"LPC(x, 1)", &names).error, 33);
    // Without a length the 30 samples give the 17 bins of a 32-point transform.
    EXPECT_EQ(Evaluate(L"LPC(x, 10)", &names).value.GetRows(), 17);
    auto predictor = Evaluate(L"LPC(x, 10, 0, 1)", &names);
    ASSERT_EQ(predictor.value.GetRows(), 12);
    EXPECT_EQ(predictor.value.GetValue(1, 0), 1);
    EXPECT_EQ(Evaluate(L"LPC(x, 10, 0, 0, 100)", &names).value.GetRows(), 65);
    // An emphasis above 1 acts as 1.
    EXPECT_EQ(Elements(Evaluate(L"LPC(x, 10, 2, 2)", &names).value),
        Elements(Evaluate(L"LPC(x, 10, 1, 2)", &names).value));
    // An unknown mode falls back to the spectrum, and the omitted emphasis equals 0.
    EXPECT_EQ(Elements(Evaluate(L"LPC(x, 10, 0, 7)", &names).value),
        Elements(Evaluate(L"LPC(x, 10)", &names).value));
    EXPECT_EQ(Evaluate(L"LPC(5, 2)").error, 33);
}

// frames x 3 candidates: steady 500 and 1500 with a little jitter, then zeros.
qorNumber SteadyCandidates(int frames)
{
    qorNumber c(frames, 3);
    // Neighbouring frames differ by at most 10, as in the step from 510 to 500, well inside the
    // limit of 50 used below.
    for (int f = 0; f < frames; ++f) {
        *c.GetElementPtr(f, 0) = 500 + (f % 3) * 5;
        *c.GetElementPtr(f, 1) = 1500 - (f % 2) * 10;
        *c.GetElementPtr(f, 2) = 0;
    }
    return c;
}

TEST(FormantsBuiltin, SteadyTracksAndBrokenFrames)
{
    FakeResolver names;
    names.numbers[L"c"] = SteadyCandidates(10);
    auto tracks = Evaluate(L"FORMANTS(c, 0, 1, 50, 3)", &names);
    ASSERT_TRUE(tracks.ok) << tracks.error;
    ASSERT_EQ(tracks.value.GetRows(), 10);
    // The column of zeros produces no track.
    ASSERT_EQ(tracks.value.GetCols(), 2);
    for (int f = 0; f < 10; ++f) {
        // Exact comparison is right because the tracks hold the candidates themselves, without
        // smoothing.
        EXPECT_EQ(tracks.value.GetValue(f, 0), 500 + (f % 3) * 5);
        EXPECT_EQ(tracks.value.GetValue(f, 1), 1500 - (f % 2) * 10);
    }
    // Frame 4 left out: the tracks of frames 0-3 and 5-9 remain, frame 4 is empty.
    qorNumber valid(10, 1);
    for (int f = 0; f < 10; ++f)
        *valid.GetElementPtr(f, 0) = f == 4 ? 0 : 1;
    names.numbers[L"v"] = valid;
    auto broken = Evaluate(L"FORMANTS(c, 0, v, 50, 3)", &names);
    ASSERT_TRUE(broken.ok);
    // The pieces on either side of the gap share their columns instead of opening new ones.
    ASSERT_EQ(broken.value.GetCols(), 2);
    EXPECT_EQ(broken.value.GetValue(4, 0), 0);
    EXPECT_EQ(broken.value.GetValue(4, 1), 0);
    EXPECT_EQ(broken.value.GetValue(3, 0), 500);
    EXPECT_EQ(broken.value.GetValue(5, 1), 1490);
    // Four frames of track do not reach a minimum of 5 on both sides of the gap.
    EXPECT_EQ(Evaluate(L"FORMANTS(c, 0, v, 50, 6)", &names).error, 33);
}

TEST(FormantsBuiltin, ATrackStartingLaterBelowAnotherGetsTheLowerNumber)
{
    // 1500 all along; 500 from frame 3 on: the later track lies below and takes column 0.
    qorNumber c(8, 2);
    // Candidates ascend within a frame and zeros fill the end, so 1500 moves from column 0 to
    // column 1 at frame 3. The tracker must follow the value, not the column.
    for (int f = 0; f < 8; ++f) {
        *c.GetElementPtr(f, 0) = f < 3 ? 1500 : 500;
        *c.GetElementPtr(f, 1) = f < 3 ? 0 : 1500;
    }
    FakeResolver names;
    names.numbers[L"c"] = c;
    auto tracks = Evaluate(L"FORMANTS(c, 0, 1, 50, 3)", &names);
    ASSERT_TRUE(tracks.ok);
    ASSERT_EQ(tracks.value.GetCols(), 2);
    EXPECT_EQ(tracks.value.GetValue(0, 1), 1500);
    EXPECT_EQ(tracks.value.GetValue(0, 0), 0);
    EXPECT_EQ(tracks.value.GetValue(5, 0), 500);
    EXPECT_EQ(tracks.value.GetValue(5, 1), 1500);
}

TEST(FormantsBuiltin, ArgumentFailures)
{
    FakeResolver names;
    names.numbers[L"c"] = SteadyCandidates(10);
    names.numbers[L"four"] = SteadyCandidates(4);
    names.numbers[L"one"] = Vec({ 500, 500, 500, 500, 500, 500 });
    names.numbers[L"v3"] = Vec({ 1, 1, 1 });
    qorNumber falling = SteadyCandidates(10);
    *falling.GetElementPtr(2, 0) = 1600; // 1600 then 1500
    names.numbers[L"falling"] = falling;
    // Apart from the table names, each call departs from the accepted FORMANTS(c, 0, 1, 50, 3) in
    // one respect: too few frames, a single column, a minimum length of 2 or above the 10 frames,
    // a jump limit of 0.5, vectors of 3 rows for 10 frames, descending candidates, or a missing
    // last argument.
    for (const wchar_t* call :
        { L"FORMANTS(four, 0, 1, 50, 3)", L"FORMANTS(one, 0, 1, 50, 3)", L"FORMANTS(c, 0, 1, 50, 2)",
            L"FORMANTS(c, 0, 1, 50, 11)", L"FORMANTS(c, 0, 1, 0.5, 3)", L"FORMANTS(c, 0, v3, 50, 3)",
            L"FORMANTS(c, v3, 1, 50, 3)", L"FORMANTS(falling, 0, 1, 50, 3)", L"FORMANTS(c, 0, 1, 50)" })
        EXPECT_EQ(Evaluate(call, &names).error, 33) << std::wstring(call).size();
}

} // namespace
} // namespace qor
