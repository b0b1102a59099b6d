// The plan cache: an adaptive request gets an estimated plan until the transforms counted for
// its kind and length come to kFFTWMeasureAfterSamples, then a measured one; plans handed out
// before stay valid. Every plan is checked against the closed-form DFT of a known signal.
// Each test uses kinds and lengths of its own, so the counts of one never reach another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "dsp/fft/FFTWPlans.h"
#include "dsp/fft/RealFFT.h"

namespace qor {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Transforms exp(j 2 pi 3 t / n) + 0.5 with plan (a forward complex transform of length n) and
// checks it against its DFT: n at bin 3, n / 2 at bin 0, nothing elsewhere.
void ExpectComplexToneSpectrum(fftw_plan plan, int n)
{
    ASSERT_NE(plan, nullptr);
    std::unique_ptr<fftw_complex, SFFTWFree> in(fftw_alloc_complex(static_cast<std::size_t>(n)));
    std::unique_ptr<fftw_complex, SFFTWFree> out(fftw_alloc_complex(static_cast<std::size_t>(n)));
    for (int t = 0; t < n; ++t) {
        in.get()[t][0] = std::cos(kTwoPi * 3 * t / n) + 0.5;
        in.get()[t][1] = std::sin(kTwoPi * 3 * t / n);
    }
    fftw_execute_dft(plan, in.get(), out.get());
    const double tolerance = 1e-13 * n;
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(out.get()[k][0], k == 3 ? n : (k == 0 ? n / 2.0 : 0.0), tolerance) << n << " bin " << k;
        EXPECT_NEAR(out.get()[k][1], 0, tolerance) << n << " bin " << k;
    }
}

// cos(2 pi 5 t / n) - 0.25 through a CRealFFT: n / 2 at bin 5, -n / 4 at bin 0.
void ExpectRealToneSpectrum(CRealFFT& fft)
{
    const int n = fft.GetLength();
    ASSERT_GT(n, 0);
    std::vector<double> x(static_cast<std::size_t>(n) + 2);
    for (int t = 0; t < n; ++t)
        x[t] = std::cos(kTwoPi * 5 * t / n) - 0.25;
    fft.Forward(x.data());
    const double tolerance = 1e-13 * n;
    for (int k = 0; k <= n / 2; ++k) {
        EXPECT_NEAR(x[2 * k], k == 5 ? n / 2.0 : (k == 0 ? -n / 4.0 : 0.0), tolerance) << n << " bin " << k;
        EXPECT_NEAR(x[2 * k + 1], 0, tolerance) << n << " bin " << k;
    }
}

TEST(FFTWPlans, AdaptiveRequestsGetAMeasuredPlanOnceTheCountPaysAndOldPlansStayValid)
{
    const int n = 256;
    const EFFTWKind kind = EFFTWKind::ComplexForward;
    const fftw_plan estimated = GetFFTWPlan(kind, n);
    ExpectComplexToneSpectrum(estimated, n);
    EXPECT_EQ(GetFFTWPlan(kind, n), estimated);

    // One transform short of the count: still the estimated plan.
    const std::int64_t due = kFFTWMeasureAfterSamples / n;
    CountFFTWTransforms(kind, n, due - 1);
    EXPECT_EQ(GetFFTWPlan(kind, n), estimated);

    CountFFTWTransforms(kind, n, 1);
    const fftw_plan measured = GetFFTWPlan(kind, n);
    EXPECT_NE(measured, estimated);
    ExpectComplexToneSpectrum(measured, n);
    // Made once; the plan handed out before still transforms, and estimated requests keep it.
    EXPECT_EQ(GetFFTWPlan(kind, n), measured);
    ExpectComplexToneSpectrum(estimated, n);
    EXPECT_EQ(GetFFTWPlan(kind, n, EFFTWPlanning::Estimated), estimated);
    ExpectComplexToneSpectrum(GetFFTWPlan(EFFTWKind::ComplexForward, n, EFFTWPlanning::Estimated), n);
}

TEST(FFTWPlans, OnlyAdaptiveRequestsOfPowersOfTwoAreMeasured)
{
    struct SCase {
        int n;
        EFFTWPlanning planning;
    };
    // 96 is no power of two; 1 << 17 is above the measured lengths; 128 asks for estimates.
    for (const SCase c : { SCase { 96, EFFTWPlanning::Adaptive }, SCase { 1 << 17, EFFTWPlanning::Adaptive },
             SCase { 128, EFFTWPlanning::Estimated } }) {
        const fftw_plan first = GetFFTWPlan(EFFTWKind::ComplexForward, c.n, c.planning);
        CountFFTWTransforms(EFFTWKind::ComplexForward, c.n, 2 * (kFFTWMeasureAfterSamples / c.n));
        EXPECT_EQ(GetFFTWPlan(EFFTWKind::ComplexForward, c.n, c.planning), first) << c.n;
        ExpectComplexToneSpectrum(first, c.n);
    }
}

TEST(FFTWPlans, HoldersReportTheirTransformsOnceWhenDone)
{
    const int n = 512;
    const EFFTWKind kind = EFFTWKind::ComplexForward;
    const fftw_plan estimated = GetFFTWPlan(kind, n);
    const std::int64_t half = kFFTWMeasureAfterSamples / n / 2;
    {
        // A count that moves goes along, once: half the transforms due, not all of them.
        CFFTWPlanUses first(kind, n);
        first.Add(half);
        CFFTWPlanUses second(std::move(first));
        CFFTWPlanUses third;
        third = std::move(second);
    }
    EXPECT_EQ(GetFFTWPlan(kind, n), estimated);
    {
        CFFTWPlanUses uses(kind, n);
        uses.Add(half - 1);
        uses.Add();
        EXPECT_EQ(GetFFTWPlan(kind, n), estimated); // not told before it is done
    }
    const fftw_plan measured = GetFFTWPlan(kind, n);
    EXPECT_NE(measured, estimated);
    ExpectComplexToneSpectrum(measured, n);
}

TEST(FFTWPlans, ARealTransformMadeBeforeTheMeasurementKeepsWorking)
{
    const int n = 1024;
    CRealFFT before(n);
    ExpectRealToneSpectrum(before);
    const fftw_plan estimated = GetFFTWPlan(EFFTWKind::RealToComplex, n);
    CountFFTWTransforms(EFFTWKind::RealToComplex, n, kFFTWMeasureAfterSamples / n);
    CRealFFT after(n);
    EXPECT_NE(GetFFTWPlan(EFFTWKind::RealToComplex, n), estimated);
    ExpectRealToneSpectrum(after);
    ExpectRealToneSpectrum(before);
    // And back: the inverse of the spectrum is the signal, for both.
    for (CRealFFT* fft : { &before, &after }) {
        std::vector<double> x(static_cast<std::size_t>(n) + 2);
        for (int t = 0; t < n; ++t)
            x[t] = std::sin(kTwoPi * 7 * t / n) + 0.125 * t / n;
        const std::vector<double> original(x.begin(), x.begin() + n);
        fft->Forward(x.data());
        fft->Inverse(x.data(), x.data());
        for (int t = 0; t < n; ++t)
            EXPECT_NEAR(x[t], original[t], 1e-13) << t;
    }
}

TEST(FFTWPlans, NoPlanForAnEmptyLengthAndCountsOfUnknownLengthsAreIgnored)
{
    EXPECT_EQ(GetFFTWPlan(EFFTWKind::RealToComplex, 0), nullptr);
    EXPECT_EQ(GetFFTWPlan(EFFTWKind::ComplexForward, -4), nullptr);
    CountFFTWTransforms(EFFTWKind::CosineII, 0, 5);
    CountFFTWTransforms(EFFTWKind::CosineII, -8, 5);
    // Counted before any plan of that kind and length was made: not counted.
    CountFFTWTransforms(EFFTWKind::CosineII, 64, kFFTWMeasureAfterSamples);
    const fftw_plan first = GetFFTWPlan(EFFTWKind::CosineII, 64);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetFFTWPlan(EFFTWKind::CosineII, 64), first);
}

} // namespace
} // namespace qor
