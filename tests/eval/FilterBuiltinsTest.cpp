// "FIR1", "IIR1" and "Resample": designs, the state-keeping forms with their write-back,
// block filtering against scipy.signal.lfilter and resampling against a numpy kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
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
using test::NumpyArray;
using test::PythonValues;
using test::Vec;

// Checks three filter built-ins by evaluating expression strings and comparing the results with
// hand-worked numbers or with values computed in Python. A FakeResolver supplies the named
// operands, and a table added to it serves as filter state, so the reference that AddTable returns
// shows what a call wrote back. Calls on one state depend on their order, since each continues
// from the samples the one before left behind. Signal provides repeatable test input and
// ExpectNear compares whole result vectors.
std::vector<double> Signal(int n, double seed)
{
    std::vector<double> x(n);
    // The cosine's phase grows with i squared, so its frequency rises along the signal and a
    // filter error at one frequency is harder to miss. The values depend on n and seed alone: x[0]
    // is sin(0.3) + 0.5 for any n above 0.
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(seed * i + 0.3) + 0.5 * std::cos(2.7 * seed * i * i / n);
    return x;
}

// The size check guards the indexing below. ASSERT_EQ leaves only this helper, so after a length
// mismatch the calling test still runs on.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << "at " << i;
}

TEST(FirBuiltin, DesignTapsAndFailures)
{
    auto taps = Evaluate(L"FIR1(0.1, 0.2, 4)");
    ASSERT_TRUE(taps.ok);
    // The third argument is the filter order, so order 4 gives 5 taps, returned as one column.
    EXPECT_EQ(taps.value.GetRows(), 5);
    EXPECT_EQ(taps.value.GetCols(), 1);
    // Band edges in falling order, 0.3 before 0.2, are refused.
    EXPECT_EQ(Evaluate(L"FIR1(0.3, 0.2, 31)").error, 33);
    // A signal of one sample is neither a column nor a block.
    EXPECT_EQ(Evaluate(L"FIR1(0.1, 0.2, 5, 1)").error, 33);
}

TEST(FirBuiltin, StateFormStepsAndWritesTheStateBack)
{
    FakeResolver names;
    // The reference s is read again after a further AddTable below, so the resolver must keep its
    // tables in place as it grows.
    auto& s = names.AddTable(L"S", Vec({ 0, 0, 0 }));
    names.numbers[L"h"] = Vec({ 1, 1, 1 });
    auto first = Evaluate(L"FIR1(h, S, 1)", &names);
    ASSERT_TRUE(first.ok) << first.error;
    // With three unit taps the output is the sum of the state. The new sample enters at the end
    // before the sum is taken: {0, 0, 1} gives 1, then {0, 1, 1} gives 2.
    EXPECT_EQ(Elements(first.value), (std::vector<double> { 1 }));
    EXPECT_EQ(Elements(s.value), (std::vector<double> { 0, 0, 1 }));
    EXPECT_EQ(Elements(Evaluate(L"FIR1(h, S, 1)", &names).value), (std::vector<double> { 2 }));
    EXPECT_EQ(Elements(s.value), (std::vector<double> { 0, 1, 1 }));

    // Decimation keeps the steps 0, 3 and 6 of eight, yet every sample enters the state.
    names.numbers[L"x"] = Vec({ 1, 2, 3, 4, 5, 6, 7, 8 });
    auto decimated = Evaluate(L"FIR1(h, S, x, 3)", &names);
    ASSERT_TRUE(decimated.ok);
    // The state starts as {0, 1, 1}. Step 0 makes it {1, 1, 1}, sum 3; step 3 makes it {2, 3, 4},
    // sum 9; step 6 makes it {5, 6, 7}, sum 18. Sample 8 yields no output but still shifts in.
    EXPECT_EQ(Elements(decimated.value), (std::vector<double> { 3, 9, 18 }));
    EXPECT_EQ(Elements(s.value), (std::vector<double> { 6, 7, 8 }));

    // A state that is no table item, or of the wrong length, leaves everything as it was.
    names.numbers[L"v"] = Vec({ 0, 0, 0 });
    // A plain number and the expression S+0 both have the right three elements, yet neither can
    // take a write-back, hence error 37. Short is a table but has two elements for three taps,
    // hence 33.
    EXPECT_EQ(Evaluate(L"FIR1(h, v, 1)", &names).error, 37);
    EXPECT_EQ(Evaluate(L"FIR1(h, S+0, 1)", &names).error, 37);
    names.AddTable(L"Short", Vec({ 0, 0 }));
    EXPECT_EQ(Evaluate(L"FIR1(h, Short, 1)", &names).error, 33);
    EXPECT_EQ(Elements(s.value), (std::vector<double> { 6, 7, 8 }));
}

TEST(FirBuiltin, BlocksInTwoCallsMatchLfilter)
{
    const std::vector<double> h { 0.2, -0.5, 1.0, 0.7, 0.1 };
    const std::vector<double> x = Signal(60, 0.37);
    FakeResolver names;
    auto& s = names.AddTable(L"S", Vec({ 0, 0, 0, 0, 0 }));
    names.numbers[L"h"] = Column(h);
    // The split at 25 tests the hand-over: with five taps, the first four outputs of the second
    // block still need samples of the first. A lost state would show at indices 25 to 28.
    names.numbers[L"a"] = Column({ x.begin(), x.begin() + 25 });
    names.numbers[L"b"] = Column({ x.begin() + 25, x.end() });
    auto one = Evaluate(L"FIR1(h, S, a)", &names);
    auto two = Evaluate(L"FIR1(h, S, b)", &names);
    ASSERT_TRUE(one.ok && two.ok);
    std::vector<double> got = Elements(one.value);
    for (double v : Elements(two.value))
        got.push_back(v);
    // The newest sample sits at the state's end: the taps apply in reverse order.
    auto want = PythonValues("import scipy.signal as ss\nout(ss.lfilter(" + NumpyArray(Column(h))
        + "[::-1,0], [1.0], " + NumpyArray(Column(x)) + "[:,0]))");
    ASSERT_FALSE(want.empty());
    ExpectNear(got, want, 1e-12);
    (void)s;

    // The design form filters each column of a matrix, the state running on.
    qorNumber m(30, 2);
    for (int i = 0; i < 60; ++i)
        *m.GetElementPtr(i % 30, i / 30) = x[i];
    names.numbers[L"m"] = m;
    auto designed = Evaluate(L"FIR1(0.05, 0.2, 21, m)", &names);
    auto taps = Evaluate(L"FIR1(0.05, 0.2, 21)");
    ASSERT_TRUE(designed.ok && taps.ok);
    EXPECT_EQ(designed.value.GetCols(), 2);
    auto wantDesigned = PythonValues("import scipy.signal as ss\nout(ss.lfilter(" + NumpyArray(taps.value)
        + "[:,0], [1.0], " + NumpyArray(Column(x)) + "[:,0]))");
    ExpectNear(Elements(designed.value), wantDesigned, 1e-12);
}

TEST(IirBuiltin, CoefficientFormImpulseAndLfilter)
{
    FakeResolver names;
    auto& s = names.AddTable(L"S", Mat(2, 2, { 0, 0, 0, 0 }));
    // Column 0 holds the numerator and column 1 the denominator, so this is y[n] = x[n] + 0.5
    // y[n-1]. The impulse 1, 0, 0 therefore gives 1, 0.5, 0.25.
    names.numbers[L"c"] = Mat(2, 2, { 1, 1, 0, -0.5 });
    names.numbers[L"x"] = Vec({ 1, 0, 0 });
    auto impulse = Evaluate(L"IIR1(c, S, x)", &names);
    ASSERT_TRUE(impulse.ok) << impulse.error;
    EXPECT_EQ(Elements(impulse.value), (std::vector<double> { 1, 0.5, 0.25 }));
    EXPECT_EQ(s.replaced, 1);

    // Second-order section in three calls, one of them decimated, against lfilter.
    const std::vector<double> x = Signal(40, 0.61);
    // The state is reset to zeros in the shape of the new coefficients, three rows by two columns.
    // The a0 of 1.2 also makes the call divide by the leading denominator term, as lfilter does.
    s.value = Mat(3, 2, { 0, 0, 0, 0, 0, 0 });
    names.numbers[L"c"] = Mat(3, 2, { 0.3, 1.2, 0.5, -0.4, -0.2, 0.35 });
    names.numbers[L"a"] = Column({ x.begin(), x.begin() + 13 });
    // The blocks hold 13, 1 and 26 samples. The single-sample block checks that the state survives
    // even the shortest call.
    names.numbers[L"b"] = Column({ x.begin() + 13, x.begin() + 14 });
    names.numbers[L"d"] = Column({ x.begin() + 14, x.end() });
    auto one = Evaluate(L"IIR1(c, S, a)", &names);
    auto two = Evaluate(L"IIR1(c, S, b)", &names);
    auto three = Evaluate(L"IIR1(c, S, d, 4)", &names);
    ASSERT_TRUE(one.ok && two.ok && three.ok);
    auto want = PythonValues("import scipy.signal as ss\nout(ss.lfilter([0.3, 0.5, -0.2], [1.2, -0.4, 0.35], "
        + NumpyArray(Column(x)) + "[:,0]))");
    ASSERT_EQ(want.size(), 40u);
    std::vector<double> got = Elements(one.value);
    got.push_back(two.value.GetValue(0, 0));
    ExpectNear(got, { want.begin(), want.begin() + 14 }, 1e-12);
    const auto decimated = Elements(three.value);
    ASSERT_EQ(decimated.size(), 7u); // steps 0, 4, ..., 24 of 26
    // The third block begins at sample 14 and keeps every fourth output, so k = 6 is compared with
    // want[38].
    for (size_t k = 0; k < decimated.size(); ++k)
        EXPECT_NEAR(decimated[k], want[14 + 4 * k], 1e-12);

    // A zero a0 cannot be divided by: the call fails and the state stays.
    const auto before = Elements(s.value);
    names.numbers[L"c"] = Mat(2, 2, { 1, 0, 0, 1 });
    EXPECT_EQ(Evaluate(L"IIR1(c, S, a)", &names).error, 33);
    EXPECT_EQ(Elements(s.value), before);
}

TEST(IirBuiltin, DesignFormReturnsNumeratorThenDenominatorAndFilters)
{
    auto design = Evaluate(L"IIR1(0, 0.25)");
    ASSERT_TRUE(design.ok) << design.error;
    ASSERT_EQ(design.value.GetRows(), 6);
    ASSERT_EQ(design.value.GetCols(), 2);
    EXPECT_EQ(design.value.GetValue(0, 1), 1); // a0
    // A low-pass passes DC with unit gain: sum(b) / sum(a) = 1.
    double sb = 0, sa = 0;
    for (int i = 0; i < 6; ++i) {
        sb += design.value.GetValue(i, 0);
        sa += design.value.GetValue(i, 1);
    }
    EXPECT_NEAR(sb / sa, 1, 1e-9);
    EXPECT_EQ(Evaluate(L"IIR1(0.3, 0.2)").error, 33);

    FakeResolver names;
    names.numbers[L"v"] = Vec({ 0.2, 0.3 });
    // A band edge has to be a single number; a vector of two is refused.
    EXPECT_EQ(Evaluate(L"IIR1(0.1, v)", &names).error, 33);
    const std::vector<double> x = Signal(50, 0.23);
    qorNumber m(25, 2);
    for (int i = 0; i < 50; ++i)
        *m.GetElementPtr(i % 25, i / 25) = x[i];
    names.numbers[L"m"] = m;
    // The same design arguments return coefficients when no signal follows and the filtered signal
    // when m is appended. The second call thus supplies lfilter with the very design the first one
    // used. As with FIR1, one run over all 50 samples is expected, so the state passes from column
    // 0 to column 1.
    auto filtered = Evaluate(L"IIR1(0.1, 0.3, 3, 0.5, 40, 0, 3, m)", &names);
    auto coefficients = Evaluate(L"IIR1(0.1, 0.3, 3, 0.5, 40, 0, 3)");
    ASSERT_TRUE(filtered.ok && coefficients.ok);
    auto want = PythonValues("import scipy.signal as ss\nc = " + NumpyArray(coefficients.value)
        + "\nout(ss.lfilter(c[:,0], c[:,1], " + NumpyArray(Column(x)) + "[:,0]))");
    ExpectNear(Elements(filtered.value), want, 1e-9);
}

// The windowed-sinc kernel written out in numpy, the cut-off at the lower of the two rates.
std::string NumpyResample(const std::vector<double>& x, double step)
{
    std::ostringstream p;
    // Seventeen significant digits let a double survive the trip through decimal text unchanged.
    p.precision(17);
    // Output j is centred at t = j * step, split into a whole index i and a fraction d: step 0.75
    // and j = 3 give t = 2.25, i = 2, d = 0.25. Up to 17 inputs around i are weighted. Those
    // beyond either end are skipped without rescaling the rest, so outputs near the ends see a
    // shortened kernel. A step above 1 stretches the sinc by span and divides by it, while the
    // window keeps its width.
    p << "x = " << test::NumpyVector(x) << "\nstep = " << step
      << "\nL = 8\nN = len(x)\nspan = max(step, 1.0)\n"
      << "res = []\nj = 0\n"
      << "while j < int(N / step):\n"
      << "    t = j * step; i = int(t); d = t - i; s = 0.0\n"
      << "    for k in range(-L, L + 1):\n"
      << "        if 0 <= i + k < N:\n"
      << "            w = (1 + math.cos(math.pi * (k - d) / (L + 1))) / 2\n"
      << "            s += w * np.sinc((d - k) / span) / span * x[i + k]\n"
      << "    res.append(s); j += 1\n"
      << "out(res)";
    return p.str();
}

TEST(ResampleBuiltin, IdentityKernelAndLimits)
{
    FakeResolver names;
    const std::vector<double> x = Signal(40, 0.2);
    names.numbers[L"x"] = Column(x);
    // At step 1 the fraction is 0 throughout, and the sinc is 1 at k = 0 and 0 at the other whole
    // offsets. The output is then the input, up to rounding.
    auto same = Evaluate(L"Resample(x, 1)", &names);
    ASSERT_TRUE(same.ok);
    ExpectNear(Elements(same.value), x, 1e-15);

    for (double step : { 2.0, 0.5, 0.75 }) {
        std::wostringstream call;
        call << L"Resample(x, " << step << L")";
        auto got = Evaluate(call.str(), &names);
        ASSERT_TRUE(got.ok) << step;
        // The output length is cut to a whole number: 40 / 0.75 = 53.3 gives 53 rows.
        EXPECT_EQ(got.value.GetRows(), static_cast<int>(40 / step));
        ExpectNear(Elements(got.value), PythonValues(NumpyResample(x, step)), 1e-12);
    }
    // Sixteen samples are just too few for the default half-width of 8, as the length must exceed
    // 2 * 8.
    names.numbers[L"short"] = Column({ x.begin(), x.begin() + 16 });
    EXPECT_EQ(Evaluate(L"Resample(short, 1)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"Resample(x, 0)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"Resample(x, -1)", &names).error, 33);
    EXPECT_EQ(Evaluate(L"Resample(x, 1, 20)", &names).error, 33); // 40 is not above 2 * 20
}

TEST(ResampleBuiltin, OneOutputSampleOfEachColumn)
{
    // trunc(40 / 30) = 1 row of two columns: stored as the column of the two samples.
    FakeResolver names;
    const std::vector<double> a = Signal(40, 0.2), b = Signal(40, 0.7);
    qorNumber x(40, 2);
    std::copy(a.begin(), a.end(), x.GetColumnData(0));
    std::copy(b.begin(), b.end(), x.GetColumnData(1));
    names.numbers[L"x"] = x;
    test::LeaveStaleDoubles(2);
    auto got = Evaluate(L"Resample(x, 30)", &names);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.value.GetRows(), 2);
    ASSERT_EQ(got.value.GetCols(), 1);
    // Each column is resampled on its own in Python. The checked at(0) throws if a script returned
    // nothing, so the test fails instead of reading past the end.
    const std::vector<double> want
        = { PythonValues(NumpyResample(a, 30)).at(0), PythonValues(NumpyResample(b, 30)).at(0) };
    ExpectNear(Elements(got.value), want, 1e-12);
}

} // namespace
} // namespace qor
