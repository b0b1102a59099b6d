// MORLET against the wavelet sums numpy computes from the kernels' formulas
// (MorletExpectations.h): all seven families, all eleven formats, and Prepare's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AtomHarness.h"
#include "MorletExpectations.h"
#include "dsp/multirate/WLKernels.h"

namespace qor::test {
namespace {

// X, SP, SR, DF, FB, LB, F0, ACUT, TYPE, O, FMT, MAMI, MAMX, MPV
std::vector<Value> Inputs(double family, double f0, double order, double format)
{
    // FB 2 and LB 12 with DF 50 give eleven rows at 100, 150, ... 600, the count the family test
    // asserts. Tests overwrite entries by zero-based place, for example in[11] for MAMI, so the
    // order must stay that of the list above.
    return { kSignal, 1234.4, 8000.0, 50.0, 2.0, 12.0, f0, 3.0, family, order, format, 0.1, 0.9, -7.0 };
}

// The tolerance is absolute for expected values up to 1 in size and relative above that: with tol
// 1e-8, an expected 200 may be missed by 2e-6. This keeps values near zero from demanding an
// impossible precision.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol, const char* what)
{
    // A length mismatch leaves only this helper, which keeps the loop from reading past the
    // shorter vector. The calling test goes on with its next check.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::abs(want[i]))) << what << " [" << i << "]";
}

TEST(MorletAtom, SevenFamiliesMatchNumpy)
{
    struct SCase {
        double family, f0, order;
        const std::vector<double>& re;
        const std::vector<double>& im;
        const std::vector<double>& k0;
    };
    // The expected vectors belong to exactly these parameters: family 1 runs with order 2.5 and
    // family 3 with F0 2, so changing a number here calls for new expectations.
    const SCase cases[] = {
        { 0, 1.0, 2.0, kFamily0Re, kFamily0Im, kFamily0K0 },
        { 1, 1.0, 2.5, kFamily1Re, kFamily1Im, kFamily1K0 },
        { 2, 1.0, 2.0, kFamily2Re, kFamily2Im, kFamily2K0 },
        { 3, 2.0, 2.0, kFamily3Re, kFamily3Im, kFamily3K0 },
        { 4, 1.0, 2.0, kFamily4Re, kFamily4Im, kFamily4K0 },
        { 5, 1.0, 2.0, kFamily5Re, kFamily5Im, kFamily5K0 },
        { 6, 1.0, 2.0, kFamily6Re, kFamily6Im, kFamily6K0 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family);
        CAtomHarness h(L"MORLET", Inputs(c.family, c.f0, c.order, 0));
        ASSERT_TRUE(h.Prepare()) << std::string(h.Error().begin(), h.Error().end());
        ASSERT_TRUE(h.Step());
        ExpectNear(h.Values(1), c.re, 1e-8, "WR");
        ExpectNear(h.Values(2), c.im, 1e-8, "WI");
        const std::vector<double> fr = h.Values(3), bw = h.Values(4), tw = h.Values(5);
        ASSERT_EQ(fr.size(), 11u);
        for (std::size_t i = 0; i < fr.size(); ++i) {
            // Row i is bin FB + i, so i = 0 gives 100 and i = 10 gives 600.
            EXPECT_DOUBLE_EQ(fr[i], 50.0 * (2 + static_cast<double>(i)));
            // One constant per family, the first value of its K0 vector, fixes both remaining
            // outputs. Output 4 is the row's frequency times it, and output 5 is the frequency
            // divided by it and by 2 pi.
            EXPECT_NEAR(bw[i], c.k0[0] * fr[i], 1e-9);
            EXPECT_NEAR(tw[i], fr[i] / c.k0[0] / (2 * M_PI), 1e-6);
        }
    }
}

TEST(MorletAtom, ElevenFormatsWithMaskAndRotation)
{
    // The row index is the FMT value, so the rows must stay in numeric order. Pointers are used
    // because an array cannot hold references.
    const std::vector<double>* expected[][2] = {
        { &kFormat0WR, &kFormat0WI },
        { &kFormat1WR, &kFormat1WI },
        { &kFormat2WR, &kFormat2WI },
        { &kFormat3WR, &kFormat3WI },
        { &kFormat4WR, &kFormat4WI },
        { &kFormat5WR, &kFormat5WI },
        { &kFormat6WR, &kFormat6WI },
        { &kFormat7WR, &kFormat7WI },
        { &kFormat8WR, &kFormat8WI },
        { &kFormat9WR, &kFormat9WI },
        { &kFormat10WR, &kFormat10WI },
    };
    // Each format gets a fresh harness with family 0 and the default mask limits 0.1 and 0.9, so
    // masked places are part of the expected vectors.
    for (int fmt = 0; fmt <= 10; ++fmt) {
        SCOPED_TRACE(testing::Message() << "format " << fmt);
        CAtomHarness h(L"MORLET", Inputs(0, 1.0, 2.0, fmt));
        ASSERT_TRUE(h.Prepare());
        ASSERT_TRUE(h.Step());
        ExpectNear(h.Values(1), *expected[fmt][0], 1e-7, "WR");
        ExpectNear(h.Values(2), *expected[fmt][1], 1e-7, "WI");
    }
}

TEST(MorletAtom, SilentFrameLevelAndMaskedPhase)
{
    // A silent frame has amplitude 0. With MAMI 0 that is not below the minimum and the phase
    // stays 0; with MAMI 0.2 it is masked and the phase becomes MPV, -7. The level is -300 in both
    // runs, a finite floor in place of the logarithm of 0.
    for (const double mami : { 0.0, 0.2 }) {
        std::vector<Value> in = Inputs(0, 1.0, 2.0, 7);
        in[0] = Vector(64, 0.0);
        in[11] = mami;
        CAtomHarness h(L"MORLET", in);
        ASSERT_TRUE(h.Prepare());
        ASSERT_TRUE(h.Step());
        for (double v : h.Values(1))
            EXPECT_DOUBLE_EQ(v, -300);
        for (double v : h.Values(2))
            EXPECT_DOUBLE_EQ(v, mami > 0 ? -7.0 : 0.0);
    }
}

TEST(MorletAtom, PrepareRefusals)
{
    struct SCase {
        int input; // 1-based
        Value value;
        const wchar_t* text; // empty: accepted
    };
    // The upper frequency limit is inclusive: LB 80 gives 80 × 50 = 4000, exactly half of SR 8000,
    // while 81 gives 4050 and is refused.
    const SCase cases[] = {
        { 1, 3.0, L"input SIGNAL must be of type vector" },
        { 3, std::wstring(L"x"), L"input SR must be of type double" },
        { 5, SEmpty {}, L"input FP must be of type int" }, { 5, 2.5, L"fifth input is not an integer" },
        { 6, 2.0, L"frequency scale setup error" }, // FB 2, LB 2: one frequency
        { 6, 80.0, L"" }, // LB × DF = SR/2
        { 6, 81.0, L"frequency scale setup error" }, { 9, 3.0, L"" },
        { 9, 7.0, L"ninth input is not a wavelet type (0 ... 6)" },
        { 9, -1.0, L"ninth input is not a wavelet type (0 ... 6)" },
        { 11, 1.5, L"eleventh input is not an integer" },
        { 12, -0.1, L"bad twelfth input (masking ampl. val. min.)" },
        { 13, 1.5, L"bad thirteenth input (masking ampl. val. max.)" },
        { 13, 0.05, L"bad thirteenth input (masking ampl. val. max.)" }, // below MAMI 0.1
    };
    for (const SCase& c : cases) {
        // Starting from an accepted list each time leaves one changed input per case, so a refusal
        // can be put down to that input alone.
        std::vector<Value> in = Inputs(0, 1.0, 2.0, 0);
        in[static_cast<std::size_t>(c.input - 1)] = c.value;
        CAtomHarness h(L"MORLET", in);
        const bool ok = h.Prepare();
        const std::wstring error = h.Error();
        SCOPED_TRACE(
            testing::Message() << "input " << c.input << ": " << std::string(error.begin(), error.end()));
        EXPECT_EQ(ok, std::wstring(c.text).empty());
        if (!ok) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The rest of the message is free, apart from the name looked for next.
            EXPECT_EQ(error.rfind(c.text, 0), 0u);
            EXPECT_NE(error.find(L"wvatomext"), std::wstring::npos);
        }
    }
}

TEST(WaveletKernels, LogGammaMatchesLgamma)
{
    // These arguments pair by index with kLogGamma, so both lists must change together. They cover
    // values below 1, the zero of the function at 1, and larger ones.
    const double xs[] = { 0.1, 0.4, 1.0, 2.5, 7.25, 30.0 };
    for (std::size_t i = 0; i < std::size(xs); ++i)
        EXPECT_NEAR(WLLogGamma(xs[i]), kLogGamma[i], 1e-9) << xs[i];
}

} // namespace
} // namespace qor::test
