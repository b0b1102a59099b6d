// Waveform data sets: samples reduced to columns of extremes (the expected columns worked out
// by hand from the column rule: a column is complete whenever the accumulated column share
// reaches one half), the ring with and without wrap, the swap-file history and the rebuild of
// a view from it, and the values an input may bring.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/UserPrompt.h"
#include "runtime/display/settings/GraphSettings.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"
#include "zelgraph/data/WaveDataSet.h"

namespace qor {
namespace {

struct Column {
    double minimum, maximum;
    bool operator==(const Column&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Column& c)
{
    return out << "(" << c.minimum << ", " << c.maximum << ")";
}

class WaveDataSetTest : public testing::Test {
protected:
    WaveDataSetTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
        previousPrompt = UserPrompt::Install(&prompt);
    }
    ~WaveDataSetTest() override { UserPrompt::Install(previousPrompt); }

    // The filled columns in ring order (slot 0 first).
    static std::vector<Column> Columns(CWaveDataSet& set)
    {
        const std::uint64_t n = std::min(set.GetColumns(), set.GetColumnCount());
        const double* minima = set.GetMinValues();
        const double* maxima = set.GetMaxValues();
        std::vector<Column> columns;
        for (std::uint64_t i = 0; i < n; ++i)
            columns.push_back({ minima[i], maxima[i] });
        return columns;
    }
    static std::vector<double> Ramp(std::size_t n, double first = 0)
    {
        std::vector<double> values(n);
        std::iota(values.begin(), values.end(), first);
        return values;
    }
    // A zoomable data set after a whole transfer of samples in blocks, in read mode.
    static std::unique_ptr<CWaveDataSet> Transferred(
        std::uint64_t columns, const std::vector<double>& samples, std::uint64_t block, double xMax)
    {
        auto set = std::make_unique<CWaveDataSet>(L"Y1", nullptr, columns, samples.size(), false, true);
        set->SetView(kAxisX, 0, xMax, 0, xMax);
        set->SetReadMode(false);
        set->SetBlockLength(block);
        for (std::size_t i = 0; i < samples.size(); i += block)
            set->Append(samples.data() + i, std::min<std::uint64_t>(block, samples.size() - i));
        set->SetReadMode(true);
        return set;
    }

    test::CScratchFolder folder { "wave" };
    test::ScopedEnv env;
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = nullptr;
};

// C = 4, V = R = 8, blocks of 2 (one column's worth each): the first block completes column 0
// after sample 0 (index floor(0.5 × 2 + 0.5) = 1), every later block one more column.
TEST_F(WaveDataSetTest, TheFirstColumnSpansHalfAColumn)
{
    CWaveDataSet set(L"Y1", nullptr, 4, 8, false, false);
    const std::vector<double> samples = { 0, 1, 2, 3, 4, 5, 6, 7 };
    for (std::size_t i = 0; i < 8; i += 2)
        EXPECT_TRUE(set.Append(samples.data() + i, 2)) << i;
    EXPECT_EQ(Columns(set), (std::vector<Column> { { 0, 0 }, { 1, 2 }, { 3, 4 }, { 5, 6 } }));
}

TEST_F(WaveDataSetTest, ABlockInsideThePartialColumnCompletesNothing)
{
    CWaveDataSet set(L"Y1", nullptr, 4, 100, false, false);
    const double samples[2] = { 5, -5 };
    EXPECT_FALSE(set.Append(samples, 2)); // 0.08 of a column
    EXPECT_EQ(set.GetColumnCount(), 0u);
}

// At most one sample per column: f = C × n ÷ V columns, each a single sample.
TEST_F(WaveDataSetTest, FewerSamplesThanColumnsPushSingleSamples)
{
    struct Case {
        std::uint64_t columns, range;
        std::vector<double> block;
        std::vector<Column> expected;
    } cases[] = {
        // f = 10 × 1 ÷ 4 = 2.5: three columns of the one sample.
        { 10, 4, { 7 }, { { 7, 7 }, { 7, 7 }, { 7, 7 } } },
        // f = 8 × 2 ÷ 4 = 4, step 0.5: samples 0, 0, 1, 1.
        { 8, 4, { 3, 9 }, { { 3, 3 }, { 3, 3 }, { 9, 9 }, { 9, 9 } } },
    };
    for (const Case& c : cases) {
        CWaveDataSet set(L"Y1", nullptr, c.columns, c.range, false, false);
        EXPECT_TRUE(set.Append(c.block.data(), c.block.size()));
        EXPECT_EQ(Columns(set), c.expected);
    }
}

TEST_F(WaveDataSetTest, WithoutWrapTheRingStopsWithWrapItCycles)
{
    const std::vector<double> samples = Ramp(6);
    for (bool wrap : { false, true }) {
        // One sample per column.
        CWaveDataSet set(L"Y1", nullptr, 4, 4, wrap, false);
        set.Append(samples.data(), 6);
        if (!wrap) {
            EXPECT_EQ(set.GetColumnCount(), 4u);
            EXPECT_EQ(Columns(set), (std::vector<Column> { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } }));
        } else {
            EXPECT_EQ(set.GetColumnCount(), 6u);
            EXPECT_EQ(set.GetWriteIndex(), 2u);
            EXPECT_EQ(Columns(set), (std::vector<Column> { { 4, 4 }, { 5, 5 }, { 2, 2 }, { 3, 3 } }));
        }
    }
}

TEST_F(WaveDataSetTest, TheHistoryKeepsTheFirstRangeOfSamplesOfATransfer)
{
    CWaveDataSet set(L"Y1", nullptr, 4, 8, false, true);
    ASSERT_EQ(set.GetComponentCount(), 2);
    const std::vector<double> block = { 1, -2, 3, 4, 5, 9 };
    set.Append(block.data(), 6);
    set.Append(block.data(), 6);
    EXPECT_EQ(set.GetSamplesStored(), 8u);
    EXPECT_EQ(set.GetComponent(0)->GetWriteCount(), 8u);
    // Two extremes per block that reached the raw file: (−2, 9) and (1, −2) of its first two.
    CDSFile& extremes = *set.GetComponent(1);
    ASSERT_EQ(extremes.GetWriteCount(), 4u);
    set.SetReadMode(true);
    std::vector<double> values(4);
    extremes.Rewind();
    extremes.ReadRecords(values.data(), 4);
    EXPECT_EQ(values, (std::vector<double> { -2, 9, -2, 1 }));
}

TEST_F(WaveDataSetTest, ADataSetThatCannotZoomKeepsNoHistory)
{
    CWaveDataSet set(L"Y1", nullptr, 4, 8, false, false);
    EXPECT_EQ(set.GetComponentCount(), 0);
    EXPECT_TRUE(set.IsRealTime());
    EXPECT_FALSE(set.Rebuild());
}

// The whole range with at least one extreme per column reads the extremes file: 16 blocks
// of 8 leave 32 extremes for 4 columns of 8 each. A zoom reads the raw file.
TEST_F(WaveDataSetTest, ARebuildReadsTheExtremesForTheWholeRangeAndTheSamplesForAView)
{
    std::vector<double> samples = Ramp(128);
    samples[5] = -100; // in the first half-column
    auto set = Transferred(4, samples, 8, 16);
    set->SetColumns(4);
    ASSERT_TRUE(set->Rebuild());
    EXPECT_EQ(set->GetViewSamples(), 32u);
    // 32 values, 8 per column, the first column half of that: extremes 0..3 = blocks 0 and 1.
    EXPECT_EQ(Columns(*set).front(), (Column { -100, 15 }));
    EXPECT_TRUE(set->TakeImageChanged());

    // x 4..6 of 0..16: samples 32 to 48 of the raw file, 4 per column.
    set->SetViewOnly(kAxisX, 4, 6);
    const std::vector<Column> zoomed = Columns(*set); // GetMinValues rebuilds for the new view
    EXPECT_EQ(set->GetViewSamples(), 16u);
    EXPECT_EQ(zoomed, (std::vector<Column> { { 32, 33 }, { 34, 37 }, { 38, 41 }, { 42, 45 } }));

    // A view of one sample: nothing to spread, and no column.
    set->SetViewOnly(kAxisX, 4, 4.15);
    EXPECT_TRUE(set->Rebuild());
    EXPECT_EQ(set->GetViewSamples(), 1u);
    EXPECT_EQ(set->GetColumnCount(), 0u);
}

TEST_F(WaveDataSetTest, ARangeWithoutWidthRebuildsNothing)
{
    auto set = Transferred(4, Ramp(64), 8, 16);
    set->SetView(kAxisX, 5, 5, 5, 5);
    EXPECT_FALSE(set->Rebuild());
    EXPECT_EQ(set->GetColumnCount(), 0u);
}

TEST_F(WaveDataSetTest, ColumnsOfANewWidthAreRebuiltInReadMode)
{
    auto set = Transferred(4, Ramp(128), 8, 16);
    set->SetColumns(2);
    EXPECT_EQ(set->GetColumns(), 2u);
    EXPECT_EQ(set->GetColumnCount(), 2u);
}

// Without swap files (the temporary "folder" is a plain file) the columns are those the
// transfer left across the whole range: 128 samples in blocks of 8 over 4 columns make the
// half column 0 … 15 and the columns 16 … 47, 48 … 79 and 80 … 111. A view of part of the range
// shows none of them.
TEST_F(WaveDataSetTest, WithoutSwapFilesAViewOfPartOfTheRangeShowsNoColumn)
{
    folder.Write("plain", "not a folder");
    const test::ScopedEnv plain("TMPDIR", folder.Name("plain").c_str());
    auto set = Transferred(4, Ramp(128), 8, 16);
    ASSERT_EQ(set->GetComponentCount(), 0);
    EXPECT_EQ(Columns(*set), (std::vector<Column> { { 0, 15 }, { 16, 47 }, { 48, 79 }, { 80, 111 } }));
    set->SetViewOnly(kAxisX, 4, 6);
    set->GetMinValues(); // rebuilds for the new view
    EXPECT_EQ(set->GetColumnCount(), 0u);
}

// A value of the input: the first one with samples sets the block length; a shorter one or
// one without a vector is left out; a longer one gives the block length of samples.
TEST_F(WaveDataSetTest, AppendDataTakesBlocksOfTheFirstLength)
{
    CSPOut out;
    CSPIn in;
    ASSERT_TRUE(in.Connect(&out));
    const auto write = [&out](std::vector<double> values) {
        CSPData* data = out.Lock();
        if (values.empty())
            data->SetNumber(1);
        else
            data->SetVector(static_cast<int>(values.size()), values.data());
        out.Unlock(false);
    };
    CWaveDataSet set(L"Y1", &in, 16, 16, false, false);
    SSPWaveFunctionParams params(L"Y1", 1);
    params.dataSetSize = 16;
    set.BeginTransfer(params);
    EXPECT_EQ(set.GetBlockLength(), 0u);
    write({});
    EXPECT_FALSE(set.AppendData(in)) << "no vector";
    EXPECT_EQ(set.GetBlockLength(), 0u);
    write({ 1, 2, 3 });
    EXPECT_TRUE(set.AppendData(in));
    EXPECT_EQ(set.GetBlockLength(), 3u);
    write({ 4, 5 });
    EXPECT_FALSE(set.AppendData(in)) << "shorter than the block";
    write({ 6, 7, 8, 9 });
    EXPECT_TRUE(set.AppendData(in));
    EXPECT_EQ(
        Columns(set), (std::vector<Column> { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 6, 6 }, { 7, 7 }, { 8, 8 } }));
    EXPECT_TRUE(set.IsReady());
}

TEST_F(WaveDataSetTest, TheRecordsWrapSwitchReachesTheDataSet)
{
    CWaveDataSet set(L"Y1", nullptr, 4, 8, false, false);
    SSPWaveFunctionParams params(L"Y1", 1);
    params.waveFlag = true;
    params.dataSetFlag = false;
    set.ApplyParams(params);
    EXPECT_TRUE(set.GetWrap());
    params.waveFlag = false;
    params.dataSetFlag = true; // the base record's flag is another one
    set.ApplyParams(params);
    EXPECT_FALSE(set.GetWrap());
}

TEST_F(WaveDataSetTest, ANewTransferStartsFromEmptyColumns)
{
    CWaveDataSet set(L"Y1", nullptr, 4, 4, false, true);
    SSPWaveFunctionParams params(L"Y1", 1);
    params.dataSetSize = 4;
    const std::vector<double> first = { 1, 1, 1, 1 }, second = { 2, 2, 2, 2 };
    set.SetReadMode(false);
    set.BeginTransfer(params);
    set.Append(first.data(), 4);
    set.SetReadMode(true);
    set.SetReadMode(false);
    set.BeginTransfer(params);
    EXPECT_EQ(set.GetColumnCount(), 0u);
    set.Append(second.data(), 4);
    EXPECT_EQ(Columns(set), (std::vector<Column> { { 2, 2 }, { 2, 2 }, { 2, 2 }, { 2, 2 } }));
    EXPECT_EQ(set.GetComponent(0)->GetWriteCount(), 4u) << "the history of the last transfer is gone";
}

TEST_F(WaveDataSetTest, ASourceItemIsBoundWithAShareOfItsOwn)
{
    auto* a = new CShellItem(nullptr);
    auto* b = new CShellItem(nullptr);
    {
        CWaveDataSet set(L"Y1", nullptr, 4, 4, false, false);
        set.SetSourceItem(a, false);
        EXPECT_EQ(a->GetShareCount(), 2);
        EXPECT_TRUE(set.TakeSourceChanged(false));
        EXPECT_TRUE(set.TakeSourceChanged(true));
        EXPECT_FALSE(set.TakeSourceChanged(true));
        set.SetSourceItem(a, false);
        EXPECT_EQ(a->GetShareCount(), 2) << "the same item again";
        EXPECT_FALSE(set.TakeSourceChanged(true));
        set.SetSourceItem(a, true);
        EXPECT_TRUE(set.TakeSourceChanged(true)) << "marked";
        set.SetSourceItem(b, false);
        EXPECT_EQ(a->GetShareCount(), 1);
        EXPECT_EQ(b->GetShareCount(), 2);
        EXPECT_EQ(set.GetSourceItem(), b);
    }
    EXPECT_EQ(b->GetShareCount(), 1);
    a->ReleaseShare();
    b->ReleaseShare();
}

TEST_F(WaveDataSetTest, DataSetsAreFoundByName)
{
    std::vector<std::unique_ptr<CDataSet>> list;
    list.push_back(std::make_unique<CWaveDataSet>(L"Y0", nullptr, 4, 4, false, false));
    list.push_back(std::make_unique<CWaveDataSet>(L"Y1", nullptr, 4, 4, false, false));
    EXPECT_EQ(FindDataSetByName(list, L"y1", false), list[1].get());
    EXPECT_EQ(FindDataSetByName(list, L"y1", true), nullptr);
    EXPECT_EQ(FindDataSetByName(list, L"Y1", true), list[1].get());
}

} // namespace
} // namespace qor
