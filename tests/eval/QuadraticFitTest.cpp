// CQuadraticFit against numpy.polyfit; a singular system keeps the last solution.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eval/math/QuadraticFit.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

TEST(QuadraticFit, AgreesWithPolyfit)
{
    const std::vector<double> x = { -1.5, -0.2, 0.3, 1.1, 2.0, 2.7, 3.9 };
    const std::vector<double> y = { 4.1, 1.2, 0.7, 1.9, 3.8, 6.2, 12.5 };
    // polyfit returns the highest power first, so c is reversed here to give expected as constant,
    // linear and quadratic term, then RMS error, largest absolute error and the index of that
    // error.
    const auto expected = test::PythonValues("x = " + test::NumpyVector(x) + "\ny = " + test::NumpyVector(y)
        + "\nc = np.polyfit(x, y, 2)\ne = (np.polyval(c, x) - y) ** 2\n"
          "out([c[2], c[1], c[0], math.sqrt(e.mean()), math.sqrt(e.max()), np.argmax(e)])");
    // This has to be an ASSERT: the lines below index expected[0] to expected[5], which would read
    // past the end if Python delivered nothing.
    ASSERT_EQ(expected.size(), 6u) << "python3 with numpy is needed";
    CQuadraticFit fit(static_cast<int>(x.size()));
    fit.SetX(x.data());
    ASSERT_TRUE(fit.Fit(y.data()));
    EXPECT_NEAR(fit.GetC0(), expected[0], 1e-10);
    EXPECT_NEAR(fit.GetC1(), expected[1], 1e-10);
    EXPECT_NEAR(fit.GetC2(), expected[2], 1e-10);
    EXPECT_NEAR(fit.GetRmsError(), expected[3], 1e-10);
    EXPECT_NEAR(fit.GetMaxError(), expected[4], 1e-10);
    EXPECT_EQ(fit.GetMaxErrorIndex(), static_cast<int>(expected[5]));
}

TEST(QuadraticFit, RampFitsAnExactParabolaAndSingularKeepsIt)
{
    CQuadraticFit fit(5);
    // Five points from -1 in steps of 0.5 give x = -1, -0.5, 0, 0.5, 1, the same abscissas the
    // loop below uses for y, starting at 2 + 3 + 0.5 = 5.5.
    fit.SetXRamp(-1, 0.5);
    std::vector<double> y;
    for (int k = 0; k < 5; ++k) {
        const double x = -1 + 0.5 * k;
        y.push_back(2 - 3 * x + 0.5 * x * x);
    }
    ASSERT_TRUE(fit.Fit(y.data()));
    EXPECT_NEAR(fit.GetC0(), 2, 1e-12);
    EXPECT_NEAR(fit.GetC1(), -3, 1e-12);
    EXPECT_NEAR(fit.GetC2(), 0.5, 1e-12);
    EXPECT_NEAR(fit.GetRmsError(), 0, 1e-12);
    // Every x the same: the normal matrix is singular.
    fit.SetXRamp(1, 0);
    // The same object must be reused here, because the checks that follow look for the
    // coefficients left by the successful fit above.
    EXPECT_FALSE(fit.Fit(y.data()));
    EXPECT_NEAR(fit.GetC0(), 2, 1e-12);
    EXPECT_NEAR(fit.GetC1(), -3, 1e-12);
    EXPECT_NEAR(fit.GetC2(), 0.5, 1e-12);
}

TEST(QuadraticFit, RaiseToPower)
{
    EXPECT_EQ(RaiseToPower(2, 10), 1024);
    EXPECT_EQ(RaiseToPower(-3, 3), -27);
    // A negative exponent yields the reciprocal, 1 / 4.
    EXPECT_EQ(RaiseToPower(4, -1), 0.25);
    EXPECT_EQ(RaiseToPower(0, 0), 1);
}

} // namespace
} // namespace qor
