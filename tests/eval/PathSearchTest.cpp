// "FOTDP": training tables checked against sums worked by hand, and decoding of jittered
// tracks whose candidates are mixed with spurious ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"

namespace qor {
namespace {

using test::Evaluate;
using test::FakeResolver;
using test::Mat;

qorNumber Zeros(int rows, int cols)
{
    qorNumber m;
    m.SetFilled(0, rows, cols);
    return m;
}

class PathSearch : public ::testing::Test {
protected:
    test::Outcome Run(const std::wstring& text) { return Evaluate(text, &names); }
    const qorNumber& Table(const std::wstring& name) { return names.tables.at(name)->value; }

    FakeResolver names;
};

TEST_F(PathSearch, HistogramTrainingCountsAndFinalises)
{
    // Track 0: 100, 110, 110 (one jump of 0.1, one of 0); track 1: 1000, absent, 1100.
    names.AddTable(L"L", Mat(3, 2, { 100, 1000, 110, 0, 110, 1100 }));
    names.AddTable(L"M", Zeros(9, 9)); // K = 2: max(4, 9) rows, 4 + 5 columns
    names.AddTable(L"F", Zeros(20, 2));
    names.AddTable(L"J", Zeros(10, 2));
    auto out = Run(L"FOTDP(1, L, M, F, 100, J, 0.03)");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.value.GetValue(0, 0), 3);
    const qorNumber& m = Table(L"M");
    EXPECT_EQ(m.GetValue(0, 1), 3);
    EXPECT_EQ(m.GetValue(2, 1), 320);
    EXPECT_EQ(m.GetValue(4, 1), 34200);
    EXPECT_EQ(m.GetValue(1, 1), 2);
    EXPECT_EQ(m.GetValue(3, 1), 2100);
    EXPECT_EQ(m.GetValue(0, 2), 1); // the zero jump is skipped
    EXPECT_EQ(Table(L"J").GetValue(3, 0), 1); // 0.1 / 0.03 -> bin 3
    EXPECT_EQ(Table(L"F").GetValue(1, 0), 3);
    EXPECT_EQ(Table(L"F").GetValue(11, 1), 1);
    EXPECT_EQ(m.GetValue(3, 4), 2); // both tracks present
    EXPECT_EQ(m.GetValue(1, 4), 1); // track 0 only
    EXPECT_EQ(m.GetValue(3, 5 + 1), 1);
    EXPECT_EQ(m.GetValue(1, 5 + 3), 1);

    out = Run(L"FOTDP(1, 2, M, F, 100, J, 0.03)");
    ASSERT_TRUE(out.ok) << out.error;
    const qorNumber& f = Table(L"M");
    EXPECT_EQ(f.GetValue(1, 0), 1);
    EXPECT_EQ(f.GetValue(2, 0), 100);
    EXPECT_EQ(f.GetValue(4, 0), 1);
    EXPECT_NEAR(f.GetValue(2, 1), 320.0 / 3, 1e-9);
    EXPECT_NEAR(f.GetValue(4, 1), std::sqrt(200.0 / 9), 1e-6);
    EXPECT_NEAR(f.GetValue(3, 1), 1050, 1e-9);
    EXPECT_NEAR(f.GetValue(5, 1), 50, 1e-6);
    EXPECT_NEAR(f.GetValue(2, 2), 0.1, 1e-12);
    EXPECT_NEAR(Table(L"F").GetValue(11, 1), 0.5, 1e-12);
    EXPECT_NEAR(Table(L"J").GetValue(3, 0), 1, 1e-12);
    EXPECT_EQ(f.GetValue(3, 3), 2);
    EXPECT_NEAR(f.GetValue(3, 4), 2.0 / 3, 1e-12);
    EXPECT_NEAR(f.GetValue(1, 5 + 3), 0.5, 1e-12);
}

TEST_F(PathSearch, GaussianTrainingKeepsRangesAndLargestJump)
{
    // Track 2 with bounds [100, 200] and largest jump 1: values 150, 50 (below: 0), 160,
    // 300 (above). Counted: 150, 160; jumps 150 -> 0 (1) and 160 -> 300 (0.875).
    names.AddTable(L"L", Mat(4, 3, { 0, 0, 150, 0, 0, 50, 0, 0, 160, 0, 0, 300 }));
    qorNumber stats = Zeros(3, 10);
    *stats.GetElementPtr(2, 0) = 100;
    *stats.GetElementPtr(2, 1) = 200;
    *stats.GetElementPtr(2, 2) = 1;
    names.AddTable(L"S", stats);
    ASSERT_TRUE(Run(L"FOTDP(2, L, S)").ok);
    EXPECT_EQ(Table(L"S").GetValue(2, 3), 2);
    EXPECT_EQ(Table(L"S").GetValue(2, 6), 2);
    ASSERT_TRUE(Run(L"FOTDP(2, 3, S)").ok);
    const qorNumber& s = Table(L"S");
    EXPECT_NEAR(s.GetValue(2, 4), 155, 1e-9);
    EXPECT_NEAR(s.GetValue(2, 5), 5, 1e-6);
    EXPECT_NEAR(s.GetValue(2, 7), 0.9375, 1e-12);
    EXPECT_NEAR(s.GetValue(2, 8), 0.0625, 1e-6);
}

TEST_F(PathSearch, JointHistogramCountsCells)
{
    names.AddTable(L"G", Mat(3, 3, { 0, 10, 2, 0, 10, 2, 0, 10, 2 }));
    names.AddTable(L"H", Zeros(27, 1));
    // (1, 6, 11) -> bins (1, 2, 0): cell 7; (-1, 9.99, 5) -> (0, 2, 2): 24; (5, 5, 5) -> 26.
    names.AddTable(L"C", Mat(3, 3, { 1, 6, 11, -1, 9.99, 5, 5, 5, 5 }));
    ASSERT_TRUE(Run(L"FOTDP(3, C, G, H)").ok);
    std::vector<double> expected(27, 0);
    expected[7] = expected[24] = expected[26] = 1;
    EXPECT_EQ(test::Elements(Table(L"H")), expected);
}

// Three tracks near 500, 1500 and 2500 Hz with 1.5 % jitter; every third frame carries a
// spurious value between the first two tracks, inside both of their ranges.
struct STracks {
    qorNumber truth, candidates;
};

STracks MakeTracks(int frames, unsigned seed, bool spurious)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.015, 0.015);
    std::uniform_real_distribution<double> stray(1000, 1150);
    STracks out { Zeros(frames, 3), Zeros(frames, 4) };
    const double centre[3] = { 500, 1500, 2500 };
    double f[3] = { 500, 1500, 2500 };
    for (int n = 0; n < frames; ++n) {
        std::vector<double> row;
        for (int t = 0; t < 3; ++t) {
            f[t] = std::clamp(f[t] * (1 + jitter(rng)), 0.9 * centre[t], 1.1 * centre[t]);
            *out.truth.GetElementPtr(n, t) = f[t];
            row.push_back(f[t]);
        }
        row.push_back(spurious && n % 3 == 1 ? stray(rng) : 0);
        // Candidates come in ascending order of frequency, as a peak picker gives them;
        // which column holds which track varies with the spurious value.
        std::sort(row.begin(), row.end());
        for (int c = 0; c < 4; ++c)
            *out.candidates.GetElementPtr(n, c) = row[static_cast<std::size_t>(c)];
    }
    return out;
}

TEST_F(PathSearch, TrainedModelsDecodeShuffledTracks)
{
    const STracks train = MakeTracks(400, 7, false);
    const STracks test = MakeTracks(30, 11, true);
    names.AddTable(L"L", train.truth);
    names.AddTable(L"C", test.candidates);

    // Histogram model, K = 3: 11 x 13; overlapping track ranges.
    qorNumber model = Zeros(11, 13);
    const double bounds[6] = { 200, 1000, 1800, 1200, 2200, 3200 };
    for (int i = 0; i < 6; ++i)
        *model.GetElementPtr(5 + i, 0) = bounds[i];
    names.AddTable(L"M", model);
    names.AddTable(L"F", Zeros(40, 3));
    names.AddTable(L"J", Zeros(20, 3));
    ASSERT_TRUE(Run(L"FOTDP(1, L, M, F, 100, J, 0.005)").ok);
    ASSERT_TRUE(Run(L"FOTDP(1, 3, M, F, 100, J, 0.005)").ok);
    names.AddTable(L"D", Zeros(30, 6));
    auto out = Run(L"FOTDP(11, C, 0, M, F, J, D)");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(test::Elements(out.value), test::Elements(test.truth));
    EXPECT_EQ(Table(L"D").GetValue(0, 1), 0); // frame 0 has no previous frame
    EXPECT_GT(Table(L"D").GetValue(29, 1), 0);
    EXPECT_GT(Table(L"D").GetValue(29, 3), Table(L"D").GetValue(28, 3));

    // Gaussian model: cell (0, 0) doubles as the minimum present count (3) and track 0's
    // lower bound; cell (0, 1) as the weight and its upper bound.
    qorNumber stats = Zeros(3, 10);
    const double rows[3][3] = { { 3, 1000, 0.1 }, { 1000, 2200, 0.1 }, { 1800, 3200, 0.1 } };
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 3; ++c)
            *stats.GetElementPtr(t, c) = rows[t][c];
    names.AddTable(L"S", stats);
    ASSERT_TRUE(Run(L"FOTDP(2, L, S)").ok);
    ASSERT_TRUE(Run(L"FOTDP(2, 3, S)").ok);
    out = Run(L"FOTDP(12, C, 0, S)");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(test::Elements(out.value), test::Elements(test.truth));
}

TEST_F(PathSearch, OneCandidateInTwoRangesGivesTheTwoRepairedHypotheses)
{
    // K = 2, both tracks in [100, 1000], at least one present; every frame holds 500.
    qorNumber model = Zeros(9, 9);
    const double column0[9] = { 5, 1, 100, 0.1, 1, 100, 100, 1000, 1000 };
    for (int r = 0; r < 9; ++r)
        *model.GetElementPtr(r, 0) = column0[r];
    for (int p = 0; p < 4; ++p) {
        *model.GetElementPtr(p, 3) = (p & 1) + (p >> 1);
        *model.GetElementPtr(p, 4) = 0.25;
        for (int q = 0; q < 4; ++q)
            *model.GetElementPtr(p, 5 + q) = 1.0 / 16;
    }
    names.AddTable(L"M", model);
    names.AddTable(L"F", Zeros(12, 2));
    names.AddTable(L"J", Mat(3, 2, { 1, 1, 0, 0, 0, 0 }));
    names.AddTable(L"C", Mat(5, 2, { 500, 0, 500, 0, 0, 500, 500, 0, 500, 0 }));
    names.AddTable(L"D", Zeros(5, 2));
    auto out = Run(L"FOTDP(11, C, 0, M, F, J, D)");
    ASSERT_TRUE(out.ok) << out.error;
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(Table(L"D").GetValue(n, 0), 2) << n;
        EXPECT_EQ(out.value.GetValue(n, 0) + out.value.GetValue(n, 1), 500) << n; // one track takes it
    }
}

TEST_F(PathSearch, ShapeAndRangeFaultsFail)
{
    names.AddTable(L"M", Zeros(11, 13));
    names.AddTable(L"M4", Zeros(16, 21));
    names.AddTable(L"F", Zeros(10, 3));
    names.AddTable(L"J", Zeros(10, 3));
    names.AddTable(L"L", Zeros(3, 3));
    names.AddTable(L"C4", Mat(4, 3, { 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3 }));
    names.AddTable(L"S", Zeros(3, 10));
    const wchar_t* failing[] = {
        L"FOTDP(1, 3, M, F, 100, J, 0.01)", // finalising an empty model
        L"FOTDP(1, L, M4, F, 100, J, 0.01)", // a K = 4 model for 3 tracks
        L"FOTDP(1, L, M, F, 0, J, 0.01)", // a = 0
        L"FOTDP(1, L, M, F, 100, J)", // too few arguments
        L"FOTDP(11, C4, 0, M, F, J)", // 4 frames
        L"FOTDP(12, C4, 0, S)",
        L"FOTDP(2, L, M)", // stats not K x 10
        L"FOTDP(4, L, M)", // no such mode
    };
    for (const wchar_t* text : failing)
        EXPECT_EQ(Run(text).error, 33) << std::wstring(text).size();
    EXPECT_TRUE(Run(L"FOTDP(1, L, M, F, 100, J, 0.01)").ok);
}

} // namespace
} // namespace qor
