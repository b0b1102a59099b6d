// The window built-ins against numpy's windows and the published formulas of the others,
// the noise-gain normalisation computed independently in Python, and WConvert.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::PythonValues;

// The correction factor's sequence: an LCG (214013, 2531011) seeded with 1, 15-bit outputs.
const char* kNoise = "def noise(n):\n"
                     "    s = 1; r = []\n"
                     "    for i in range(n):\n"
                     "        s = (s * 214013 + 2531011) % 2**32\n"
                     "        r.append(((s >> 16) & 0x7FFF) / 32767.0)\n"
                     "    return np.array(r)\n"
                     "def factor(w):\n"
                     "    r = noise(len(w))\n"
                     "    return math.sqrt(np.sum(r*r) / np.sum(w*w*r*r))\n"
                     "def half(n, f):\n"
                     "    w = np.ones(n)\n"
                     "    for k in range(n // 2):\n"
                     "        w[k] = w[n-1-k] = f(math.pi * k / (n - 1))\n"
                     "    return w\n";

// One window expression and its independent Python counterpart, compared element by element.
struct SWindowCase {
    const wchar_t* expression;
    const char* python; // the expected window as the Python expression w
    // Absolute, for each element. 0 demands exact equality, which the windows of ones can meet.
    double tolerance;
};

// Named vectors of the cases.
void AddVectors(FakeResolver& names)
{
    names.numbers[L"v2"] = test::Vec({ 1, 2 });
    names.numbers[L"v3"] = test::Vec({ 1, 2, 3 });
    // The squares add up to 1 + 4 + 4 + 16 = 25, so normalising by the root divides by exactly 5.
    names.numbers[L"v4"] = test::Vec({ 1, 2, 2, 4 });
    // With two interleaved columns the sums run over whole pairs: 1 + 9 = 10 and 4 + 16 = 20. The
    // fifth value is left out of them but is still divided by the root of its column's 10.
    names.numbers[L"v5"] = test::Vec({ 1, 2, 3, 4, 5 });
    // The columns are 1 to 5 times 1, -2 and 3, which lets the reference build the windowed matrix
    // as one product.
    names.numbers[L"m53"] = test::Mat(5, 3, { 1, -2, 3, 2, -4, 6, 3, -6, 9, 4, -8, 12, 5, -10, 15 });
}

class Windows : public ::testing::TestWithParam<SWindowCase> {
protected:
    void SetUp() override { AddVectors(names); }
    FakeResolver names;
};

TEST_P(Windows, MatchTheReference)
{
    const SWindowCase& c = GetParam();
    // The helpers of kNoise go in front of the expression, so a case can call factor and half by
    // name.
    const std::vector<double> expected = PythonValues(std::string(kNoise) + "w = " + c.python + "\nout(w)");
    // Without this check a Python run that returned nothing would show up merely as a size
    // mismatch.
    ASSERT_FALSE(expected.empty()) << "no reference from numpy";
    test::Outcome out = Evaluate(c.expression, &names);
    ASSERT_TRUE(out.ok);
    const std::vector<double> got = Elements(out.value);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], c.tolerance) << "element " << i;
}

// A shape parameter that is not accepted gives way to the default: WBlackman with 0.3 equals the
// plain window, while 0.2 yields the coefficients (1 - 0.2) / 2 = 0.4 and 0.2 / 2 = 0.1. WGauss
// treats 25 like its default 3, whose square is the 9 in the formula. An unknown kind such as 12
// gives ones. In the reference, half fills both ends from the same k and leaves the middle of an
// odd length at 1. WConvert kind 0 scales the sum to 2, and kind 1 then divides by the column's
// sum of squares.
INSTANTIATE_TEST_SUITE_P(Shapes, Windows,
    ::testing::Values(SWindowCase { L"WHanning(8)", "np.hanning(8)", 1e-14 },
        SWindowCase { L"Window(1, 16)", "np.hanning(16)", 1e-14 },
        SWindowCase { L"WHamming(33)", "np.hamming(33)", 1e-14 },
        SWindowCase { L"WBlackman(20)", "np.blackman(20)", 1e-14 },
        SWindowCase { L"WBlackman(20, 0, 0.3)", "np.blackman(20)", 1e-14 },
        SWindowCase { L"WBlackman(20, 0, 0.2)",
            "0.4 - 0.5*np.cos(2*np.pi*np.arange(20)/19) + 0.1*np.cos(4*np.pi*np.arange(20)/19)", 1e-14 },
        SWindowCase { L"WBartlett(9)", "np.bartlett(9)", 1e-14 },
        // Kaiser: the slope 2 beta / (n - 1) is kept in single precision.
        SWindowCase { L"WKaiser(64, 0, 5)", "np.kaiser(64, 5)", 1e-6 },
        SWindowCase { L"WKaiser(64)", "np.kaiser(64, 8)", 1e-6 },
        SWindowCase { L"WNutTall(11)",
            "half(11, lambda p: 0.3635819 - 0.4891775*math.cos(2*p) + 0.1365995*math.cos(4*p) - "
            "0.0106411*math.cos(6*p))",
            1e-14 },
        SWindowCase { L"WFlatTop(12)",
            "half(12, lambda p: 0.21557895 - 0.41663158*math.cos(2*p) + 0.277263158*math.cos(4*p) - "
            "0.083578947*math.cos(6*p) + 0.006947368*math.cos(8*p))",
            1e-14 },
        SWindowCase { L"WGauss(15)", "half(15, lambda p: math.exp(-2*9*(0.5 - p/math.pi)**2))", 1e-14 },
        SWindowCase {
            L"WGauss(15, 0, 25)", "half(15, lambda p: math.exp(-2*9*(0.5 - p/math.pi)**2))", 1e-14 },
        SWindowCase { L"WGauss(15, 0, 2)", "half(15, lambda p: math.exp(-2*4*(0.5 - p/math.pi)**2))", 1e-14 },
        SWindowCase { L"WTapRect(21)", "np.array([0, 0.5] + [1]*17 + [0.5, 0])", 1e-14 },
        SWindowCase { L"WTapRect(11)", "np.ones(11)", 0 }, SWindowCase { L"Window(0, 5)", "np.ones(5)", 0 },
        SWindowCase { L"Window(12, 5)", "np.ones(5)", 0 },
        // Normalised: multiplied by the noise-gain correction.
        SWindowCase { L"WHanning(64, 1)", "np.hanning(64) * factor(np.hanning(64))", 1e-12 },
        SWindowCase { L"WHamming(100, 1)", "np.hamming(100) * factor(np.hamming(100))", 1e-12 },
        // Data are windowed column by column.
        SWindowCase { L"WHamming(m53)",
            "np.outer(np.hamming(5) * np.array([1,2,3,4,5]), np.ones(1)) @ np.array([[1,-2,3]])", 1e-14 },
        SWindowCase { L"WConvert(WHanning(8), 0)", "np.hanning(8) * 2 / np.sum(np.hanning(8))", 1e-14 },
        SWindowCase { L"WConvert(v4, 2, 1)", "np.array([1,2,2,4]) / 5", 1e-14 },
        SWindowCase { L"WConvert(v5, 2, 2)",
            "np.array([1,2,3,4,5]) / np.array([math.sqrt(10), math.sqrt(20)]*2 + [math.sqrt(10)])", 1e-14 },
        SWindowCase { L"WConvert(v5, 1, 2)",
            "(lambda v: v / np.array([np.sum(v[0:4:2]**2), np.sum(v[1:4:2]**2)]*2 + "
            "[np.sum(v[0:4:2]**2)]))(np.array([1.,2,3,4,5]) * 2 / 15)",
            1e-14 }));

TEST(WindowFailures, GiveEvalFunctionFailed)
{
    // A plain TEST has no fixture, so the resolver is local and needs the same vectors as the
    // Windows cases.
    FakeResolver names;
    AddVectors(names);
    // Length 2 is refused both as a count and as data, and v3 has too few values for 4 columns.
    for (const wchar_t* text : { L"WHanning(2)", L"WHanning(v2)", L"Window(v2, 8)", L"WConvert(v3, 1)",
             L"WConvert(v3, 3, 1)", L"WConvert(v3, 2, 4)", L"WConvert(v3, v2)", L"WConvert(m53, 0)" }) {
        test::Outcome out = Evaluate(text, &names);
        // The range constructor converts character by character, which is enough for these ASCII
        // expressions.
        EXPECT_FALSE(out.ok) << "expression " << std::string(text, text + std::wcslen(text));
        EXPECT_EQ(out.error, 33);
    }
}

} // namespace
} // namespace qor
