/*
 * Checks how a graph builds functions and their data sets, feeds them from inputs, and spreads
 * them over panes, cursor pairs and palettes. The fixture installs a factory whose products draw
 * nothing and only note what the graph calls on them, so each test can cast what the graph returns
 * and read those notes. Settings are edited on the record set from BeginSettings and take effect
 * at EndSettings(true), which is when functions are attached, cursors bound and palettes filled.
 * Records sit in functionParams in the order the functions were created, and their pane field
 * counts from 1, while plot areas count from 0.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {
namespace {

// A data set that counts the input values appended to it.
class CountingDataSet : public CDataSet {
public:
    using CDataSet::CDataSet;
    bool IsIndexed() const override { return true; }
    bool AppendData(CSPIn& input) override
    {
        // The order of calls is kept as well as their number; the pointers are only compared and
        // stay owned by the graph.
        appendsFrom.push_back(&input);
        return false;
    }
    // Only the type id is kept, so nothing here points into a settings record that a later commit
    // replaces.
    void ApplyParams(const SSPFunctionParams& params) override { applied.push_back(params.GetTypeId()); }
    std::vector<CSPIn*> appendsFrom;
    std::vector<int> applied;
};

class RecordingFunction : public CFunction {
public:
    using CFunction::CFunction;
    int OnDraw(CGdiDC&, const RECT&, int) override { return 0; }
    void ApplyParams(const SSPFunctionParams& params) override { applied.push_back(params.GetTypeId()); }
    // The function keeps ownership. The result is null for every type but the spectrogram, since
    // the factory fills palette for that one alone.
    CSpecPalette* GetPalette() const override { return palette.get(); }
    // Keeps the address without taking ownership, so a test can check that the graph handed over
    // the function's own palette.
    void TakePalette(CSpecPalette& taken) override { paletteTaken = &taken; }
    std::vector<int> applied;
    std::unique_ptr<CSpecPalette> palette;
    CSpecPalette* paletteTaken = nullptr;
};

// A cursor pair that records what it is bound to.
class BindingPair : public CCursorPair {
public:
    BindingPair()
        : CCursorPair(true)
    {
    }
    int OnDraw(CGdiDC&, const RECT&, int) override { return 0; }
    void SetCursorsEnabled(bool, bool) override { }
    bool IsCursorEnabled(int) const override { return false; }
    void Reset() override { }
    // bound holds the latest data set, and null after Unbind or before the first Bind, so null
    // reads as "no cursor data in this pane".
    void Bind(CDataSet& dataSet) override { bound = &dataSet; }
    void Unbind() override { bound = nullptr; }
    CCursor* GetCursor(int) const override { return nullptr; }
    bool PlaceCursor(int, CGdiDC&, int, int, int) override { return false; }
    bool SetCursorPosition(int, CGdiDC&, double, double) override { return false; }
    bool MoveActiveCursor(CGdiDC&, int, int, bool) override { return false; }
    bool StepActiveCursor(CGdiDC&, int, int) override { return false; }
    CDataSet* bound = nullptr;
};

// Makes the recording doubles for the graph and hands over their ownership. Data sets of every
// type come out as CountingDataSet, which is what makes the unchecked casts in the tests valid.
// There is no play cursor.
class DataFactory : public CGraphClassFactory {
public:
    std::unique_ptr<CCursorPair> CreateCursorPair() override { return std::make_unique<BindingPair>(); }
    std::unique_ptr<CCursor> CreatePlayCursor() override { return nullptr; }
    std::unique_ptr<CDataSet> CreateDataSet(
        int, const std::wstring& name, CSPIn*, CSPIn*, bool zoomable) override
    {
        return std::make_unique<CountingDataSet>(name, zoomable);
    }
    std::unique_ptr<CFunction> CreateFunction(
        int type, const std::wstring& name, CDataSet&, const SSPGraphSettings&, bool zoomable) override
    {
        auto function = std::make_unique<RecordingFunction>(name, zoomable);
        // None of the colours expected later are given here, so finding them in the palette proves
        // that the commit put them there.
        if (type == kFunctionSpectrogram)
            function->palette = std::make_unique<CSpecPalette>(nullptr, nullptr, 0, 0, 1, 0);
        return function;
    }
};

class GraphFunctionsTest : public ::testing::Test {
protected:
    // Runs before the test body, so each graph made there finds the factory. Those graphs are
    // locals of the body and are gone before the destructor puts the previous factory back.
    GraphFunctionsTest() { previous = CGraphClassFactory::Install(&factory); }
    ~GraphFunctionsTest() override { CGraphClassFactory::Install(previous); }
    DataFactory factory;
    CGraphClassFactory* previous = nullptr;
};

void Write(CSPOut& out)
{
    CSPData* value = out.Lock();
    value->SetVectorFilled(3, 1.0);
    out.Unlock(true);
}

TEST_F(GraphFunctionsTest, ScatterDataSetsGetDataFromBothInputs)
{
    // The outputs are declared outside the inner block so that they outlive the graph whose inputs
    // are connected to them.
    CSPOut x, y;
    {
        CSPGraph graph;
        graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
        graph.AddInput(L"x");
        graph.AddInput(L"y");
        ASSERT_TRUE(graph.GetInput(1)->Connect(&x));
        ASSERT_TRUE(graph.GetInput(2)->Connect(&y));
        graph.CreateScatterFunction(L"cloud", graph.GetInput(1), graph.GetInput(2));
        Write(x);
        Write(y);
        // The appends happen when the graph's queued events are delivered, so without this call
        // the data set would still have none.
        QCoreApplication::sendPostedEvents(&graph);
        // The function was created as "cloud"; finding it as "CLOUD" shows that names ignore case.
        auto* set = static_cast<CountingDataSet*>(graph.FindDataSet(L"CLOUD"));
        ASSERT_NE(set, nullptr);
        // Exactly one append from each input, x first; a repeated append for either one would fail
        // too.
        EXPECT_EQ(set->appendsFrom, (std::vector<CSPIn*> { graph.GetInput(1), graph.GetInput(2) }));
    }
}

TEST_F(GraphFunctionsTest, NoClassesNoFunction)
{
    // Takes away the fixture's factory for this test only; the fixture's destructor still restores
    // the one from before. Without a factory the graph must leave neither a function nor a
    // settings record behind.
    CGraphClassFactory::Install(nullptr);
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    graph.CreateXYFunction(L"f", nullptr, nullptr);
    EXPECT_EQ(graph.GetFunctionCount(), 0);
    EXPECT_TRUE(graph.GetSettings()->functionParams.empty());
}

TEST_F(GraphFunctionsTest, RemovingANameTakesTheFirstFunctionAndEveryRecord)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    graph.CreateParamFunction(L"f", nullptr); // no input: mapped under the null key
    EXPECT_EQ(graph.GetMappedDataSets(nullptr).size(), 1u);
    // The edit is opened between the two creations, so that adding and removing must reach both
    // the current settings and this open copy.
    SSPGraphSettings* edit = graph.BeginSettings();
    graph.CreateXYFunction(L"F", nullptr, nullptr);
    EXPECT_EQ(edit->functionParams.size(), 2u); // the open edit has it too
    EXPECT_EQ(graph.GetFunctionCount(), 2);
    // Both data sets lie under the null key in order of creation, so the last one belongs to "F".
    CDataSet* second = graph.GetMappedDataSets(nullptr).back();
    graph.RemoveFunction(L"f");
    EXPECT_EQ(graph.GetFunctionCount(), 1);
    // The second data set has moved up to index 0, which shows that the first function was the one
    // removed. "F" keeps its function, although the records of both names are gone.
    EXPECT_EQ(graph.FindDataSetIndex(second), 0);
    EXPECT_TRUE(graph.GetSettings()->functionParams.empty());
    EXPECT_TRUE(edit->functionParams.empty());
    // An unknown name must simply be passed over; the test only needs the call to return.
    graph.RemoveFunction(L"nothing");
}

TEST_F(GraphFunctionsTest, ApplyAttachesFunctionsToTheirPaneNumber)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->paneMask = 0b11;
    graph.EndSettings(true);
    graph.CreateXYFunction(L"shown", nullptr, nullptr);
    graph.CreateXYFunction(L"hidden", nullptr, nullptr);
    // A fresh edit is needed because the two functions were created after the last commit.
    edit = graph.BeginSettings();
    edit->functionParams[0]->pane = 2;
    // Pane 0 means no pane: the function exists but is invisible and lies in none of the plot
    // areas.
    edit->functionParams[1]->pane = 0;
    graph.EndSettings(true);
    CFunction* shown = graph.FindFunction(L"shown");
    CFunction* hidden = graph.FindFunction(L"hidden");
    EXPECT_TRUE(graph.GetPlotArea(1)->HasObject(shown));
    EXPECT_FALSE(graph.GetPlotArea(0)->HasObject(shown));
    EXPECT_EQ(shown->IsVisible(), 1);
    EXPECT_EQ(hidden->IsVisible(), 0);
    for (int i = 0; i < kMaxPanes; ++i)
        EXPECT_FALSE(graph.GetPlotArea(i)->HasObject(hidden));
    EXPECT_FALSE(static_cast<RecordingFunction*>(shown)->applied.empty());
}

TEST_F(GraphFunctionsTest, CursorsBindInThePaneNumberOfTheRecord)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    graph.CreateXYFunction(L"a", nullptr, nullptr);
    graph.CreateXYFunction(L"b", nullptr, nullptr);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->paneMask = 0b111;
    edit->functionParams[1]->pane = 3;
    // cursorFunction is an index into functionParams, so 1 picks "b". Its pane number 3 is plot
    // area 2, the only one whose cursor pair may be bound.
    edit->cursorFunction = 1;
    graph.EndSettings(true);
    const auto bound
        = [&graph](int i) { return static_cast<BindingPair*>(graph.GetPlotArea(i)->GetCursorPair())->bound; };
    EXPECT_EQ(bound(2), graph.FindDataSet(L"b"));
    EXPECT_EQ(bound(0), nullptr);
    EXPECT_EQ(bound(1), nullptr);
    edit = graph.BeginSettings();
    // An index of -1 selects no function, and the commit must unbind the pair that was bound
    // before.
    edit->cursorFunction = -1;
    graph.EndSettings(true);
    EXPECT_EQ(bound(2), nullptr);
}

// The pane field of a record is the 1-based pane number: functions of pane 2 lie in plot area
// index 1, and next/previous cycle through them only.
TEST_F(GraphFunctionsTest, NextAndPreviousFunctionCycleThroughThePanesDataSets)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    for (const wchar_t* name : { L"a", L"b", L"c", L"d" })
        graph.CreateXYFunction(name, nullptr, nullptr);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->paneMask = 0b11;
    // Pane 2 gets a, c and d, and pane 1 gets b. From a, stepping forward gives c, d and then a
    // again by wrapping; stepping back from there gives d, then c. b is skipped throughout.
    const int panes[] = { 2, 1, 2, 2 };
    for (int k = 0; k < 4; ++k)
        edit->functionParams[static_cast<std::size_t>(k)]->pane = panes[k];
    edit->cursorFunction = 0;
    graph.EndSettings(true);
    CGOCursorWnd* plot = graph.GetPlotArea(1);
    const auto bound = [plot] { return static_cast<BindingPair*>(plot->GetCursorPair())->bound; };
    ASSERT_EQ(bound(), graph.FindDataSet(L"a"));
    const struct {
        int step;
        const wchar_t* expected;
    } steps[] = { { 1, L"c" }, { 1, L"d" }, { 1, L"a" }, { -1, L"d" }, { -1, L"c" } };
    for (const auto& s : steps) {
        if (s.step > 0)
            graph.NextFunction(plot);
        else
            graph.PreviousFunction(plot);
        EXPECT_EQ(bound(), graph.FindDataSet(s.expected));
        // The graph's own record of the bound data set has to agree with what the cursor pair was
        // given.
        EXPECT_EQ(graph.GetBoundDataSet(1), graph.FindDataSet(s.expected));
    }
    // Pane 1 holds one data set: the wrap returns the same one.
    graph.NextFunction(graph.GetPlotArea(0));
    EXPECT_EQ(graph.GetBoundDataSet(0), graph.FindDataSet(L"b"));
    graph.PreviousFunction(graph.GetPlotArea(0));
    EXPECT_EQ(graph.GetBoundDataSet(0), graph.FindDataSet(L"b"));
}

TEST_F(GraphFunctionsTest, SpectrogramsTakePaletteRangeAndDataSetValueAndMarkTheirPane)
{
    CSPGraph graph;
    graph.Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    graph.CreateSpectrogram(L"spec", nullptr, nullptr);
    graph.CreateWaveFunction(L"wave", nullptr);
    graph.CreateWaterfall(L"fall", nullptr, nullptr);
    SSPGraphSettings* edit = graph.BeginSettings();
    edit->paneMask = 0b111;
    edit->axes[2].rangeMin = -100;
    edit->axes[2].rangeMax = 0;
    // The view lies strictly inside the range of -100 to 0, so the palette limits checked below
    // show which of the two is used.
    edit->axes[2].viewMin = -80;
    edit->axes[2].viewMax = -20;
    auto& spec = static_cast<SSPSpectrogramParams&>(*edit->functionParams[0]);
    spec.pane = 2;
    spec.colorCount = 2;
    spec.screenPalette[0] = 0x000010;
    spec.screenPalette[1] = 0x000020;
    spec.screenPalette[2] = 0x000030; // beyond the colour count
    spec.printPalette[1] = 0x200000;
    // The record holds a share of its source item; the data set takes one of its own.
    auto* item = new CShellItem(nullptr);
    spec.sourceItem = CItemRef(item);
    // Asks the commit to pass the record's source item on to the data set; the flag is cleared
    // once that is done.
    spec.dataSetFlag = true;
    // The wave record raises the same flag but has no source item, so its data set gets
    // ApplyParams once and its source stays null.
    edit->functionParams[1]->dataSetFlag = true;
    edit->functionParams[1]->pane = 1;
    edit->functionParams[2]->pane = 3;
    graph.EndSettings(true);

    auto* function = static_cast<RecordingFunction*>(graph.FindFunction(L"spec"));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->paletteTaken, function->palette.get());
    // A colour count of 2 cuts the list after the second entry, so 0x000030 is left out.
    EXPECT_EQ(function->palette->GetScreenColors(), (std::vector<COLORREF> { 0x000010, 0x000020 }));
    EXPECT_EQ(function->palette->GetPrintColors()[1], 0x200000u);
    // The limits follow the z view of -80 to -20.
    EXPECT_DOUBLE_EQ(function->palette->GetMin(), -80);
    EXPECT_DOUBLE_EQ(function->palette->GetMax(), -20);
    CDataSet* specSet = graph.FindDataSet(L"spec");
    EXPECT_EQ(specSet->GetSourceItem(), item);
    EXPECT_TRUE(specSet->TakeSourceChanged(true));
    EXPECT_FALSE(graph.GetSettings()->functionParams[0]->dataSetFlag) << "handed on once";
    EXPECT_EQ(static_cast<CountingDataSet*>(graph.FindDataSet(L"wave"))->applied,
        std::vector<int> { kFunctionWave });
    EXPECT_EQ(graph.FindDataSet(L"wave")->GetSourceItem(), nullptr);

    struct PaneFlags {
        // Listed by plot area: the wave in pane 1 marks nothing, the spectrogram in pane 2 marks
        // index 1 and the waterfall in pane 3 marks index 2.
        bool spectrogram, waterfall;
    } expected[] = { { false, false }, { true, false }, { false, true } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(graph.GetPlotArea(i)->IsSpectrogramPane(), expected[i].spectrogram) << i;
        EXPECT_EQ(graph.GetPlotArea(i)->IsWaterfallPane(), expected[i].waterfall) << i;
    }
    edit = graph.BeginSettings();
    edit->functionParams[0]->pane = 0;
    graph.EndSettings(true);
    EXPECT_FALSE(graph.GetPlotArea(1)->IsSpectrogramPane()) << "cleared when no spectrogram is left";
    // Shares: the item's own, the current record's and the data set's (the edited copies are
    // gone with their commits).
    EXPECT_EQ(item->GetShareCount(), 3);
    graph.RemoveFunction(L"spec");
    EXPECT_EQ(item->GetShareCount(), 1) << "the records and the data set let go";
    // Gives up the share the item was created with, the last one left. Until then the test can
    // still read the count.
    item->ReleaseShare();
}

} // namespace
} // namespace qor
