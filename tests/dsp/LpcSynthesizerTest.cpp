// CLpcSynthesizer: refused setups, the pulse train of a voiced frame, normalised gains, noise
// from an injected seed, a one-coefficient lattice against its closed form, a period too short
// to count, silence after the last frame, and frames loaded from a table.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "dsp/lpc/LpcSynthesizer.h"

namespace qor {
namespace {

TEST(LpcSynthesizer, RefusedSetups)
{
    const double k[] = { 0, 0, 0, 0 };
    EXPECT_FALSE(CLpcSynthesizer(0, 8000, 80, 100, 1).Setup(2, k, 1, nullptr, nullptr)); // order 1
    EXPECT_FALSE(CLpcSynthesizer(0, 8000, 1, 100, 1).Setup(2, k, 2, nullptr, nullptr)); // frame length 1
    EXPECT_FALSE(CLpcSynthesizer(0, 0, 80, 100, 1).Setup(2, k, 2, nullptr, nullptr)); // rate 0
    CLpcSynthesizer once(0, 8000, 80, 100, 1);
    EXPECT_TRUE(once.Setup(2, k, 2, nullptr, nullptr));
    EXPECT_FALSE(once.Setup(2, k, 2, nullptr, nullptr));
}

TEST(LpcSynthesizer, VoicedPeriodSumsToZero)
{
    // rate 8000, F0 100: periods of 80 samples, 1 then 79 times -1/79, times the gain 0.5
    std::vector<double> k(2 * 200, 0.0);
    CLpcSynthesizer s(0, 8000, 200, 100, 0.5);
    ASSERT_TRUE(s.Setup(2, k.data(), 2, nullptr, nullptr));
    std::vector<float> out(160);
    s.Generate(out.data(), 160);
    for (int p = 0; p < 2; ++p) {
        EXPECT_FLOAT_EQ(out[80 * p], 0.5f);
        for (int i = 1; i < 80; ++i)
            EXPECT_FLOAT_EQ(out[80 * p + i], float(-0.5 / 79)) << p << " " << i;
    }
}

TEST(LpcSynthesizer, NormalisedGainsAndSilenceAfterTheLastFrame)
{
    const double k[] = { 0, 0, 0, 0, 0, 0 };
    const double gains[] = { 2, 4, 1 };
    CLpcSynthesizer s(LPC_NORMALIZE_GAIN, 8000, 2, 100, 0.5);
    ASSERT_TRUE(s.Setup(3, k, 2, nullptr, gains));
    std::vector<float> ones(8, 1.0f), out(8);
    s.Filter(ones.data(), out.data(), 8);
    // each frame starts from its row's gain; the gain moves half-way in the frame's second sample
    const float expected[] = { 0.25f, 0.375f, 0.5f, 0.3125f, 0.125f, 0.125f, 0, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST(LpcSynthesizer, NoiseFromAnInjectedSeed)
{
    const double k[] = { 0, 0 };
    const double f0[] = { 0 };
    CLpcSynthesizer s(0, 8000, 50, 1, 1);
    s.SetSeedSource([] { return 65536u + 1234u; });
    ASSERT_TRUE(s.Setup(1, k, 2, f0, nullptr));
    std::vector<float> out(50);
    s.Generate(out.data(), 50);
    unsigned seed = 1234;
    for (int i = 0; i < 50; ++i) {
        seed = (seed * 25173 + 13849) % 65536;
        EXPECT_FLOAT_EQ(out[i], float((seed / 65536.0 - 0.5) / std::sqrt(3.0))) << i;
    }
}

TEST(LpcSynthesizer, OneCoefficientLatticeIsAFirstOrderAllPole)
{
    // N = 2 with k2 = 0: y[n] = x[n] - k1 y[n-1]
    const double k[] = { 0.6, 0 };
    CLpcSynthesizer s(0, 8000, 100, 0, 1);
    ASSERT_TRUE(s.Setup(1, k, 2, nullptr, nullptr));
    std::vector<float> x(10, 0.0f);
    x[0] = 1;
    s.Filter(x.data(), x.data(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(x[i], std::pow(-0.6, i), 1e-6) << i;
}

TEST(LpcSynthesizer, FundamentalFarBelowOneHertzGivesOnePulse)
{
    // rate / F0 passes the range of the period counter: one pulse, then its long tail
    const double k[] = { 0, 0 };
    CLpcSynthesizer s(0, 8000, 10, 1e-300, 1);
    ASSERT_TRUE(s.Setup(1, k, 2, nullptr, nullptr));
    std::vector<float> out(10);
    s.Generate(out.data(), 10);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    for (int i = 1; i < 10; ++i)
        EXPECT_NEAR(out[i], 0.0f, 1e-9) << i;
}

TEST(LpcSynthesizer, FundamentalAboveTwiceTheRateStillAdvances)
{
    const double k[] = { 0, 0 };
    CLpcSynthesizer s(0, 100, 10, 1000, 1);
    ASSERT_TRUE(s.Setup(1, k, 2, nullptr, nullptr));
    std::vector<float> out(20, 9.0f);
    s.Generate(out.data(), 20);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out[i], 1.0f) << i; // a pulse in every sample
    for (int i = 10; i < 20; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.0f) << i; // silence after the last frame
}

// A table of stored rows of which some are addressable (in the order of index), with
// numeric and text fields and cells that cannot be read.
struct FakeTable {
    std::vector<std::vector<double>> rows;
    std::vector<bool> numeric;
    std::vector<int> addressable;
    std::set<std::pair<int, int>> unreadable; // (entry, field)
    int unmapped = -1; // an index that MapIndex refuses

    int GetNumEntries() const { return static_cast<int>(addressable.size()); }
    bool AreNumericFields(int first, int count) const
    {
        if (first < 0 || first + count > static_cast<int>(numeric.size()))
            return false;
        for (int f = first; f < first + count; ++f)
            if (!numeric[f])
                return false;
        return true;
    }
    bool MapIndex(int& entry, int index) const
    {
        if (index < 0 || index >= GetNumEntries() || index == unmapped)
            return false;
        entry = addressable[index];
        return true;
    }
    bool GetNumber(int entry, int field, double& value) const
    {
        if (unreadable.count({ entry, field }))
            return false;
        value = rows[entry][field];
        return true;
    }
};

// Fields: 0 text, 1 F0, 2 gain, 3 k1, 4 k2, 5 text. Stored entries 0..2; the addressable
// ones are entry 2, then entry 0.
FakeTable LpcTable()
{
    FakeTable t;
    t.rows = { { 0, 100, 2, 0, 0, 0 }, { 0, 100, 9, 0, 0, 0 }, { 0, 100, 4, 0, 0, 0 } };
    t.numeric = { false, true, true, true, true, false };
    t.addressable = { 2, 0 };
    return t;
}

TEST(LpcSynthesizer, LoadFromTableReadsTheAddressableEntriesInOrder)
{
    const FakeTable t = LpcTable();
    CLpcSynthesizer s(0, 8000, 2, 100, 1);
    ASSERT_TRUE(s.LoadFromTable(&t, 3, 2, 1, 2));
    EXPECT_FALSE(s.LoadFromTable(&t, 3, 2, 1, 2)); // once only
    std::vector<float> ones(6, 1.0f), out(6);
    s.Filter(ones.data(), out.data(), 6);
    // gains 4 (entry 2) then 2 (entry 0), moving half-way in the first frame's second sample
    const float expected[] = { 4, 3, 2, 2, 0, 0 };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST(LpcSynthesizer, LoadFromTableColumnsThatAreNotThere)
{
    // A text F0 field, no gain field and an unreadable k1 cell (read as 0): the constant F0
    // and gain values hold, and the lattice passes the excitation through.
    FakeTable t = LpcTable();
    t.rows[2][3] = 0.9;
    t.unreadable.insert({ 2, 3 });
    CLpcSynthesizer s(0, 8000, 100, 100, 0.5);
    ASSERT_TRUE(s.LoadFromTable(&t, 3, 2, 0, -1));
    std::vector<float> out(80);
    s.Generate(out.data(), 80);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    for (int i = 1; i < 80; ++i)
        EXPECT_FLOAT_EQ(out[i], float(-0.5 / 79)) << i;
}

TEST(LpcSynthesizer, LoadFromTableRefusals)
{
    const FakeTable t = LpcTable();
    FakeTable empty = t;
    empty.addressable.clear();
    FakeTable broken = t;
    broken.unmapped = 1;
    struct Case {
        const FakeTable* table;
        int first, order;
        const char* what;
    } cases[] = {
        { nullptr, 3, 2, "no table" },
        { &empty, 3, 2, "no entries" },
        { &t, 3, 1, "order 1" },
        { &t, 4, 2, "a coefficient field that is text" },
        { &t, 3, 3, "coefficient fields beyond the table" },
        { &t, -1, 2, "a negative field" },
        { &broken, 3, 2, "an entry that cannot be mapped" },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(CLpcSynthesizer(0, 8000, 80, 100, 1).LoadFromTable(c.table, c.first, c.order, 1, 2))
            << c.what;
    EXPECT_FALSE(CLpcSynthesizer(0, 8000, 1, 100, 1).LoadFromTable(&t, 3, 2, 1, 2)) << "frame length 1";
}

} // namespace
} // namespace qor
