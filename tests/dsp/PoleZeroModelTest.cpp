// The pole-zero fit: exact models recovered from their own responses, the minimum-phase
// reconstruction of a flat magnitude, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/lpc/PoleZeroModel.h"

namespace qor {
namespace {

using Complex = std::complex<double>;

// n x 2 response (real, imaginary) of b / a at w(k) = k pi / (n - 1), summed directly.
qorNumber Response(const std::vector<double>& b, const std::vector<double>& a, int n)
{
    qorNumber r(n, 2);
    for (int k = 0; k < n; ++k) {
        const double w = k * std::numbers::pi / (n - 1);
        Complex N = 0, D = 0;
        for (std::size_t j = 0; j < b.size(); ++j)
            N += b[j] * std::polar(1.0, -static_cast<double>(j) * w);
        for (std::size_t j = 0; j < a.size(); ++j)
            D += a[j] * std::polar(1.0, -static_cast<double>(j) * w);
        const Complex h = N / D;
        *r.GetElementPtr(k, 0) = h.real();
        *r.GetElementPtr(k, 1) = h.imag();
    }
    return r;
}

TEST(PoleZeroModel, RecoversAnExactModel)
{
    const std::vector<double> b = { 0.5, 0.3 };
    const std::vector<double> a = { 1, -0.9, 0.4 }; // poles inside the unit circle
    const qorNumber target = Response(b, a, 65);
    for (int kind : { 1, 2 }) {
        SCOPED_TRACE(kind);
        qorNumber result;
        ASSERT_TRUE(ComputePoleZeroResponse(target, 2, 3, kind, result));
        ASSERT_EQ(result.GetRows(), 4);
        ASSERT_EQ(result.GetCols(), 2);
        EXPECT_EQ(result.GetValue(0, 0), 2);
        EXPECT_EQ(result.GetValue(0, 1), 3);
        EXPECT_EQ(result.GetValue(1, 1), 1);
        EXPECT_NEAR(result.GetValue(1, 0), 0.5, 1e-9);
        EXPECT_NEAR(result.GetValue(2, 0), 0.3, 1e-9);
        EXPECT_EQ(result.GetValue(3, 0), 0); // below b(A-1)
        EXPECT_NEAR(result.GetValue(2, 1), -0.9, 1e-9);
        EXPECT_NEAR(result.GetValue(3, 1), 0.4, 1e-9);
    }
}

TEST(PoleZeroModel, RefinementImprovesAnApproximateFit)
{
    // Three poles and two zeros fitted with fewer: the refinement's log error is never
    // larger than that of the equation-error solution.
    const qorNumber target = Response({ 1, -0.2, 0.3 }, { 1, -1.2, 0.8, -0.2 }, 129);
    CPoleZeroModel model;
    ASSERT_TRUE(model.FitComplexResponse(target.GetColumnData(0), target.GetColumnData(1), 129, 2, 3));
    auto logError = [&](const CPoleZeroModel& m) {
        const qorNumber fit = Response(m.GetNumerator(), m.GetDenominator(), 129);
        double sum = 0;
        for (int k = 0; k < 129; ++k) {
            const double d = std::log(std::abs(Complex(fit.GetValue(k, 0), fit.GetValue(k, 1))))
                - std::log(std::abs(Complex(target.GetValue(k, 0), target.GetValue(k, 1))));
            sum += d * d;
        }
        return sum;
    };
    ASSERT_TRUE(model.SolveEquationError());
    const double before = logError(model);
    ASSERT_TRUE(model.RefineLogMagnitude());
    EXPECT_LE(logError(model), before * (1 + 1e-12));
}

TEST(PoleZeroModel, MagnitudeTargets)
{
    // A flat 0 dB magnitude: the minimum-phase impulse response is a single 1.
    qorNumber flat(33, 1);
    flat.SetAll(0);
    qorNumber result;
    ASSERT_TRUE(ComputePoleZeroResponse(flat, 2, 3, 0, result));
    ASSERT_EQ(result.GetRows(), 33);
    for (int k = 0; k < 33; ++k)
        EXPECT_NEAR(result.GetValue(k, 0), 0, 1e-12);

    // The dB magnitude of a minimum-phase model is fitted back to that model.
    const qorNumber exact = Response({ 0.5, 0.3 }, { 1, -0.9, 0.4 }, 65);
    qorNumber dB(65, 1);
    for (int k = 0; k < 65; ++k)
        *dB.GetElementPtr(k, 0)
            = 20 * std::log10(std::abs(Complex(exact.GetValue(k, 0), exact.GetValue(k, 1))));
    ASSERT_TRUE(ComputePoleZeroResponse(dB, 2, 3, 0, result));
    for (int k = 0; k < 65; ++k)
        EXPECT_NEAR(result.GetValue(k, 0), dB.GetValue(k, 0), 1e-6);
    ASSERT_TRUE(ComputePoleZeroResponse(dB, 2, 3, 2, result));
    EXPECT_NEAR(result.GetValue(1, 0), 0.5, 1e-3);
    EXPECT_NEAR(result.GetValue(2, 1), -0.9, 1e-3);
}

TEST(PoleZeroModel, KindZeroOfAComplexTargetIsItsMagnitude)
{
    const qorNumber target = Response({ 2 }, { 1, 0.5 }, 9);
    qorNumber result;
    ASSERT_TRUE(ComputePoleZeroResponse(target, 1, 2, 0, result));
    ASSERT_EQ(result.GetRows(), 9);
    EXPECT_NEAR(result.GetValue(0, 0), 20 * std::log10(2 / 1.5), 1e-12);
    EXPECT_NEAR(result.GetValue(8, 0), 20 * std::log10(2 / 0.5), 1e-12);
}

TEST(PoleZeroModel, Refusals)
{
    const qorNumber target = Response({ 1 }, { 1, 0.5 }, 65);
    qorNumber even(64, 1);
    even.SetAll(0);
    qorNumber three(65, 3);
    three.SetAll(0);
    const qorNumber tight = Response({ 1 }, { 1, 0.5 }, 10); // n = 2 (A + B) is not enough
    qorNumber untouched;
    untouched.SetFilled(7, 1, 1);
    struct Case {
        const qorNumber* response;
        int A, B, kind;
    } cases[] = {
        { &target, 2, 3, 3 },
        { &target, 0, 3, 1 },
        { &target, 2, 1, 1 },
        { &three, 2, 3, 0 },
        { &even, 2, 3, 0 },
        { &tight, 2, 3, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ComputePoleZeroResponse(*c.response, c.A, c.B, c.kind, untouched));
        EXPECT_EQ(untouched.GetValue(0, 0), 7);
    }
    qorNumber ten(10, 1);
    ten.SetAll(0);
    EXPECT_FALSE(ComputePoleZeroResponse(ten, 2, 3, 0, untouched)); // 2 (A + B) = 10 = n, and even
}

} // namespace
} // namespace qor
