// X/y, scatter and parameter data sets: the x/y pair that is drawn only once both inputs have
// delivered, the scatter clouds that swap in when complete, and the parameter ring with its
// swap-file history reloaded for the visible x range. Expected values are worked out by hand
// from the arrival rules and the ring arithmetic.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/UserPrompt.h"
#include "runtime/display/settings/GraphSettings.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"
#include "zelgraph/data/ParamDataSet.h"
#include "zelgraph/data/ScatterDataSet.h"
#include "zelgraph/data/XYDataSet.h"

namespace qor {
namespace {

// One output feeding one input.
struct SLine {
    SLine() { EXPECT_TRUE(in.Connect(&out)); }
    // Only fills the output's packet; the data set takes nothing until the test passes the
    // connected input to AppendData, so each test chooses when a value arrives.
    void Write(const std::vector<double>& values)
    {
        CSPData* data = out.Lock();
        data->SetVector(static_cast<int>(values.size()), values.data());
        out.Unlock(false);
    }
    void WriteNumber(double v)
    {
        CSPData* data = out.Lock();
        data->SetNumber(v);
        out.Unlock(false);
    }
    void WriteText(const std::wstring& text)
    {
        CSPData* data = out.Lock();
        data->SetString(text);
        out.Unlock(false);
    }
    // The output is declared before the input, so the input is destroyed first, while the output
    // it is connected to still exists.
    CSPOut out;
    CSPIn in;
};

// Consecutive values counting up by one from the given start: Ramp(4, 2) is 2, 3, 4, 5.
std::vector<double> Ramp(std::size_t n, double first = 0)
{
    std::vector<double> values(n);
    std::iota(values.begin(), values.end(), first);
    return values;
}

// Gives each test its own temporary folder, named by TMPDIR, for swap files, and a prompt that
// records messages, so that a test can count them and read their text.
class PointDataSetsTest : public testing::Test {
protected:
    PointDataSetsTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
        previousPrompt = UserPrompt::Install(&prompt);
    }
    // Puts the earlier prompt back in the destructor body, which runs before the members are
    // destroyed; otherwise the installed pointer would outlive the prompt it points to.
    ~PointDataSetsTest() override { UserPrompt::Install(previousPrompt); }

    // Must stay declared ahead of the environment variable's guard, whose initializer already asks
    // this folder for its path.
    test::CScratchFolder folder { "points" };
    test::ScopedEnv env;
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = nullptr;
};

// ---- x/y -----------------------------------------------------------------------------------

std::vector<double> XValues(const CXYDataSet& set)
{
    // Copies as many values as the pair has points, not as many as the x vector holds, so x values
    // without a partner do not show up here. With no points the range is empty.
    return std::vector<double>(set.GetXValues(), set.GetXValues() + set.GetPointCount());
}

std::vector<double> YValues(const CXYDataSet& set)
{
    return std::vector<double>(set.GetYValues(), set.GetYValues() + set.GetPointCount());
}

TEST_F(PointDataSetsTest, AnXYCurveIsDrawnOnceBothInputsHaveDelivered)
{
    SLine x, y;
    CXYDataSet set(L"Y1", &x.in, &y.in, false);
    x.Write({ 1, 2, 3, 4, 5 });
    EXPECT_FALSE(set.AppendData(x.in)) << "y has not arrived";
    EXPECT_EQ(set.GetPointCount(), 0);
    // An empty set answers -1, so a loop running up to and including the last index does nothing.
    EXPECT_EQ(set.GetLastIndex(), -1);
    y.Write({ 10, 20, 30, 40, 50 });
    EXPECT_TRUE(set.AppendData(y.in));
    EXPECT_EQ(XValues(set), (std::vector<double> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(YValues(set), (std::vector<double> { 10, 20, 30, 40, 50 }));
    EXPECT_EQ(set.GetYMin(), 10);
    EXPECT_EQ(set.GetYMax(), 50);
    // The same length again replaces the values at once.
    x.Write({ 2, 3, 4, 5, 6 });
    // Five new x values fit the five y values already shown, so the pair is redrawn without
    // waiting for y.
    EXPECT_TRUE(set.AppendData(x.in));
    EXPECT_EQ(set.GetX(0, 0, 1), 2);
    // A new length waits for the partner of the new pair: no x of 7 with a y of 5.
    x.Write(Ramp(7));
    EXPECT_FALSE(set.AppendData(x.in));
    EXPECT_EQ(set.GetPointCount(), 0);
    y.Write(Ramp(7, 100));
    EXPECT_TRUE(set.AppendData(y.in));
    EXPECT_EQ(set.GetPointCount(), 7);
    // The last of the seven new y values, 100 + 6.
    EXPECT_EQ(set.GetY(6), 106);
}

TEST_F(PointDataSetsTest, AnXYPairOfUnequalLengthsShowsTheShorter)
{
    SLine x, y;
    CXYDataSet set(L"Y1", &x.in, &y.in, false);
    x.Write({ 1, 2, 3, 4, 5 });
    set.AppendData(x.in);
    y.Write({ 7, 8, 9 });
    // The first pair goes through with unequal lengths because each input has delivered once and
    // no curve was shown yet. A change of length after a shown pair, as in the test above, waits
    // for the partner instead.
    EXPECT_TRUE(set.AppendData(y.in));
    EXPECT_EQ(set.GetPointCount(), 3);
    EXPECT_EQ(set.GetLastIndex(), 2);
    EXPECT_EQ(XValues(set), (std::vector<double> { 1, 2, 3 }));
    // The x vector did hold a fourth value, 4, but index 3 lies past the three points of the pair
    // and reads as 0.
    EXPECT_EQ(set.GetX(3, 0, 1), 0) << "beyond the pair";
}

// In the sorted cases 2.5 lies midway between indexes 1 and 2: the plain search takes the lower
// one, the other two take the neighbour on their side. Values outside the data clamp to the first
// or last index, so 0.5 has 0 "below" it and 3.5 has 2 "above" it.
TEST_F(PointDataSetsTest, XYIndexSearchesFollowTheSortedX)
{
    struct Case {
        std::vector<double> xs;
        bool sorted;
        double x;
        int index, above, below;
    } cases[] = {
        { { 1, 2, 3 }, true, 2.5, 1, 2, 1 },
        { { 1, 2, 3 }, true, 0.5, 0, 0, 0 },
        { { 1, 2, 3 }, true, 3.5, 2, 2, 2 },
        { { 1, 2, 3 }, true, 2, 1, 1, 1 },
        { { 1, 3, 2 }, false, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // No inputs are needed, since the vectors are set directly. The y values play no part in
        // the searches, so the x array serves for both.
        CXYDataSet set(L"Y1", nullptr, nullptr, false);
        set.SetX(c.xs.data(), static_cast<int>(c.xs.size()));
        set.SetY(c.xs.data(), static_cast<int>(c.xs.size()));
        EXPECT_EQ(set.IsSorted(), c.sorted) << c.x;
        EXPECT_EQ(set.FindIndex(c.x, 0), c.index) << c.x;
        EXPECT_EQ(set.FindIndexAbove(c.x), c.above) << c.x;
        EXPECT_EQ(set.FindIndexBelow(c.x), c.below) << c.x;
    }
}

// A text on the x input does not count as a delivery: when y then brings a vector, the pair is
// still incomplete and nothing is drawn.
TEST_F(PointDataSetsTest, AnXYValueWithoutAVectorIsIgnored)
{
    SLine x, y;
    CXYDataSet set(L"Y1", &x.in, &y.in, false);
    x.WriteText(L"one");
    EXPECT_FALSE(set.AppendData(x.in));
    y.Write({ 1, 2 });
    EXPECT_FALSE(set.AppendData(y.in)) << "x has not arrived";
}

// ---- scatter -------------------------------------------------------------------------------

std::vector<double> CloudX(const CScatterDataSet& set)
{
    return std::vector<double>(set.GetXValues(), set.GetXValues() + set.GetPointCount());
}

std::vector<double> CloudY(const CScatterDataSet& set)
{
    return std::vector<double>(set.GetYValues(), set.GetYValues() + set.GetPointCount());
}

TEST_F(PointDataSetsTest, ScatterCloudsSwapInWhenComplete)
{
    struct Arrival {
        bool x;
        std::vector<double> values;
        // The result expected from AppendData for this arrival: true only when it completes a
        // cloud.
        bool swapped;
    };
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        std::vector<double> xs, ys;
    } cases[] = {
        { "x y x y",
            { { true, { 1, 2 }, false }, { false, { 3, 4 }, true }, { true, { 5, 6 }, false },
                { false, { 7, 8 }, true } },
            { 5, 6 }, { 7, 8 } },
        // The second x overwrites the first; the first y is late for its cloud and dropped.
        { "x x y y",
            { { true, { 1, 2 }, false }, { true, { 5, 6 }, false }, { false, { 3, 4 }, false },
                { false, { 7, 8 }, true } },
            { 5, 6 }, { 7, 8 } },
    };
    for (const Case& c : cases) {
        // Fresh lines and a fresh set for each case, so that a half-filled cloud cannot carry over
        // into the next one.
        SLine x, y;
        CScatterDataSet set(L"Y1", &x.in, &y.in, CScatterDataSet::kDefaultSize, false);
        EXPECT_EQ(set.GetPointCount(), 0) << c.name << ": no cloud yet";
        for (const Arrival& a : c.arrivals) {
            SLine& line = a.x ? x : y;
            line.Write(a.values);
            EXPECT_EQ(set.AppendData(line.in), a.swapped) << c.name;
        }
        EXPECT_EQ(CloudX(set), c.xs) << c.name;
        EXPECT_EQ(CloudY(set), c.ys) << c.name;
    }
}

TEST_F(PointDataSetsTest, EachSwappedCloudShowsItsOwnLength)
{
    SLine x, y;
    CScatterDataSet set(L"Y1", &x.in, &y.in, CScatterDataSet::kDefaultSize, false);
    x.Write(Ramp(150));
    set.AppendData(x.in);
    y.Write(Ramp(150, 1000));
    EXPECT_TRUE(set.AppendData(y.in));
    EXPECT_EQ(set.GetPointCount(), 150);
    EXPECT_EQ(set.GetYValues()[149], 1149);
    x.Write(Ramp(10, 50));
    set.AppendData(x.in);
    y.Write(Ramp(10, 60));
    EXPECT_TRUE(set.AppendData(y.in));
    EXPECT_EQ(set.GetPointCount(), 10) << "no stale points of the longer cloud";
    EXPECT_EQ(CloudX(set), Ramp(10, 50));
    EXPECT_EQ(CloudY(set), Ramp(10, 60));
}

// The y vector of 150 is already waiting when 200 x values arrive, so making room for them must
// not lose it. The cloud then shows the shorter length: y 1000 … 1149 against x 0 … 149, the last
// 50 x values left out.
TEST_F(PointDataSetsTest, GrowingThePendingCloudKeepsTheVectorThatArrivedFirst)
{
    SLine x, y;
    CScatterDataSet set(L"Y1", &x.in, &y.in, CScatterDataSet::kDefaultSize, false);
    y.Write(Ramp(150, 1000));
    EXPECT_FALSE(set.AppendData(y.in));
    x.Write(Ramp(200));
    EXPECT_TRUE(set.AppendData(x.in));
    EXPECT_EQ(set.GetPointCount(), 150);
    EXPECT_EQ(CloudY(set), Ramp(150, 1000));
    EXPECT_EQ(CloudX(set), Ramp(150));
}

// ---- parameter track -----------------------------------------------------------------------

TEST_F(PointDataSetsTest, TheParameterRingKeepsTheNewestValuesOldestFirst)
{
    CParamDataSet set(L"Y1", nullptr, 4, false);
    set.SetRealTime(true);
    // Four slots over 0 … 3 put slot position i at x = i, which keeps the expected positions below
    // whole numbers.
    set.SetRange(kAxisX, 0, 3);
    for (int v = 1; v <= 6; ++v)
        EXPECT_TRUE(set.AppendValue(v));
    // The count goes on past the capacity. The values 5 and 6 overwrote slots 0 and 1, leaving 5,
    // 6, 3, 4 in the slots; the write index 6 mod 4 = 2 is therefore also the slot of the oldest
    // value, 3.
    EXPECT_EQ(set.GetCount(), 6);
    EXPECT_EQ(set.GetWriteIndex(), 2);
    EXPECT_EQ(set.GetLastIndex(), 3);
    // Point i is the i-th oldest value at the x of slot position i, where the function draws
    // it; the index search finds it again from that x.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(set.GetY(i), 3 + i) << i;
        EXPECT_EQ(set.GetX(i, 0, 3), i) << i;
        EXPECT_EQ(set.FindIndex(set.GetX(i, 0, 3), 0), i) << i;
    }
    // The search rounds to the nearest slot position and does not clamp on the left: -0.6 gives
    // -1, so a caller has to expect a negative index.
    EXPECT_EQ(set.FindIndex(-0.6, 0), -1);
    EXPECT_EQ(set.FindIndex(1.4, 0), 1);
    EXPECT_EQ(set.FindIndex(1.6, 0), 2);
}

TEST_F(PointDataSetsTest, BeforeTheRingWrapsThePointsAreTheValuesReceived)
{
    CParamDataSet set(L"Y1", nullptr, 4, false);
    set.SetRealTime(true);
    set.AppendValue(7);
    set.AppendValue(8);
    EXPECT_EQ(set.GetLastIndex(), 1);
    EXPECT_EQ(set.GetY(0), 7);
    EXPECT_EQ(set.GetY(1), 8);
}

// A vector is cut at the capacity, unlike single values, which go on overwriting the oldest: of
// six values 1 … 4 are stored, 5 and 6 are dropped, and the count rises by four only. The write
// index is then back at 0.
TEST_F(PointDataSetsTest, AParameterVectorLongerThanTheRingStoresItsFirstValues)
{
    SLine line;
    CParamDataSet set(L"Y1", &line.in, 4, false);
    set.SetRealTime(true);
    line.Write({ 1, 2, 3, 4, 5, 6 });
    EXPECT_TRUE(set.AppendData(line.in));
    EXPECT_EQ(set.GetCount(), 4);
    EXPECT_EQ(set.GetWriteIndex(), 0);
    EXPECT_EQ(
        std::vector<double>(set.GetValues(), set.GetValues() + 4), (std::vector<double> { 1, 2, 3, 4 }));
    line.WriteNumber(9);
    EXPECT_TRUE(set.AppendData(line.in));
    // The 9 went into slot 0 over the 1, so read oldest first the ring is 2, 3, 4, 9.
    EXPECT_EQ(set.GetY(3), 9);
}

TEST_F(PointDataSetsTest, AParameterInputOfAnotherKindIsDroppedWithTheMessage)
{
    SLine line;
    CParamDataSet set(L"Y1", &line.in, 4, false);
    line.WriteText(L"loud");
    EXPECT_FALSE(set.AppendData(line.in));
    EXPECT_EQ(set.GetCount(), 0);
    // Exactly one message for the rejected value, kept by the headless prompt that the fixture
    // installed.
    EXPECT_EQ(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text, L"Parameter dataset input type unsupported");
    line.WriteNumber(2);
    EXPECT_TRUE(set.AppendData(line.in)) << "the next value goes on";
}

TEST_F(PointDataSetsTest, ARingOfNoCapacityTakesNoValues)
{
    CParamDataSet set(L"Y1", nullptr, 4, false);
    EXPECT_TRUE(set.SetCapacity(0));
    EXPECT_FALSE(set.AppendValue(1));
    const double values[3] = { 1, 2, 3 };
    EXPECT_FALSE(set.AppendValues(values, 3));
    EXPECT_EQ(set.GetLastIndex(), -1);
    // With no slots the search still answers 0, although the last index is -1; the result is not
    // proof that a point exists.
    EXPECT_EQ(set.FindIndex(0.5, 0), 0);
}

// When both x limits are equal there is no width to divide by. Every expected position collapses
// to the limit itself, and the search gives index 0 both for an x on the limit (5) and for one off
// it (7).
TEST_F(PointDataSetsTest, XLimitsOfNoWidthDivideByNothing)
{
    CParamDataSet set(L"Y1", nullptr, 4, false);
    set.SetRealTime(true);
    set.SetRange(kAxisX, 5, 5);
    for (int v = 1; v <= 4; ++v)
        set.AppendValue(v);
    EXPECT_EQ(set.GetX(2, 5, 5), 5);
    EXPECT_EQ(set.FindIndex(5, 0), 0);
    EXPECT_EQ(set.FindIndex(7, 0), 0);
}

// The size sent with the transfer replaces the capacity given to the constructor.
TEST_F(PointDataSetsTest, TheTransferSetsTheCapacityOfTheRecord)
{
    CParamDataSet set(L"Y1", nullptr, CParamDataSet::kDefaultCapacity, true);
    SSPParamFunctionParams params(L"Y1", 1);
    params.dataSetSize = 8;
    set.BeginTransfer(params);
    EXPECT_EQ(set.GetCapacity(), 8);
}

// Without a swap file (the temporary "folder" is a plain file) the ring keeps what the transfer
// left, the newest 4 of the values 0 … 5, for the whole range; a view of part of the range shows
// none of them.
TEST_F(PointDataSetsTest, WithoutASwapFileAViewOfPartOfTheRangeShowsNoValue)
{
    folder.Write("plain", "not a folder");
    // Has to be in force before the set below is constructed. A path inside a plain file cannot be
    // created, which is what keeps the swap file from coming into being.
    const test::ScopedEnv plain("TMPDIR", folder.Name("plain").c_str());
    CParamDataSet set(L"Y1", nullptr, 4, true);
    // Confirms the precondition that there is no swap file; with one, the checks below would test
    // the reload instead.
    ASSERT_EQ(set.GetComponentCount(), 0);
    set.SetView(kAxisX, 0, 100, 0, 100);
    set.SetReadMode(false);
    for (int v = 0; v < 6; ++v)
        set.AppendValue(v);
    set.SetReadMode(true);
    std::vector<double> points;
    for (int i = 0; i <= set.GetLastIndex(); ++i)
        points.push_back(set.GetY(i));
    EXPECT_EQ(points, Ramp(4, 2));
    set.SetViewOnly(kAxisX, 20, 30);
    EXPECT_EQ(set.GetLastIndex(), -1);
}

// 100 values 0 … 99 over the x range 0 … 100: the ring is reloaded with the records of the view.
class ParamReloadTest : public PointDataSetsTest {
protected:
    // Plays a whole transfer: the view first, then read mode off while the values are recorded,
    // then on again, which loads the ring for the view. The tests start from that loaded state.
    ParamReloadTest()
    {
        set.SetView(kAxisX, 0, 100, 0, 100);
        set.SetReadMode(false);
        for (int v = 0; v < 100; ++v)
            set.AppendValue(v);
        set.SetReadMode(true);
    }
    // The values as they would be drawn, oldest first; empty when the last index is -1.
    std::vector<double> Points() const
    {
        std::vector<double> points;
        for (int i = 0; i <= set.GetLastIndex(); ++i)
            points.push_back(set.GetY(i));
        return points;
    }
    // Constructed after the base fixture, so TMPDIR already names the scratch folder. The capacity
    // of 4 is far below the 100 values, so the full history can only come back through a reload.
    CParamDataSet set { L"Y1", nullptr, 4, true };
};

TEST_F(ParamReloadTest, TheEndOfTheTransferShowsTheWholeHistory)
{
    EXPECT_EQ(set.GetCapacity(), 100);
    EXPECT_EQ(Points(), Ramp(100));
}

// With 100 records over 0 … 100, record k sits at x = k and the end of the view is exclusive: 20 …
// 30 gives the ten records 20 … 29. At least two are loaded, and near the end the start moves back
// to make room, so 99.5 … 100 begins at 98.
TEST_F(ParamReloadTest, AViewShowsExactlyItsRecords)
{
    struct Case {
        double from, to;
        std::vector<double> points;
    } cases[] = {
        { 20, 30, Ramp(10, 20) },
        // One record: raised to two.
        { 50, 50.5, { 50, 51 } },
        // At the end of the history the two values are the last two.
        { 99.5, 100, { 98, 99 } },
        { 0, 100, Ramp(100) },
    };
    // The cases share one set on purpose. After the ring has shrunk to two values, the last case
    // must still bring back all 100, so a reload may not depend on what the ring holds.
    for (const Case& c : cases) {
        set.SetViewOnly(kAxisX, c.from, c.to);
        EXPECT_EQ(Points(), c.points) << c.from << " … " << c.to;
    }
}

// A range without width gives no fraction from which to work out records, so the whole history is
// loaded.
TEST_F(ParamReloadTest, ARangeOfNoWidthReloadsTheWholeHistory)
{
    set.SetView(kAxisX, 5, 5, 5, 5);
    EXPECT_EQ(Points(), Ramp(100));
}

TEST_F(ParamReloadTest, ARealTimeTrackIsNotReloaded)
{
    // Built with the same arguments as the recorded set; the real-time switch alone makes the
    // difference. Neither the end of writing nor the narrower view changes the ring, which keeps
    // its capacity of 4 and the values 3 … 6.
    CParamDataSet live(L"Y1", nullptr, 4, true);
    live.SetRealTime(true);
    live.SetView(kAxisX, 0, 10, 0, 10);
    for (int v = 1; v <= 6; ++v)
        live.AppendValue(v);
    live.SetReadMode(true);
    live.SetViewOnly(kAxisX, 2, 3);
    EXPECT_EQ(live.GetCapacity(), 4);
    EXPECT_EQ(live.GetY(0), 3);
}

} // namespace
} // namespace qor
