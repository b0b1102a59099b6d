// Polynomials and their roots, linear systems and sequence alignment, signal coding; roots
// against known factors, fits and systems against numpy, G.711 against audioop's tables.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "NumericCases.h"
#include "NumericExpectations.h"
#include "dsp/lpc/PolyRootSolver.h"
#include "eval/math/PolynomialBuiltins.h"

namespace qor {
namespace {

using namespace test;

// Checks polynomial evaluation, least squares fits and root finding, both through evaluated
// expressions and by calling the solver and the layout function directly. The fixture supplies
// coefficient vectors with the constant term first, chosen so that most roots are known from their
// factors. Results with a fixed order are compared element by element; the cubic and the degree 10
// polynomial go through ExpectRoots, which ignores order.
class PolynomialBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the assignments below, so those win where a name is used twice.
        AddNumericFixtures(names);
        names.numbers[L"c123"] = Vec({ 1, 2, 3 });
        names.numbers[L"v12"] = Vec({ 1, 2 });
        names.numbers[L"x012"] = Vec({ 0, 1, 2 });
        names.numbers[L"y135"] = Vec({ 1, 3, 5 });
        names.numbers[L"y014"] = Vec({ 0, 1, 4 });
        names.numbers[L"x01"] = Vec({ 0, 1 });
        // 2 - 3x + x^2 = (x - 1)(x - 2). Read with the highest power first it is 2x^2 - 3x + 1,
        // with roots 0.5 and 1, so the vector also shows which order was used.
        names.numbers[L"q"] = Vec({ 2, -3, 1 });
        names.numbers[L"i2"] = Vec({ 1, 0, 1 });
        // (x - 1)^2, a double root.
        names.numbers[L"d2"] = Vec({ 1, -2, 1 });
        names.numbers[L"cubic"] = Vec({ 6, -7, 0, 1 }); // (x - 1)(x - 2)(x + 3)
        names.numbers[L"origin"] = Vec({ 0, 2, -3, 1 });
        names.numbers[L"zeros"] = Vec({ 0, 0, 0 });
        // Five observations of two variables; m3 holds the five responses.
        names.numbers[L"M2"] = Mat(5, 2, { 1, 2, 3, -1, 0, 4, 2, 2, -1, 0 });
        names.numbers[L"m3"] = Vec({ 0.5, 2, 1, 2, 3 });
        qorNumber c10;
        c10.SetVector(kDegree10Coefficients.data(), static_cast<int>(kDegree10Coefficients.size()));
        names.numbers[L"deg10"] = c10;
    }

    qorNumber Value(const wchar_t* expression) { return ValueOf(names, expression); }

    // Every expected root has a found root within tolerance, and the counts agree.
    static void ExpectRoots(
        const qorNumber& found, const std::vector<std::complex<double>>& expected, double tolerance)
    {
        // One column per root, real part above imaginary part. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(found.GetRows(), 2);
        ASSERT_EQ(found.GetCols(), static_cast<int>(expected.size()));
        // With equal counts, and expected roots further apart than twice the tolerance, a near
        // match for each expected root pairs them one to one.
        for (const auto& root : expected) {
            double nearest = 1e300;
            for (int j = 0; j < found.GetCols(); ++j)
                nearest = std::min(nearest,
                    std::abs(std::complex<double>(found.GetValue(0, j), found.GetValue(1, j)) - root));
            EXPECT_LT(nearest, tolerance) << root;
        }
    }

    FakeResolver names;
};

TEST_F(PolynomialBuiltins, EvaluationAndFits)
{
    // Coefficients ascend: 1 + 2 * 2 + 3 * 4 = 17. The result takes the shape of the second
    // argument and is listed column by column, so M22 gives 6, 34, 17, 57 for 1, 3, 2, 4. A fit
    // has degree 1 unless a third argument says otherwise.
    ExpectValueCases(names,
        {
            { L"RPoly(c123, 2)", 1, 1, { 17 } },
            { L"RPoly(5, v12)", 2, 1, { 5, 5 } },
            { L"RPoly(c123, M22)", 2, 2, { 6, 34, 17, 57 } },
            { L"RPolyReg(x012, y135)", 2, 1, { 1, 2 } },
            { L"RPolyReg(x012, y014, 2)", 3, 1, { 0, 0, 1 }, 1e-10 },
            { L"RPolyReg(sx, sy)", 2, 1, kPolyFitLine },
            { L"RPolyReg(sx, sy, 2)", 3, 1, kPolyFitQuadratic, 1e-10 },
            { L"RPolyReg(M2, m3)", 3, 1, kMultipleRegression, 1e-10 },
        });
    // A fit of degree n needs at least n + 1 points, so degree 3 fails on three points; degree 0
    // and vectors of unequal length are refused as well.
    ExpectFailureCases(names,
        {
            { L"RPoly(M22, 2)" },
            { L"RPolyReg(x01, x01, 2)" }, // too few points
            { L"RPolyReg(x012, y014, 0)" },
            { L"RPolyReg(x012, y014, 3)" },
            { L"RPolyReg(x012, 5)" },
            { L"RPolyReg(x01, y014)" },
        });
}

TEST_F(PolynomialBuiltins, Roots)
{
    // The second argument set to 1 reads the highest power first. The third selects the layout: 0
    // a single column of real and imaginary parts, 1 a column per root, 2 distinct roots with a
    // multiplicity in the third row. In layout 2 the pair i, -i appears once as 0, 1, 1 and the
    // double root as 1, 0, 2.
    ExpectValueCases(names,
        {
            { L"rpolyroots(q)", 4, 1, { 1, 0, 2, 0 } },
            { L"rpolyroots(q, 1)", 4, 1, { 0.5, 0, 1, 0 } },
            { L"rpolyroots(q, 0, 1)", 2, 2, { 1, 0, 2, 0 } },
            { L"rpolyroots(i2, 0, 2)", 3, 1, { 0, 1, 1 } },
            { L"rpolyroots(d2, 0, 2)", 3, 1, { 1, 0, 2 } },
            { L"rpolyroots(origin)", 6, 1, { 0, 0, 1, 0, 2, 0 } },
        });
    ExpectRoots(Value(L"rpolyroots(cubic, 0, 1)"), { 1, 2, -3 }, 1e-12);
    std::vector<std::complex<double>> roots10;
    // Real and imaginary parts alternate in the table, hence the step of 2.
    for (std::size_t i = 0; i < kDegree10Roots.size(); i += 2)
        roots10.emplace_back(kDegree10Roots[i], kDegree10Roots[i + 1]);
    ExpectRoots(Value(L"rpolyroots(deg10, 0, 1)"), roots10, 1e-8);
    // All zeros or a lone constant leave no roots to find, and coefficients that are not finite
    // are refused.
    ExpectFailureCases(names,
        {
            { L"rpolyroots(q, 0, 3)" },
            { L"rpolyroots(q, v12)" },
            { L"rpolyroots(zeros)" },
            { L"rpolyroots(5)" },
            { L"rpolyroots(nanv)" },
            { L"rpolyroots(infv)" },
        });
}

TEST(PolyRootSolver, EdgeCases)
{
    struct Case {
        std::vector<double> coefficients;
        bool descending;
        std::vector<std::complex<double>> roots; // in the solver's order
    };
    // The fourth and fifth cases have a leading coefficient of 0, which lowers the degree: 1 + x +
    // 0x^2 has the single root -1. Roots at the origin come first, and a conjugate pair starts
    // with the positive imaginary part.
    const std::vector<Case> cases = {
        { { 2, -3, 1 }, false, { 1, 2 } },
        { { 1, 0, 1 }, false, { { 0, 1 }, { 0, -1 } } },
        { { 0, 0, 1 }, false, { 0, 0 } },
        { { 1, 1, 0 }, false, { -1 } },
        { { 0, 1, -1 }, true, { 1 } },
        { { 0, 2, -3, 1 }, false, { 0, 1, 2 } },
    };
    for (const Case& c : cases) {
        std::vector<double> re(c.coefficients.size()), im(c.coefficients.size());
        // Starts at a value no case expects, so a solver that left it unset would be caught.
        int count = -1;
        bool converged = false;
        ASSERT_TRUE(SolvePolynomialRoots(c.coefficients.data(), static_cast<int>(c.coefficients.size()),
            c.descending, re.data(), im.data(), count, converged));
        EXPECT_TRUE(converged);
        ASSERT_EQ(count, static_cast<int>(c.roots.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(re[i], c.roots[i].real(), 1e-12);
            EXPECT_NEAR(im[i], c.roots[i].imag(), 1e-12);
        }
    }
    double re[4], im[4];
    int count = 0;
    bool converged = false;
    const double zero[] = { 0, 0, 0 };
    // Constant term first, so dropping the zero leading coefficients leaves just 5, which has no
    // root.
    const double constant[] = { 5, 0, 0 };
    EXPECT_FALSE(SolvePolynomialRoots(zero, 3, false, re, im, count, converged));
    EXPECT_FALSE(SolvePolynomialRoots(constant, 3, false, re, im, count, converged));
    EXPECT_FALSE(SolvePolynomialRoots(constant, 1, false, re, im, count, converged));
    EXPECT_FALSE(SolvePolynomialRoots(nullptr, 3, false, re, im, count, converged));
}

TEST(PolyRootSolver, HighDegreeWithKnownRoots)
{
    // (x - 1)(x - 2)...(x - 12) by repeated multiplication, ascending.
    std::vector<double> c = { 1 };
    // Multiplies by (x - k): each coefficient goes in times -k at its own power and unchanged one
    // power higher. From 1 this gives -1, 1 and then 2, -3, 1.
    for (int k = 1; k <= 12; ++k) {
        std::vector<double> next(c.size() + 1, 0.0);
        for (std::size_t i = 0; i < c.size(); ++i) {
            next[i] -= k * c[i];
            next[i + 1] += c[i];
        }
        c = next;
    }
    std::vector<double> re(c.size()), im(c.size());
    int count = 0;
    bool converged = false;
    ASSERT_TRUE(SolvePolynomialRoots(
        c.data(), static_cast<int>(c.size()), false, re.data(), im.data(), count, converged));
    ASSERT_EQ(count, 12);
    // The vectors have 13 elements for 12 roots, so only the first count are sorted. The imaginary
    // parts stay in place, which is harmless because all of them must be near 0.
    std::sort(re.begin(), re.begin() + count);
    for (int k = 0; k < 12; ++k) {
        // Roots of such a polynomial react strongly to tiny changes in the coefficients, so the
        // tolerance is much wider than for the small cases.
        EXPECT_NEAR(re[k], k + 1, 1e-5);
        EXPECT_NEAR(im[k], 0, 1e-5);
    }
}

TEST_F(PolynomialBuiltins, FindRootsOfPolynomialLayouts)
{
    qorNumber result;
    // Layout 3 does not exist and must be refused here too, as in the built-in.
    EXPECT_FALSE(FindRootsOfPolynomial(names.numbers[L"q"], false, result, 3));
    ASSERT_TRUE(FindRootsOfPolynomial(names.numbers[L"q"], true, result, kRootsByColumn));
    EXPECT_EQ(Elements(result), (std::vector<double> { 0.5, 0, 1, 0 }));
}

} // namespace
} // namespace qor
