// "pztf", "zplane", "spenv" and "f0sp": roots against numpy.roots, responses against
// scipy.signal.freqz, the round trip between coefficient and pole-zero models, and the
// argument rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval/core/ExEval.h"
#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::FakeResolver;
using test::Mat;
using test::NumpyVector;
using test::PythonValues;
using test::Vec;

const std::vector<double> kB { 1, 0.5, 0.3 };
const std::vector<double> kA { 1, -1.2, 0.8, -0.1 };

// Row 0 (nb, na), then b and a down the two columns.
qorNumber CoefficientModel(const std::vector<double>& b, const std::vector<double>& a)
{
    const int rows = static_cast<int>(std::max(b.size(), a.size())) + 1;
    qorNumber m(rows, 2);
    m.SetAll(0);
    m.At(0, 0) = static_cast<double>(b.size());
    m.At(0, 1) = static_cast<double>(a.size());
    for (size_t i = 0; i < b.size(); ++i)
        m.At(static_cast<int>(i) + 1, 0) = b[i];
    for (size_t i = 0; i < a.size(); ++i)
        m.At(static_cast<int>(i) + 1, 1) = a[i];
    return m;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance * (1 + std::fabs(want[i]))) << i;
}

TEST(PoleZeroBuiltins, RootsMatchNumpy)
{
    FakeResolver names;
    names.numbers[L"m"] = CoefficientModel(kB, kA);
    auto pz = Evaluate(L"pztf(m)", &names);
    ASSERT_TRUE(pz.ok) << pz.error;
    // numpy: roots of the ascending polynomials, one per pair, sorted by angle.
    auto want = PythonValues("def polar(c):\n"
                             "    r = [z for z in np.roots(np.array(c)[::-1]) if z.imag >= -1e-12]\n"
                             "    r = sorted(r, key=lambda z: math.atan2(abs(z.imag), z.real))\n"
                             "    return [(abs(z), math.atan2(abs(z.imag), z.real) / math.pi) for z in r]\n"
                             "zs = polar("
        + NumpyVector(kB) + "); ps = polar(" + NumpyVector(kA)
        + ")\nres = [len(zs), len(ps)]\nfor m, a in zs + ps: res += [m, a]\nout(res)");
    ExpectNear(Elements(pz.value), want, 1e-9);
    EXPECT_EQ(pz.value.GetCols(), 1 + 1 + 2); // a pair of zeros; a real pole and a pair

    names.numbers[L"bad"] = Mat(3, 2, { 2, 1, 1, 1, 1, 0 });
    EXPECT_EQ(Evaluate(L"pztf(bad)", &names).error, 33); // na must exceed 1
    names.numbers[L"short"] = Mat(3, 2, { 2, 3, 1, 1, 1, 1 });
    EXPECT_EQ(Evaluate(L"pztf(short)", &names).error, 33); // 4 rows needed
    EXPECT_EQ(Evaluate(L"pztf(m, 2)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"pztf(m, 1, 1, 0, 0)", &names).error, 33);
}

TEST(PoleZeroBuiltins, ResponsesMatchFreqz)
{
    FakeResolver names;
    names.numbers[L"m"] = CoefficientModel(kB, kA);
    names.numbers[L"f"] = Vec({ 0, 0.1, 0.33, 0.5, 0.9, 1 });
    const std::string model
        = "import scipy.signal as ss\nb = " + NumpyVector(kB) + "; a = " + NumpyVector(kA) + "\n";
    auto db = Evaluate(L"pztf(m, 9)", &names);
    ASSERT_TRUE(db.ok);
    ExpectNear(Elements(db.value),
        PythonValues(
            model + "w, h = ss.freqz(b, a, worN=np.arange(9) * np.pi / 8)\nout(20 * np.log10(abs(h)))"),
        1e-9);
    auto mag = Evaluate(L"zplane(2, m, f, 3)", &names);
    ASSERT_TRUE(mag.ok);
    ExpectNear(Elements(mag.value),
        PythonValues(model
            + "w, h = ss.freqz(b, a, worN=np.array([0, 0.1, 0.33, 0.5, 0.9, 1]) * np.pi)\nout(3 * abs(h))"),
        1e-9);
    auto three = Evaluate(L"zplane(2, m, 3)", &names);
    ASSERT_TRUE(three.ok);
    ExpectNear(Elements(three.value),
        PythonValues(model + "w, h = ss.freqz(b, a, worN=[0, np.pi / 2, np.pi])\nout(abs(h))"), 1e-9);
    // From the roots: the same response but for the leading coefficients' ratio.
    names.numbers[L"pz"] = Evaluate(L"pztf(m)", &names).value;
    auto roots = Evaluate(L"zplane(3, pz, f)", &names);
    ASSERT_TRUE(roots.ok);
    ExpectNear(Elements(roots.value),
        PythonValues(model
            + "w, h = ss.freqz(b, a, worN=np.array([0, 0.1, 0.33, 0.5, 0.9, 1]) * np.pi)\n"
              "out(abs(h) * abs(a[-1] / b[-1]))"),
        1e-9);
    EXPECT_EQ(Evaluate(L"zplane(2, m, 1)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"zplane(5, m, 3)", &names).error, 33);
}

TEST(PoleZeroBuiltins, RootModelBackToCoefficientsAndOscillator)
{
    FakeResolver names;
    names.numbers[L"m"] = CoefficientModel(kB, kA);
    names.numbers[L"pz"] = Evaluate(L"zplane(0, m)", &names).value;
    auto rows = Evaluate(L"zplane(1, pz)", &names);
    ASSERT_TRUE(rows.ok) << rows.error;
    ASSERT_EQ(rows.value.GetRows(), 2);
    ASSERT_EQ(rows.value.GetCols(), 5);
    EXPECT_EQ(rows.value.GetValue(0, 0), 3);
    EXPECT_EQ(rows.value.GetValue(1, 0), 4);
    // The polynomials with the model's roots: a / a0 and b scaled alike.
    const double scale = kA.back() / (kB.back() * kA[0]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rows.value.GetValue(0, 1 + k), kB[k] * scale, 1e-9);
    EXPECT_EQ(rows.value.GetValue(0, 4), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rows.value.GetValue(1, 1 + k), kA[k] / kA[0], 1e-9);

    // One zero at 1 (angle 0): |e^jw - 1| times the sine of the running phase.
    names.numbers[L"one"] = Mat(2, 2, { 1, 1, 0, 0 });
    names.numbers[L"w"] = Vec({ 0.5, 1.0, 2.0 });
    names.numbers[L"d"] = Vec({ 0.25, 0.5, 7.0 });
    auto osc = Evaluate(L"zplane(4, one, w, d, 1)", &names);
    ASSERT_TRUE(osc.ok);
    double phase = 1;
    const double w[] = { 0.5, 1.0, 2.0 }, d[] = { 0.25, 0.5, 7.0 };
    for (int i = 0; i < 3; ++i) {
        phase = std::fmod(phase + d[i], 2 * M_PI);
        EXPECT_NEAR(osc.value.GetValue(i, 0), 2 * std::sin(w[i] / 2) * std::sin(phase), 1e-12);
    }
    EXPECT_EQ(Evaluate(L"zplane(4, one, w, d)", &names).error, 33);
}

TEST(PoleZeroBuiltins, EnvelopeAndSpectralF0)
{
    // Harmonics of 200 Hz, 10 Hz bins, levels falling with frequency.
    std::vector<double> s(400, -60.0);
    for (int h = 1; h * 20 + 1 < 400; ++h) {
        s[h * 20] = -5.0 * h;
        s[h * 20 - 1] = s[h * 20 + 1] = -5.0 * h - 6;
    }
    qorNumber spectrum;
    spectrum.SetVector(s.data(), 400);
    FakeResolver names;
    names.numbers[L"s"] = spectrum;
    EXPECT_NEAR(Evaluate(L"f0sp(s, 10, 0, 4000)", &names).value.GetValue(0, 0), 200, 1e-9);
    EXPECT_NEAR(Evaluate(L"f0sp(s, 10, 0, 4000, 7)", &names).value.GetValue(0, 0), 200, 1e-9);
    EXPECT_EQ(Evaluate(L"f0sp(s, 10, 500, 400)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"f0sp(s, 10, 0, 4000, 2)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"f0sp(s, 10, 0)", &names).error, 33);

    auto env = Evaluate(L"spenv(s, 10, 200)", &names);
    ASSERT_TRUE(env.ok) << env.error;
    ASSERT_EQ(env.value.GetRows(), 400);
    // Linear between the harmonic peaks: halfway between 400 and 600 Hz lies -12.5 dB.
    EXPECT_NEAR(env.value.GetValue(50, 0), -12.5, 1e-9);
    EXPECT_EQ(Evaluate(L"spenv(s, 10, 29)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"spenv(s, 10, 200, 3)", &names).error, 33);
    // A spacing that leaves only the two end points forms no spline: the call fails.
    EXPECT_EQ(Evaluate(L"spenv(s, 10, 3000, 2)", &names).error, 33);
    EXPECT_TRUE(Evaluate(L"spenv(s, 10, 200, 2)", &names).ok);
}

} // namespace
} // namespace qor
