// "OPTMM" and "CVPhase" against numpy and Python's math.fmod.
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

// Compares within an absolute 1e-12, which suits the moderate values here. A size mismatch leaves
// only this helper, and the calling test goes on.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
}

// Fills a matrix from a function of zero-based row and column. It takes a plain function pointer,
// so the lambdas passed in must not capture anything.
qorNumber Matrix(int rows, int cols, double (*f)(int, int))
{
    qorNumber m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            *m.GetElementPtr(i, j) = f(i, j);
    return m;
}

TEST(OPTMM, SumsTheCentredCorrelationsOfTheColumns)
{
    FakeResolver names;
    names.numbers[L"x"] = Matrix(9, 3, [](int i, int j) { return std::sin(1.3 * i + j) + 0.1 * j; });
    // Five rows give the weights a middle row, index 2, and the three columns match those of x.
    names.numbers[L"h"] = Matrix(5, 3, [](int i, int j) { return 0.5 * i - j + 0.25 * i * j; });
    names.numbers[L"mid"] = Matrix(3, 3, [](int i, int) { return i == 1 ? 1.0 : 0.0; });
    // Output j sums h[l, i] * x[j + l - 2, i] over rows l and columns i, leaving out rows outside
    // x. For j = 0 only l = 2, 3 and 4 contribute.
    const auto out = Evaluate(L"OPTMM(0, x, h)", &names);
    ASSERT_TRUE(out.ok);
    const auto expected = test::PythonValues("x = " + test::NumpyArray(names.numbers[L"x"])
        + "\nh = " + test::NumpyArray(names.numbers[L"h"])
        + "\ny = np.zeros(9)\nfor j in range(9):\n    for i in range(3):\n        for l in range(5):\n"
          "            r = j + l - 2\n            if 0 <= r < 9: y[j] += h[l, i] * x[r, i]\nout(y)");
    // No values come back if Python could not run, so stop here with a hint.
    ASSERT_EQ(expected.size(), 9u) << "python3 with numpy is needed";
    ExpectNear(Elements(out.value), expected);
    // A middle row of ones gives the row sums.
    const auto sums = Evaluate(L"OPTMM(0, x, mid)", &names);
    ASSERT_TRUE(sums.ok);
    for (int j = 0; j < 9; ++j) {
        const qorNumber& x = names.numbers[L"x"];
        EXPECT_NEAR(sums.value.GetValue(j, 0), x.GetValue(j, 0) + x.GetValue(j, 1) + x.GetValue(j, 2), 1e-12);
    }
    // Four rows have no middle one, and the five columns of "wide" do not fit the three of x; both
    // must be refused.
    names.numbers[L"even"] = Matrix(4, 3, [](int, int) { return 1.0; });
    names.numbers[L"wide"] = Matrix(3, 5, [](int, int) { return 1.0; });
    // The call without h passes the count check, since one argument is enough for the table, and
    // fails in the handler with 33.
    for (const wchar_t* text :
        { L"OPTMM(1, x, h)", L"OPTMM(0, x)", L"OPTMM(0, x, even)", L"OPTMM(0, x, wide)" })
        EXPECT_EQ(Evaluate(text, &names).error, 33);
}

TEST(CVPhase, MovesPhasesBetweenLinearReferences)
{
    std::vector<double> p;
    // Gives phases from -3 up to just below 3, inside the range from -pi to pi.
    for (int i = 0; i < 40; ++i)
        p.push_back(std::fmod(0.7 * i, 6.0) - 3.0);
    FakeResolver names;
    names.numbers[L"p"].SetVector(p.data(), 40);
    // The model takes no counterpart of the call's tenth argument. With a and d both 2 the
    // references vanish, and g = 1 then mirrors the phase, so the second call's outputs are simply
    // -p[2 + i].
    const char* program = "def cv(p, a, b, c, d, e, f, n, g, l, m):\n"
                          "    u = 2 * math.pi * m / l\n"
                          "    v = 0 if a == 2 else b * u\n    w = c * v\n"
                          "    A = 0 if d == 2 else e * u\n    B = f * A\n    y = []\n"
                          "    for i in range(n):\n"
                          "        t = math.fmod(math.pi + p[c + i] + w, 2 * math.pi)\n"
                          "        if g: t = 2 * math.pi - t\n"
                          "        y.append(math.fmod(t - B, 2 * math.pi) - math.pi)\n"
                          "        w += v\n        B += A\n"
                          "    return y\n";
    const std::string data = "p = " + test::NumpyVector(p) + "\n";
    // With u = 2 pi 3 / 64, the first reference starts at 2 * 3u = 6u and grows by 3u, and the
    // second starts at 4 * 5u = 20u and grows by 5u.
    const auto first = Evaluate(L"CVPhase(p, 1, 3, 2, 1, 5, 4, 20, 0, 1, 64, 3)", &names);
    const auto second = Evaluate(L"CVPhase(p, 2, 3, 2, 2, 5, 4, 20, 1, 1, 64, 3)", &names);
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(second.ok);
    // Both calls are modelled in one Python run, so the first 20 values belong to "first" and the
    // other 20 to "second".
    const auto expected = test::PythonValues(std::string(program) + data
        + "out(cv(p, 1, 3, 2, 1, 5, 4, 20, 0, 64, 3) + cv(p, 2, 3, 2, 2, 5, 4, 20, 1, 64, 3))");
    ASSERT_EQ(expected.size(), 40u) << "python3 is needed";
    ExpectNear(Elements(first.value), std::vector<double>(expected.begin(), expected.begin() + 20));
    ExpectNear(Elements(second.value), std::vector<double>(expected.begin() + 20, expected.end()));
    // Each call changes one argument of the valid first one. A start of 30, for example, would
    // need phases up to index 49, but p has only 40.
    for (const wchar_t* text :
        { L"CVPhase(p, 0, 3, 2, 1, 5, 4, 20, 0, 1, 64, 3)", L"CVPhase(p, 1, 3, 2, 1, 5, 4, 20, 0, 1, 15, 3)",
            L"CVPhase(p, 1, 3, 30, 1, 5, 4, 20, 0, 1, 64, 3)",
            L"CVPhase(p, 1, 3, 2, 1, 5, 4, 20, 0, 0, 64, 3)",
            L"CVPhase(p, 1, 3, 2, 1, 5, 4, 20, 0, 1, 64, 65)" })
        EXPECT_EQ(Evaluate(text, &names).error, 33);
}

} // namespace
} // namespace qor
