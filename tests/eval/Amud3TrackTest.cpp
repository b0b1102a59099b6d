// "AMUD3" sub-command 6: the track through three candidates, its statistics, class and the
// table lookup, against a numpy program of the same steps and against hand-worked tracks.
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

// The analysis step by step: segments on column 6, the track rule of the units digit, the
// statistics of the positive track rows, the class and the table's correlations.
const char* const kTrackProgram = R"(
def segments(X, b, tens):
    on, co = b[0], b[1]
    if tens == 1: on = co = (b[0] + b[1]) / 2
    elif tens == 2: co = b[0]
    segs = []; r = 0; N = len(X)
    while r < N:
        if X[r, 6] > on:
            e = r
            while e + 1 < N and X[e + 1, 6] >= co: e += 1
            segs.append((r, e)); r = e + 1
        else: r += 1
    return segs
def minjump(X, rows):
    m = len(rows); cost = np.zeros(3); back = np.zeros((m, 3), dtype=int)
    for t in range(1, m):
        new = np.zeros(3)
        for i in range(3):
            c = [cost[j] + abs(X[rows[t], 3 + i] - X[rows[t - 1], 3 + j]) for j in range(3)]
            back[t, i] = int(np.argmin(c)); new[i] = min(c)
        cost = new
    k = int(np.argmin(cost)); ch = {}
    for t in range(m - 1, -1, -1):
        ch[rows[t]] = k; k = back[t, k]
    return ch
def anchored(X, s, e):
    a = s + int(np.argmax(X[s:e + 1, 6])); ch = {a: 0}
    def step(r, prev):
        t = X[prev, 3 + ch[prev]]
        ch[r] = int(np.argmin([abs(X[r, 3 + k] - t) for k in range(3)]))
    for r in range(a - 1, s - 1, -1): step(r, r + 1)
    for r in range(a + 1, e + 1): step(r, r - 1)
    return ch
def track6(X, b, P, M):
    N = len(X); P = list(P); mode = int(P[0]); tens = (mode // 10) % 10; units = mode % 10
    dflt = [0, 0, 0, 0, 0, 0, 0.5, 0.5, 1, 1]
    P = P + dflt[len(P):]; h = P[9]
    segs = segments(X, b, tens); ch = {}
    if units == 2:
        rows = [r for s, e in segs for r in range(s, e + 1)]
        ch = minjump(X, rows)
    else:
        for s, e in segs:
            if e == s: continue
            ch.update(minjump(X, list(range(s, e + 1))) if units == 1 else anchored(X, s, e))
    T = np.zeros((N, 3))
    for r, k in ch.items(): T[r] = [X[r, 3 + k], X[r, 6 + k], X[r, 9 + k]]
    pos = [r for r in range(N) if T[r, 0] > 0]; n = len(pos)
    c1 = np.zeros(18); c2 = np.zeros(18); cls = flag = 0
    if n > 0:
        f, l = pos[0], pos[-1]
        c2[3:9] = [h * f, T[f, 0], T[f, 1], (l + 1) * h, T[l, 0], T[l, 1]]
    if n >= 2:
        v = T[pos, 0]; s = T[pos, 1]; x = (np.array(pos) + 0.5) * h
        i1 = pos[int(np.argmin(v))]; i2 = pos[int(np.argmax(v))]; i3 = pos[int(np.argmax(s))]
        c2[0] = np.polyfit(x, v, 1)[0]; c2[1] = v.mean(); c2[2] = s.mean()
        for j, r in enumerate([i1, i2, i3]): c2[9 + 3 * j:12 + 3 * j] = [(r + 0.5) * h, T[r, 0], T[r, 1]]
        cov = (l - f + 1) / N; den = n / (l - f + 1)
        c1[3] = cov; c1[4] = den
        if n > 3 and cov > P[6] and den > P[7]:
            a = N * h * cov
            if P[4] >= a: cls, flag = 1, 1
            elif a <= P[5]: cls, flag = 2, 1
            elif v.mean() >= P[3]: cls, flag = 3, 1
            else:
                c = np.polyfit(x, v, 2); at = lambda z: np.polyval(c, z)
                lo, hi = min(at(x[0]), at(x[-1])), max(at(x[0]), at(x[-1]))
                cls = 5 if at(x[0]) < at(x[-1]) else 6
                if c[0] != 0:
                    vx = -c[1] / (2 * c[0])
                    if x[1] < vx < x[-2]:
                        fv = at(vx)
                        if fv < lo - P[2]: cls = 7
                        elif fv > hi + P[2]: cls = 8
                        lo, hi = min(lo, fv), max(hi, fv)
                if hi - lo < P[2]: cls = 4
    f_, g_, hh = X[:, 2], X[:, 1], X[:, 6]
    r = lambda u, w: np.corrcoef(u, w)[0, 1]
    rfh, rgh, rfg = r(f_, hh), r(g_, hh), r(f_, g_)
    sh, sf_, sl = (hh > b[0]).mean(), (f_ > b[2]).mean(), (f_ < b[4]).mean()
    lr, lc = M.shape
    row = min(int(max(rgh, 0) * max(rfh, 0) * max(rfg, 0) * lr), lr - 1)
    col = min(int(sh * (1 - sl) * lc), lc - 1)
    c1[0] = M[row, col]; c1[1] = cls; c1[2] = flag
    c1[5:16] = [rfh, rgh, rfg, sh, sf_, sl, hh.mean(), f_.mean(), g_.mean(), N, n]
    R = np.zeros((max(N, 18), 3)); R[:N, 0] = T[:, 0]; R[:18, 1] = c1; R[:18, 2] = c2
    out(R)
)";

// Each test gets the same ten-row table with its thresholds and lookup matrix from SetUp, then
// copies X and binds the altered copy under its own name. The expected numbers in the tests are
// worked from these exact values, so a change in SetUp means reworking them.
class Amud3Track : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows 1..6 form the segment on column 6 (onset 5, continuation 3); the anchor is row 3.
        const double candidates[10][3]
            = { { 0, 0, 0 }, { 100, 205, 300 }, { 100, 210, 300 }, { 200, 100, 300 }, { 100, 220, 300 },
                  { 230, 100, 300 }, { 100, 300, 240 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };
        // This column both cuts the segments and serves as the strength of candidate 0. Row 6,
        // with strength 4, lies below the onset 5 and belongs to the segment only through the
        // continuation 3; row 7, with 0, ends it.
        const double strength0[10] = { 0, 6, 7, 9, 8, 6, 4, 0, 0, 0 };
        const double g[10] = { 1, 3, 4, 6, 5, 4, 2, 1, 0, 1 };
        // Three of the ten values lie above 0 and four below -6, which gives shares of 0.3 and 0.4
        // against the third and fifth entries of B.
        const double f[10] = { -8, -2, 1, 3, 2, 0, -1, -7, -9, -8 };
        // Twelve columns are needed: g in 1, f in 2, three candidate values in 3 to 5, their
        // strengths in 6 to 8 and a third set in 9 to 11. Column 0 stays zero.
        X = qorNumber(10, 12);
        X.SetAll(0);
        for (int r = 0; r < 10; ++r) {
            *X.GetElementPtr(r, 1) = g[r];
            *X.GetElementPtr(r, 2) = f[r];
            // Candidates 1 and 2 have the constant strengths 2 and 3, so the strength reported for
            // a track row helps to show which candidate was taken.
            for (int k = 0; k < 3; ++k) {
                *X.GetElementPtr(r, 3 + k) = candidates[r][k];
                *X.GetElementPtr(r, 9 + k) = k + 1;
            }
            *X.GetElementPtr(r, 6) = strength0[r];
            *X.GetElementPtr(r, 7) = 2;
            *X.GetElementPtr(r, 8) = 3;
        }
        names.numbers[L"X"] = X;
        names.numbers[L"B"] = test::Vec({ 5, 3, 0, -5, -6 });
        // Every entry is ten times its row plus its column, so the value looked up names its cell.
        // In the reference the column for X is int(0.5 * (1 - 0.4) * 4) = 1, from the share of
        // strengths above 5 and the share of f below -6.
        names.numbers[L"M"] = test::Mat(3, 4, { 0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23 });
    }
    test::Outcome Run(const std::wstring& expression) { return Evaluate(expression, &names); }
    std::vector<double> Reference(const qorNumber& table, const std::vector<double>& P)
    {
        // B and M are written out again in the Python text and must stay equal to the values bound
        // in SetUp, or the two sides would compute different problems. The table and P are passed
        // in, so altered tables work too. The point in "23." makes the matrix one of floats.
        return test::PythonValues(std::string(kTrackProgram) + "X = " + test::NumpyArray(table)
            + "\nM = np.array([[0, 1, 2, 3], [10, 11, 12, 13], [20, 21, 22, 23.]])\n"
              "track6(X, [5, 3, 0, -5, -6], "
            + test::NumpyVector(P) + ", M)\n");
    }
    qorNumber X;
    FakeResolver names;
};

TEST_F(Amud3Track, AnchoredTrackByHand)
{
    // Mode 0 means the anchored track (units digit 0) with onset and continuation as given (tens
    // digit 0). The last entry, 0.1, is the row spacing that scales the positions.
    names.numbers[L"P"] = test::Vec({ 0, 0, 1, 100, 1, 2, 0.5, 0.5, 1, 0.1 });
    const auto out = Run(L"AMUD3(6, X, B, P, M)");
    ASSERT_TRUE(out.ok) << out.error;
    // The table has ten rows, but the statistics in columns 1 and 2 take 18, so the result has
    // max(10, 18) rows.
    ASSERT_EQ(out.value.GetRows(), 18);
    // From the anchor (200) outwards: 220, 230, 240 upwards; 210, 205 downwards.
    const std::vector<double> track = { 0, 205, 210, 200, 220, 230, 240, 0, 0, 0 };
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(out.value.GetValue(r, 0), track[r]) << r;
    // a = 10 * 0.1 * 0.6 lies below P4: class 1 with the flag; coverage 0.6, density 1.
    EXPECT_EQ(out.value.GetValue(1, 1), 1);
    EXPECT_EQ(out.value.GetValue(2, 1), 1);
    // The positive track rows run from 1 to 6, so coverage is (6 - 1 + 1) / 10.
    EXPECT_DOUBLE_EQ(out.value.GetValue(3, 1), 0.6);
    EXPECT_EQ(out.value.GetValue(4, 1), 1);
    // Rows 14 and 15 hold the number of table rows and the number of positive track rows.
    EXPECT_EQ(out.value.GetValue(14, 1), 10);
    EXPECT_EQ(out.value.GetValue(15, 1), 6);
    // mean value and strength, first row (1, strength 2) and last row (6, strength 3), the
    // smallest value 200 at row 3 with the largest strength 9
    const std::vector<double> column2
        = { 217.5, 4, 0.1, 205, 2, 0.7, 240, 3, 0.35, 200, 9, 0.65, 240, 3, 0.35, 200, 9 };
    // Row 0 holds the slope of the fitted line, which is not among the hand-worked values, hence
    // the shift by one. Ends are measured at row edges, 1 * 0.1 and (6 + 1) * 0.1, but extremes at
    // row centres, (3 + 0.5) * 0.1 = 0.35.
    for (int r = 1; r < 18; ++r)
        EXPECT_NEAR(out.value.GetValue(r, 2), column2[r - 1], 1e-12) << r;
}

TEST_F(Amud3Track, AgreesWithNumpy)
{
    // A second table with two segments and a one-row segment (row 9) for the joined path.
    qorNumber joined = X;
    // The 2 in row 4 falls below the continuation 3 and splits the old segment into rows 1 to 3
    // and 5 to 6. With both thresholds at 5, as in mode 20, row 5 stands alone and the anchored
    // track skips it.
    const double strength[10] = { 0, 6, 7, 9, 2, 6, 4, 0, 0, 6 };
    const double candidates[3][3] = { { 0, 0, 0 }, { 0, 0, 0 }, { 150, 260, 310 } };
    for (int r = 0; r < 10; ++r)
        *joined.GetElementPtr(r, 6) = strength[r];
    // Row 9 needs positive candidates, because a track row counts in the statistics only when its
    // value is above 0.
    for (int r : { 7, 8, 9 })
        for (int k = 0; k < 3; ++k)
            *joined.GetElementPtr(r, 3 + k) = candidates[r - 7][k];
    names.numbers[L"J"] = joined;
    // P may stop after six entries; the reference then fills in 0.5, 0.5, 1 and 1. The row spacing
    // is thus 1 instead of 0.1, and the length compared with P4 and P5 grows tenfold: for X from
    // 10 * 0.1 * 0.6 = 0.6 to 6.
    struct SCase {
        const wchar_t* table;
        std::vector<double> P;
    } cases[] = {
        { L"X", { 0, 0, 1, 100, 0.1, 0.5, 0.5, 0.5, 1, 0.1 } }, // class 3
        { L"X", { 0, 0, 1, 100, 0.1, 1, 0.5, 0.5, 1, 0.1 } }, // class 2
        { L"X", { 0, 0, 1, 1000, 0.1, 0.5, 0.5, 0.5, 1, 0.1 } }, // shape classes
        { L"X", { 0, 0, 100, 1000, 0.1, 0.5, 0.5, 0.5, 1, 0.1 } }, // flat: class 4
        { L"X", { 1, 0, 1, 1000, 0.1, 0.5 } }, // minimum-jump path, defaults
        { L"X", { 11, 0, 1, 1000, 0.1, 0.5 } }, // threshold between b0 and b1
        { L"J", { 2, 0, 1, 1000, 0.1, 0.5, 0.3, 0.3 } }, // joined segments
        { L"J", { 20, 0, 1, 1000, 0.1, 0.5 } }, // onset and continuation b0
    };
    for (const auto& c : cases) {
        const std::wstring expression = std::wstring(L"AMUD3(6, ") + c.table + L", B, P, M)";
        names.numbers[L"P"] = test::Column(c.P);
        SCOPED_TRACE(c.P[0] + c.P[3] + c.P[2]);
        // The name is compared as a std::wstring because comparing two wide literals directly
        // would compare their addresses.
        const auto expected = Reference(c.table == std::wstring(L"X") ? X : joined, c.P);
        // 18 rows by 3 columns make 54 values. The assertion also stops the test before the loop
        // below indexes a result that is too short.
        ASSERT_EQ(expected.size(), 54u) << "python3 with numpy is needed";
        const auto out = Run(expression);
        ASSERT_TRUE(out.ok) << out.error;
        const auto got = Elements(out.value);
        // The tolerance is relative for values above 1 in size and absolute below: 217.5 may
        // differ by about 2.2e-7, a share such as 0.6 by 1e-9.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << i;
    }
}

TEST_F(Amud3Track, OneTrackRowMeasuresOnlyItsEnds)
{
    // Only row 3 of the track is positive: first and last row are measured, the rest is 0.
    qorNumber single = X;
    // Column 6 is left alone, so the segment is still rows 1 to 6 and the anchor still row 3. The
    // other rows can only take -1, which does not count as a positive track value.
    for (int r : { 1, 2, 4, 5, 6 })
        for (int k = 0; k < 3; ++k)
            *single.GetElementPtr(r, 3 + k) = -1;
    names.numbers[L"S"] = single;
    names.numbers[L"P"] = test::Vec({ 0, 0, 1, 100, 1, 2, 0.5, 0.5, 1, 0.1 });
    const auto out = Run(L"AMUD3(6, S, B, P, M)");
    ASSERT_TRUE(out.ok) << out.error;
    // First and last row are both row 3, so the ends lie at 3 * 0.1 and (3 + 1) * 0.1, with the
    // same value 200 and strength 9.
    const std::vector<double> column2 = { 0, 0, 0, 0.3, 200, 9, 0.4, 200, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (int r = 0; r < 18; ++r)
        EXPECT_DOUBLE_EQ(out.value.GetValue(r, 2), column2[r]) << r;
    // Class, flag, coverage and density need at least two positive rows and stay 0. Row 0 is left
    // out because the table lookup depends on whole columns, not on the track.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(out.value.GetValue(r, 1), 0) << r;
    EXPECT_EQ(out.value.GetValue(15, 1), 1);
}

TEST_F(Amud3Track, RefusesBrokenConditions)
{
    // The seventh entry is the coverage bound; 0.05 is refused, while 0.3 is accepted in the
    // comparison with numpy.
    names.numbers[L"Plow"] = test::Vec({ 0, 0, 1, 100, 1, 2, 0.05 });
    // Five entries are one too few, since the defaults begin only with the seventh.
    names.numbers[L"Pshort"] = test::Vec({ 0, 0, 1, 100, 1 });
    // The lower length bound P4 = 2 exceeds the upper bound P5 = 1.
    names.numbers[L"Pbounds"] = test::Vec({ 0, 0, 1, 100, 2, 1 });
    names.numbers[L"Pflat"] = test::Vec({ 0, 0, 0, 100, 1, 2 });
    // Mode 2 joins all segments into one path, including those of a single row, so this P lets the
    // tables below test the limit on their number.
    names.numbers[L"P"] = test::Vec({ 2, 0, 1, 100, 1, 2 });
    names.numbers[L"Bbad"] = test::Vec({ 3, 5, 0, -5, -6 });
    // 21 one-row segments for the joined path.
    qorNumber many(42, 12);
    many.SetAll(1);
    // Even rows have strength 9 and odd rows 0, so no segment grows past one row; the even rows 0
    // to 40 make 21.
    for (int r = 0; r < 42; ++r)
        *many.GetElementPtr(r, 6) = r % 2 ? 0 : 9;
    names.numbers[L"many"] = many;
    // Eleven columns are one short of the third set, which ends in column 11.
    qorNumber narrow(10, 11);
    narrow.SetAll(1);
    names.numbers[L"narrow"] = narrow;
    qorNumber quiet = X;
    for (int r = 0; r < 10; ++r)
        *quiet.GetElementPtr(r, 6) = 0;
    names.numbers[L"quiet"] = quiet;
    for (const wchar_t* failing : {
             L"AMUD3(6, X, B, Plow, M)", L"AMUD3(6, X, B, Pshort, M)", L"AMUD3(6, X, B, Pbounds, M)",
             L"AMUD3(6, X, B, Pflat, M)", L"AMUD3(6, X, Bbad, P, M)", L"AMUD3(6, many, B, P, M)",
             L"AMUD3(6, narrow, B, P, M)",
             L"AMUD3(6, quiet, B, P, M)", // no segment, no track
         }) {
        SCOPED_TRACE(failing);
        EXPECT_EQ(Run(failing).error, 33);
    }
    // Twenty segments are still joined.
    qorNumber twenty(40, 12);
    twenty.SetAll(1);
    // Same pattern and same P as the refused table, but the even rows 0 to 38 make 20, so the pair
    // pins the limit from both sides.
    for (int r = 0; r < 40; ++r)
        *twenty.GetElementPtr(r, 6) = r % 2 ? 0 : 9;
    names.numbers[L"twenty"] = twenty;
    EXPECT_TRUE(Run(L"AMUD3(6, twenty, B, P, M)").ok);
}

} // namespace
} // namespace qor
