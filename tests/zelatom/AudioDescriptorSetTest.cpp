// ADSET1 and ADPAR1 against numpy: the spectra below, band measures with np.polyfit,
// np.corrcoef, np.std and weighted moments, the threshold of hearing
// 3.64 k^-0.8 - 6.5 exp(-0.6 (k - 3.3)^2) + 0.001 k^4 dB and the A curve R_A(f) / R_A(1000) of
// the sound level meter standard, with its poles 20.598997, 107.65265, 737.86223 and 12194.217 Hz.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AtomHarness.h"

namespace qor::test {
namespace {

// Frame 0: 1 + 0.5 sin(0.3 i) + 0.01 i; frame 1: that times 1 + 0.2 cos(0.7 i); frame 2: zeros.
Vector Frame(int s)
{
    Vector a(64, 0.0);
    if (s == 2)
        return a;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double i = static_cast<double>(k);
        a[k] = (1 + 0.5 * std::sin(0.3 * i) + 0.01 * i) * (s == 1 ? 1 + 0.2 * std::cos(0.7 * i) : 1);
    }
    return a;
}

void ExpectRow(
    const CSPData::ColumnPointers& m, int row, const std::vector<double>& expected, const char* what)
{
    for (std::size_t c = 0; c < expected.size(); ++c)
        EXPECT_NEAR(m[static_cast<int>(c)][row], expected[c], 1e-7 * std::max(1.0, std::fabs(expected[c])))
            << what << " row " << row << " column " << c;
}

TEST(AdSet1, DescriptorsMatchNumpy)
{
    // AREF 0.01, DF 10, band 100 .. 300 Hz (bins 10 .. 30), AFLOOR 30; N 3 with two steps.
    const struct {
        double hth;
        std::vector<double> rows[2];
    } cases[] = {
        { 0,
            { { 55.2669713139, 213.051869275, 0.286328644324, 4.70103378387, 0, -0.217897256476,
                  3.05761108528, 39.3941434014 },
                { 55.4888862161, 213.976687876, 0.285163832264, 4.99061882916, 0.931672791768,
                    -0.210473100344, 3.41237231874, 41.9809854117 } } },
        { 1,
            { { 43.6857273764, 268.371012669, 0.0813292942828, 3.28599328045, 0, 0.250981392377, 6.3115040721,
                  27.4152870134 },
                { 43.9932487793, 271.272727618, 0.0634960314717, 3.45090329378, 0.974329923339,
                    0.258405548509, 6.55661749939, 28.9840930814 } } },
    };
    for (const auto& c : cases) {
        CAtomHarness h(L"ADSET1", { 3.0, Frame(0), 0.01, c.hth, 10.0, 100.0, 300.0, 30.0 });
        ASSERT_TRUE(h.Prepare());
        for (int s = 0; s < 2; ++s) {
            h.SetVector(2, Frame(s));
            ASSERT_TRUE(h.Step());
        }
        const CSPData::ColumnPointers m = h.Y().GetMatrix();
        ASSERT_EQ(m.GetCount(), 8);
        ASSERT_EQ(m.GetRows(), 3);
        for (int row = 0; row < 2; ++row)
            ExpectRow(m, row, c.rows[row], c.hth ? "HTH" : "plain");
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(m[col][2], 0.0);
    }
}

TEST(AdSet1, SilentBandAndFloorAboveEverything)
{
    // A zero band: level 0, every dB value 0, nothing above the floor. A floor of 200 dB
    // leaves centroid, spread and both slopes at 0 for a loud frame too.
    CAtomHarness h(L"ADSET1", { 2.0, Frame(2), 0.01, 0.0, 10.0, 0.0, 300.0, 200.0 });
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.Step());
    h.SetVector(2, Frame(0));
    ASSERT_TRUE(h.Step());
    const CSPData::ColumnPointers m = h.Y().GetMatrix();
    for (int col = 0; col < 8; ++col)
        EXPECT_EQ(m[col][0], 0.0) << col;
    EXPECT_GT(m[0][1], 50.0);
    EXPECT_EQ(m[4][1], 0.0); // no correlation with a constant first spectrum
    for (const int col : { 1, 2, 3, 7 })
        EXPECT_EQ(m[col][1], 0.0) << col;
    // a third step past N changes nothing
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(h.Y().GetMatrix().GetRows(), 2);
}

TEST(AdPar1, Set1BlockMatchesNumpy)
{
    // AREF 0.5, ARANGE 40, DF 50, band 100 .. 1500 Hz (bins 2 .. 30); the third frame is
    // silent and gets the block floor (largest level - 120 dB).
    CAtomHarness h(L"ADPAR1",
        { std::wstring(L"SET1"), 3.0, Frame(0), std::wstring(L"NONE"), 0.5, 40.0, 50.0, 100.0, 1500.0 });
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.Step());
    {
        const CSPData::ColumnPointers y = h.Y().GetMatrix();
        ASSERT_EQ(y.GetCount(), 9);
        ASSERT_EQ(y.GetRows(), 3);
        EXPECT_NEAR(y[0][0], 14.1942155728, 1e-9); // linear until the block is complete
        for (int col = 1; col < 9; ++col)
            EXPECT_EQ(y[col][0], 0.0) << col;
    }
    for (int s = 1; s < 3; ++s) {
        h.SetVector(3, Frame(s));
        ASSERT_TRUE(h.Step());
    }
    const std::vector<std::vector<double>> rows = {
        { 23.0422279347, 7.66782853581, 2.83199749723, 1.24716588259, 35.1801756165, 806.203892551,
            0.532090105314, 0.918605773128, -0.0232266908497 },
        { 23.1317277853, 7.56030592714, 3.11820396453, 1.7391884281, 35.0726530079, 808.677928495,
            0.530071300014, 0.918605773128, -0.0280267964671 },
        { -96.8682722147, -107.512347081, 0, 0, 0, 0, 0, 0, 0 },
    };
    const CSPData::ColumnPointers y = h.Y().GetMatrix();
    for (int row = 0; row < 3; ++row)
        ExpectRow(y, row, rows[static_cast<std::size_t>(row)], "SET1");
    const CSPData::ColumnPointers spg = h.Output(2).GetMatrix();
    ASSERT_EQ(spg.GetCount(), 29);
    ASSERT_EQ(spg.GetRows(), 3);
    EXPECT_NEAR(spg[5][1], 9.86982046893, 1e-8);
    EXPECT_NEAR(spg[5][2], 12.4876529193 - 120, 1e-8);
}

TEST(AdPar1, AWeightingShiftsTheSpectrogram)
{
    // 20 log10(R_A(f) / R_A(1000)) at 100, 250, 500 and 1500 Hz (bins 0, 3, 8, 28 of the band)
    const struct {
        int bin;
        double db;
    } points[] = { { 0, -19.1427769 }, { 3, -8.67416941 }, { 8, -3.24767603 }, { 28, 0.90413816 } };
    std::vector<double> spg[2];
    for (int w = 0; w < 2; ++w) {
        CAtomHarness h(L"ADPAR1",
            { std::wstring(L"SPG"), 2.0, Frame(0), std::wstring(w ? L"A" : L"NONE"), 0.5, SEmpty {}, 50.0,
                100.0, 1500.0 });
        ASSERT_TRUE(h.Prepare());
        ASSERT_TRUE(h.Step());
        EXPECT_EQ(h.Y().GetType(), SPDATA_VECTOR);
        const CSPData::ColumnPointers m = h.Output(2).GetMatrix();
        for (const auto& p : points)
            spg[w].push_back(m[p.bin][0]);
    }
    for (std::size_t i = 0; i < std::size(points); ++i)
        EXPECT_NEAR(spg[1][i] - spg[0][i], points[i].db, 1e-4) << points[i].bin;
}

TEST(AdPar1, RmsGivesLevelsOnly)
{
    CAtomHarness h(L"ADPAR1", { SEmpty {}, 2.0, Frame(0), SEmpty {}, 1.0, SEmpty {}, 10.0, 0.0, 630.0 });
    ASSERT_TRUE(h.Prepare());
    for (int s = 0; s < 2; ++s) {
        h.SetVector(3, Frame(s));
        ASSERT_TRUE(h.Step());
    }
    const std::vector<double> y = h.Values(1);
    ASSERT_EQ(y.size(), 2u);
    for (int s = 0; s < 2; ++s) {
        double sum = 0;
        for (const double v : Frame(s))
            sum += v * v;
        EXPECT_NEAR(y[static_cast<std::size_t>(s)], 10 * std::log10(sum), 1e-9) << s;
    }
    EXPECT_EQ(h.Output(2).GetType(), SPDATA_EMPTY);
}

TEST(AdSetPar, Refusals)
{
    const struct {
        const wchar_t* type;
        std::vector<Value> inputs;
    } cases[] = {
        { L"ADSET1", { 1.0, Frame(0), 1.0, 0.0, 10.0, 100.0, 300.0, 0.0 } }, // N below 2
        { L"ADSET1", { 2.0, Frame(0), 1.0, 0.0, 10.0, 300.0, 300.0, 0.0 } }, // one bin
        { L"ADSET1", { 2.0, Frame(0), 1.0, 0.0, 10.0, 100.0, 640.0, 0.0 } }, // beyond the spectrum
        { L"ADSET1", { 2.0, Frame(0), 1.0, 0.0, 10.0, Frame(0), 300.0, 0.0 } }, // FMIN a vector
        { L"ADSET1", { 2.0, Frame(0), 0.0, 0.0, 10.0, 100.0, 300.0, 0.0 } }, // AREF 0
        { L"ADPAR1",
            { std::wstring(L"SET1"), 2.0, Frame(0), SEmpty {}, 1.0, 0.0, 10.0, 100.0, 300.0 } }, // ARANGE 0
        { L"ADPAR1", { std::wstring(L"XYZ"), 2.0, Frame(0), SEmpty {}, 1.0, 1.0, 10.0, 100.0, 300.0 } },
        { L"ADPAR1", { SEmpty {}, 1.0, Frame(0), SEmpty {}, 1.0, 1.0, 10.0, 100.0, 300.0 } },
        { L"ADPAR1", { SEmpty {}, 2.0, Frame(0), SEmpty {}, 1.0, 1.0, 10.0, 100.0, 640.0 } },
        { L"ADPAR1", { SEmpty {}, 2.0, Frame(0), SEmpty {}, 1.0, 1.0, 10.0, -100.0, 300.0 } },
    };
    for (const auto& c : cases) {
        CAtomHarness h(c.type, c.inputs);
        EXPECT_FALSE(h.Prepare()) << c.type;
    }
}

} // namespace
} // namespace qor::test
