// "AMUD3" sub-commands 3300, 3301 and 3302 against numpy programs of the same steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AmudExpectations.h"
#include "tests/support/EvalFixture.h"
#include "tests/support/PythonReference.h"

namespace qor {
namespace {

using test::Elements;
using test::Evaluate;
using test::ExpectValues;
using test::FakeResolver;

// The tests evaluate AMUD3 expressions on small hand-made signals and tables and compare the
// result with a second calculation of the same steps, mostly in numpy. A test first stores its
// inputs in the resolver under the names its expressions use, because Run looks them up at
// evaluation. Results are flattened column by column, so expected values must be laid out in that
// order too. Bad arguments are checked separately and must end in error 33.
class Amud3Spectra : public ::testing::Test {
protected:
    test::Outcome Run(const std::wstring& expression) { return Evaluate(expression, &names); }
    FakeResolver names;
};

// The short-time spectra step by step: frames centred on multiples of the hop, the optional
// pre-emphasis, magnitudes of bins b0 .. b0 + nb - 1, the quantile normalisation and the
// recursive smoothing.
const char* const kShortTimeProgram = R"(
FLOOR = 1.1754943508222875e-38
def stft(x, w, H, alpha, beta, b0, nb, q):
    N = len(x); L = len(w); F = N // H + 1
    at = lambda i: x[i] if 0 <= i < N else 0.0
    cols = []; E = []
    for j in range(F):
        s = -(L // 2) + j * H
        fr = np.array([(at(s + k) - (alpha * at(s + k - 1) if 0 < alpha <= 1 else 0)) * w[k] for k in range(L)])
        p = np.abs(np.fft.rfft(fr)[b0:b0 + nb]) ** 2
        cols.append(np.where(p > FLOOR, np.sqrt(p), FLOOR)); E.append(p.sum())
    R = np.array(cols).T; E = np.array(E)
    if q > 0:
        th = np.quantile(E, q) if q < 1 else 0
        quiet = E < th
        if quiet.sum() >= 2:
            R = R / R[:, quiet].mean(axis=1)[:, None]
    if 0 < beta < 1:
        R[:, 0] *= 1 - beta
        for j in range(1, R.shape[1]):
            R[:, j] = (1 - beta) * R[:, j] + beta * R[:, j - 1]
    out(R)
)";

TEST_F(Amud3Spectra, ShortTimeSpectraAgreeWithNumpy)
{
    // The second sine has amplitude 0.05 up to sample 50 and 0.5 after it. This makes early frames
    // quieter than late ones, so the quantile case has distinct quiet frames to average and divide
    // by.
    std::vector<double> x;
    for (int i = 0; i < 100; ++i)
        x.push_back(std::sin(0.7 * i) + 0.5 * std::sin(2.1 * i + 1) * (i > 50 ? 1 : 0.1) + 0.01 * (i % 7));
    names.numbers[L"x"] = test::Column(x);
    std::vector<double> hann16, hann12;
    // The divisor is the length, 16, not 15, so this is the periodic Hann window: it is 0 at k =
    // 0, 1 at k = 8, and the last point equals the one at k = 1 instead of returning to 0.
    for (int k = 0; k < 16; ++k)
        hann16.push_back(0.5 - 0.5 * std::cos(2 * M_PI * k / 16));
    // A length that is not a power of two also exercises the transform. Its bins run from 0 to 6,
    // so the case that starts at bin 2 and takes 5 reaches exactly the last one.
    for (int k = 0; k < 12; ++k)
        hann12.push_back(0.5 - 0.5 * std::cos(2 * M_PI * k / 12));
    names.numbers[L"w16"] = test::Column(hann16);
    names.numbers[L"w12"] = test::Column(hann12);
    struct SCase {
        const wchar_t* expression;
        // The order is hop, pre-emphasis, smoothing, first bin, bin count, quantile. The quantile
        // is always written here, as 0 where the expression omits it, because stft has no
        // defaults.
        std::string arguments; // of stft after x and the window
        bool twelve;
    } cases[] = {
        { L"AMUD3(3300, x, w16, 8, 0, 0, 1, 6)", "8, 0, 0, 1, 6, 0", false },
        { L"AMUD3(3300, x, w16, 4, 0.9, 0, 0, 9)", "4, 0.9, 0, 0, 9, 0", false },
        { L"AMUD3(3300, x, w12, 6, 0, 0, 2, 5)", "6, 0, 0, 2, 5, 0", true },
        { L"AMUD3(3300, x, w16, 8, 0, 0.5, 1, 6)", "8, 0, 0.5, 1, 6, 0", false },
        { L"AMUD3(3300, x, w16, 8, 0, 0, 1, 6, 0.5)", "8, 0, 0, 1, 6, 0.5", false },
        // q = 1: the threshold 0 divides nothing
        { L"AMUD3(3300, x, w16, 8, 0, 0, 1, 6, 1)", "8, 0, 0, 1, 6, 1", false },
    };
    const std::string signal = "x = " + test::NumpyVector(x) + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // The script is put together in the order Python needs: the function, then the signal,
        // then the window, then the call. The window printed here must be the one named in the
        // expression, which is what the flag selects.
        const auto expected = test::PythonValues(std::string(kShortTimeProgram) + signal
            + "w = " + test::NumpyVector(c.twelve ? hann12 : hann16) + "\nstft(x, w, " + c.arguments + ")\n");
        ASSERT_FALSE(expected.empty()) << "python3 with numpy is needed";
        const auto out = Run(c.expression);
        ASSERT_TRUE(out.ok) << out.error;
        ExpectValues(Elements(out.value), expected, 1e-9);
    }
    // 13 frames of 6 bins.
    const auto out = Run(L"AMUD3(3300, x, w16, 8, 0, 0, 1, 6)");
    // Rows are bins and columns are frames. The frame count is 100 // 8 + 1 = 13; the last frame
    // is centred on sample 96 and covers 88 to 103, so its samples from 100 on count as zero.
    EXPECT_EQ(out.value.GetRows(), 6);
    EXPECT_EQ(out.value.GetCols(), 13);
}

TEST_F(Amud3Spectra, ShortTimeSpectraRefuseBadShapes)
{
    names.numbers[L"x"] = test::Column(std::vector<double>(40, 1.0));
    names.numbers[L"w7"] = test::Column(std::vector<double>(7, 1.0));
    names.numbers[L"w6"] = test::Column(std::vector<double>(6, 1.0));
    names.numbers[L"w16"] = test::Column(std::vector<double>(16, 1.0));
    names.numbers[L"w48"] = test::Column(std::vector<double>(48, 1.0));
    // With 40 samples and a window of 16, the hop may be at most 8 and the bins run from 0 to 8.
    // Starting at 7 with 3 bins would need bin 9, while the silent case below takes all nine.
    for (const wchar_t* failing : {
             L"AMUD3(3300, x, w7, 2, 0, 0, 0, 3)", // odd
             L"AMUD3(3300, x, w6, 2, 0, 0, 0, 3)", // below 8
             L"AMUD3(3300, x, w48, 2, 0, 0, 0, 3)", // longer than the signal
             L"AMUD3(3300, x, w16, 0, 0, 0, 0, 3)", // hop 0
             L"AMUD3(3300, x, w16, 9, 0, 0, 0, 3)", // hop above L / 2
             L"AMUD3(3300, x, w16, 8, 0, 0, 0, 1)", // one bin
             L"AMUD3(3300, x, w16, 8, 0, 0, 7, 3)", // bins beyond L / 2
             L"AMUD3(3300, x, w16, 8)", // no bin count
         }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
    // A silent signal gives the floor magnitude.
    names.numbers[L"zero"] = test::Column(std::vector<double>(40, 0.0));
    const auto out = Run(L"AMUD3(3300, zero, w16, 8, 0, 0, 0, 9)");
    ASSERT_TRUE(out.ok);
    // Zero power is not above the floor, so the magnitude is the floor itself and no root is
    // taken. That makes an exact comparison possible; bin 3 of frame 2 stands for the whole table.
    EXPECT_EQ(out.value.GetValue(3, 2), 1.1754943508222875e-38);
}

// The liftered peak analysis step by step.
const char* const kLifterProgram = R"(
def lift(S, m, c, bands, n=3, pos=None, flags=7, o=2, wh=3, xr=0):
    b, C = S.shape; e = len(bands); R = np.zeros((C, e + 5))
    s0, v = bands[0]
    for k in range(C):
        q = 20 * np.log10(S[s0:s0 + v, k])
        if m < v:
            cq = sf.dct(q, norm='ortho'); cq[:m] = 0; q = sf.idct(cq, norm='ortho')
        first = later = posn = en = 0.0; cnt = 0; ok = True
        for p in range(n):
            i = int(np.argmax(q))
            if q[i] <= 0:
                ok = False; break
            if p == 0:
                first = q[i]; posn = pos[s0 + i] if pos is not None else i
            else:
                later += q[i]
            j = i
            while j >= 0 and q[j] > 0:
                q[j] = 0; en += S[s0 + j, k] ** 2; cnt += 1; j -= 1
            j = i + 1
            while j < v and q[j] > 0:
                q[j] = 0; en += S[s0 + j, k] ** 2; cnt += 1; j += 1
        if ok:
            R[k, :4] = [10 * np.log10(en / cnt if flags & 2 else en), first, first - later, posn]
        for j, (st, ln) in enumerate(bands):
            E = (S[st:st + ln, k] ** 2).sum()
            R[k, 5 + j] = 10 * np.log10(E / ln if flags & 4 else E)
    if wh >= 2 and o >= 2 and 2 * wh + 1 >= o + 2 and C >= 2 * wh + 1:
        for r in range(wh, C - wh):
            R[r, 4] = np.abs(np.diff(R[r - wh:r + wh + 1, 3], n=o)).mean()
        R[:wh, 4] = R[wh, 4]; R[C - wh:, 4] = R[C - wh - 1, 4]
        if xr > 0:
            old = R[:, 3].copy(); R[:, 3] = 0; r = wh
            while r < C - wh:
                if R[r, 4] < xr:
                    R[r - wh:r + wh + 1, 3] = old[r - wh:r + wh + 1]; r += wh
                else:
                    r += 1
    if 1 < c < C:
        for col in [0, 1, 2] + list(range(5, 5 + e)):
            cc = sf.dct(R[:, col], norm='ortho'); cc[c:] = 0
            if flags & 1: cc[0] = 0
            R[:, col] = sf.idct(cc, norm='ortho')
    out(R)
)";

// The cases vary the number of peaks, the liftering limit, the smoothing over frames and the
// flags. A frame in which fewer than the requested number of positive peaks is found keeps zeros
// in columns 0 to 3, but its band levels are still filled in.
TEST_F(Amud3Spectra, LifteredPeaksAgreeWithNumpy)
{
    // 16 bins x 12 frames: a moving narrow peak, a wide one and a weak third; in frames 9 to
    // 11 the third peak is missing.
    qorNumber S(16, 12);
    // The narrow peak moves over bins 4, 5 and 6 with k % 3, which gives the position differences
    // of column 4 something to measure. The base of 1 + 0.1 k keeps every magnitude at 1 or more,
    // so each logarithm is finite.
    for (int k = 0; k < 12; ++k)
        for (int i = 0; i < 16; ++i) {
            const double third = k < 9 ? 3 * std::exp(-(i - 13.0) * (i - 13.0)) : 0;
            *S.GetElementPtr(i, k) = 1 + 10 * std::exp(-(i - 4.0 - k % 3) * (i - 4.0 - k % 3))
                + 5 * std::exp(-(i - 9.0) * (i - 9.0) / 2) + third + 0.1 * k;
        }
    names.numbers[L"S"] = S;
    // Each row is a first bin and a length. Peaks are searched in the first band alone, but all
    // three bands get a level column from column 5 on, so the result has 12 rows, one per frame,
    // and 8 columns.
    names.numbers[L"bands"] = test::Mat(3, 2, { 0, 16, 2, 4, 8, 6 });
    std::vector<double> positions;
    // Positions run from 100 to 850 and are unlike the bin indices, so a mix-up shows: a peak at
    // bin 4 is reported as 300 with this vector and as 4 without it.
    for (int i = 0; i < 16; ++i)
        positions.push_back(100 + 50 * i);
    names.numbers[L"pos"] = test::Column(positions);
    const std::string data = "S = " + test::NumpyArray(S)
        + "\nbands = [(0, 16), (2, 4), (8, 6)]\npos = " + test::NumpyVector(positions) + "\n";
    struct SCase {
        // The expression and the call must be changed together. A position argument of 0 in the
        // expression is None in Python, and omitted trailing arguments rely on the defaults of
        // lift matching those of the sub-command.
        const wchar_t* expression;
        const char* call;
    } cases[] = {
        { L"AMUD3(3301, S, 2, 0, bands)", "lift(S, 2, 0, bands)" },
        { L"AMUD3(3301, S, 3, 0, bands, 2, pos, 0)", "lift(S, 3, 0, bands, 2, pos, 0)" },
        { L"AMUD3(3301, S, 2, 4, bands, 3, 0, 7, 2, 2)", "lift(S, 2, 4, bands, 3, None, 7, 2, 2)" },
        { L"AMUD3(3301, S, 2, 5, bands, 2, 0, 6, 3, 3, 40)", "lift(S, 2, 5, bands, 2, None, 6, 3, 3, 40)" },
        // the whole band is one coefficient short of no liftering
        { L"AMUD3(3301, S, 14, 0, bands, 5)", "lift(S, 14, 0, bands, 5)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto expected = test::PythonValues(std::string(kLifterProgram) + data + c.call + "\n");
        ASSERT_FALSE(expected.empty()) << "python3 with numpy is needed";
        const auto out = Run(c.expression);
        ASSERT_TRUE(out.ok) << out.error;
        ExpectValues(Elements(out.value), expected, 1e-9);
    }
}

TEST_F(Amud3Spectra, LifteredPeaksRefuseBadArguments)
{
    qorNumber S(8, 4);
    S.SetAll(2);
    // S is stored under this name before the negative value is written, because the flat-spectrum
    // check at the end needs a table of 2 throughout.
    names.numbers[L"S"] = S;
    *S.GetElementPtr(3, 1) = -1;
    names.numbers[L"Sneg"] = S;
    names.numbers[L"bands"] = test::Mat(2, 2, { 0, 8, 2, 4 });
    // The second band would cover bins 6 to 9, but the table ends at bin 7.
    names.numbers[L"wide"] = test::Mat(2, 2, { 0, 8, 6, 4 });
    names.numbers[L"one"] = test::Mat(1, 2, { 0, 8 });
    // The limits sit just beyond accepted values: 2 to 5 peaks are allowed, and m may run from 2
    // to b - 2, which is 6 for these 8 bins. The numpy comparison above uses m = 14 with 16 bins,
    // the upper limit there.
    for (const wchar_t* failing : {
             L"AMUD3(3301, S, 2, 0, bands, 6)", // six peaks
             L"AMUD3(3301, S, 2, 0, bands, 1)", // one peak
             L"AMUD3(3301, S, 1, 0, bands)", // m too small
             L"AMUD3(3301, S, 7, 0, bands)", // m above b - 2
             L"AMUD3(3301, S, 2, 0, wide)", // band beyond the bins
             L"AMUD3(3301, S, 2, 0, one)", // a single band
             L"AMUD3(3301, Sneg, 2, 0, bands)", // a negative magnitude has no level
         }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
    // A flat spectrum has no positive peak after liftering: columns 0 to 3 are 0.
    const auto out = Run(L"AMUD3(3301, S, 2, 0, bands)");
    ASSERT_TRUE(out.ok);
    // The levels of a flat spectrum are constant, so their cosine transform has a single
    // coefficient, number 0. With m = 2 it is cleared, nothing positive remains, and the peak
    // search gives up at its first step.
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.value.GetValue(k, c), 0) << k << " " << c;
    // Column 5 is the mean power of the first band, which does not depend on the peak search: 8
    // bins of power 4 give 32 / 8 = 4, and 10 log10(4) equals 20 log10(2), about 6.02.
    EXPECT_NEAR(out.value.GetValue(0, 5), 20 * std::log10(2.0), 1e-12);
}

TEST_F(Amud3Spectra, RegionStatistics)
{
    // Column 1: regions [1, 3] and [7, 10]; column 6: [2, 5].
    const std::vector<double> c0 = { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8 };
    // Regions come from this column and from column 6. The three zero rows 4 to 6 exceed the
    // allowed gap of one row, so the two regions stay apart.
    const std::vector<double> c1 = { 0, 5, 6, 7, 0, 0, 0, 5, 8, 6, 9, 0 };
    const std::vector<double> c2 = { 1, 2, 2, 5, 3, 8, 1, 1, 4, 2, 7, 1 };
    // The zeros inside the regions matter: they split the positive values into runs and lower
    // their share.
    const std::vector<double> c3 = { 0, 2, 0, 3, 0, 0, 0, 1, 4, 0, 5, 0 };
    const std::vector<double> c5 = { 2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5 };
    const std::vector<double> c6 = { 0, 0, 6, 6.5, 6, 5, 0, 0, 0, 0, 0, 0 };
    qorNumber X(12, 7);
    X.SetAll(0);
    const std::vector<double>* columns[] = { &c0, &c1, &c2, &c3, nullptr, &c5, &c6 };
    // The null entry ends the inner loop at once, so column 4 keeps the zeros set above.
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 12 && columns[c]; ++r)
            *X.GetElementPtr(r, c) = (*columns[c])[r];
    names.numbers[L"X"] = X;
    // In time units of h = 0.5: minimum length 2 rows, gap 1, output length 2, no maximum.
    names.numbers[L"T1"] = test::Vec({ 4, 2, 1, 0.5, 1, 0 });
    names.numbers[L"T2"] = test::Vec({ 4, 2, 1, 0.5, 1, 0 });
    // The onset of 40 is above every value in the table, so no region can start.
    names.numbers[L"Tnone"] = test::Vec({ 40, 2, 1, 0.5, 1, 0 });
    names.numbers[L"Tlow"] = test::Vec({ 1, 2, 1, 0.5, 1, 0 });
    const std::string program = "c = [" + test::NumpyVector(c0) + ", " + test::NumpyVector(c1) + ", "
        + test::NumpyVector(c2) + ", None, None, " + test::NumpyVector(c5) + ", " + test::NumpyVector(c6)
        + "]\n"
          "r = lambda a, b, s, e: np.corrcoef(c[a][s:e + 1], c[b][s:e + 1])[0, 1]\n"
          "for s, e in [(1, 3), (7, 10), (2, 5)]:\n"
          "    out([c[k][s:e + 1].mean() for k in (1, 2, 0, 5, 6)] + [r(1, 2, s, e), r(1, 0, s, e), r(0, 6, "
          "s, e), r(5, 6, s, e)])\n"
          "out(np.polyfit([0, 0.5, 1.5], [1, 4, 5], 1)[0])\n";
    const auto numpy = test::PythonValues(program);
    // Each of the three regions gives 5 means and 4 correlations, and the slope of the last line
    // adds one value: 3 x 9 + 1 = 28.
    ASSERT_EQ(numpy.size(), 28u) << "python3 with numpy is needed";
    const auto block
        = [&](int k) { return std::vector<double>(numpy.begin() + 9 * k, numpy.begin() + 9 * k + 9); };
    std::vector<double> expected;
    // Builds one result column of 22 rows: 5 values of head, the 5 means, the first 2 of tail, the
    // 4 correlations, then the other 6 of tail. A head or tail of another length would shift
    // everything after it.
    const auto add = [&](std::vector<double> head, int k, std::vector<double> tail) {
        const auto middle = block(k);
        head.insert(head.end(), middle.begin(), middle.begin() + 5);
        head.insert(head.end(), tail.begin(), tail.begin() + 2);
        head.insert(head.end(), middle.begin() + 5, middle.end());
        head.insert(head.end(), tail.begin() + 2, tail.end());
        expected.insert(expected.end(), head.begin(), head.end());
    };
    // kind, start, end, length (t0 = 10, h = 0.5), covered share; shares above the onsets;
    // column 3 above 0: smallest, largest, mean, slope, share, runs.
    add({ 0, 10.5, 12, 1.5, 2.0 / 3 }, 0, { 1, 2.0 / 3, 2, 3, 2.5, 1, 2.0 / 3, 2 });
    // The end time is that of the row after the region: rows 7 to 10 give 10 + 0.5 x 7 = 13.5 and
    // 10 + 0.5 x 11 = 15.5. Column 3 holds 1, 4, 0, 5 here, so its slope is fitted through times
    // 0, 0.5 and 1.5, and the zero separates two runs.
    add({ 0, 13.5, 15.5, 2, 0 }, 1, { 1, 0, 1, 5, 10.0 / 3, numpy[27], 0.75, 2 });
    // Rows 2 and 3 of the four also lie in region [1, 3], hence the covered share of 0.5. Column 3
    // has one positive value here, at row 3, and a single value is expected to leave all six of
    // its statistics at 0.
    add({ 1, 11, 13, 2, 0.5 }, 2, { 0.5, 1, 0, 0, 0, 0, 0, 0 });
    const auto out = Run(L"AMUD3(3302, X, T1, T2, 0.5, 10)");
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(out.value.GetRows(), 22);
    ASSERT_EQ(out.value.GetCols(), 3);
    ExpectValues(Elements(out.value), expected, 1e-9);

    // Regions in one column are enough.
    EXPECT_TRUE(Run(L"AMUD3(3302, X, Tnone, T2, 0.5)").ok);
    // The lengths in T1 and T2 are times, so the step changes their row counts: at 0.05 a length
    // of 1 means 20 rows, more than the 12 of the table.
    for (const wchar_t* failing : {
             L"AMUD3(3302, X, Tnone, Tnone, 0.5)", // no region at all
             L"AMUD3(3302, X, Tlow, T2, 0.5)", // onset below the continuation
             L"AMUD3(3302, X, T1, T2, 0.05)", // output length of 20 rows
             L"AMUD3(3302, X, T1, T2, 0)", // no time step
             L"AMUD3(3302, X, T1, T2, 0.5, -1)", // negative offset
         }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
}

} // namespace
} // namespace qor
