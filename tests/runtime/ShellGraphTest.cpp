// The graph proxy: what it puts into the request slots, what it answers, what a detached proxy
// answers, and the scale tables it reads into a graph's settings.
#include "runtime/display/ShellGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/drawing/PrintSetup.h"
#include "runtime/display/PrintDialogService.h"
#include "runtime/display/settings/GraphSettings.h"
#include "runtime/display/settings/MetaSegmentInfo.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/TableEntry.h"
#include "tests/runtime/DisplayDouble.h"

namespace qor::test {
namespace {

std::vector<tARGV_EX> Words(std::initializer_list<const wchar_t*> texts)
{
    std::vector<tARGV_EX> words;
    for (const wchar_t* text : texts)
        words.emplace_back().text = text;
    return words;
}

// Options as the command line parser gives them: the letter, no value.
std::vector<tARGV_EX> Options(std::initializer_list<wchar_t> letters)
{
    std::vector<tARGV_EX> options;
    for (wchar_t letter : letters)
        options.emplace_back().marker = letter;
    return options;
}

TEST(ShellGraphTest, AFunctionIsFedByItsYInputAndSomeTypesByXToo)
{
    CGraphDouble graph;
    {
        CShellGraph proxy(&graph);
        for (int type = 0; type <= 5; ++type)
            proxy.AddFunction(2, type);
    }
    const std::vector<SRequestRecord> records = graph.Records();
    ASSERT_EQ(records.size(), 6u);
    // x/y curves, spectrograms, scatter clouds and waterfalls read X (number 1) and Y2
    // (number 4); parameter tracks and waveforms Y2 alone.
    const std::int64_t expected[6][3]
        = { { 0, 1, 4 }, { 1, 4, 0 }, { 2, 1, 4 }, { 3, 4, 0 }, { 4, 1, 4 }, { 5, 1, 4 } };
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(records[i].message, UWM_GRAPH_ADD_FUNCTION);
        for (int n = 2; n <= 4; ++n)
            EXPECT_EQ(records[i].Arg(n), expected[i][n - 2]) << "type " << i << " argument " << n;
    }
}

TEST(ShellGraphTest, InputsAreAddedAfterThoseThereAre)
{
    CGraphDouble graph;
    CShellGraph proxy(&graph);
    // The double counts one input ("X") for every count request: no Y input.
    EXPECT_EQ(proxy.GetYInputCount(), 0);
    EXPECT_EQ(proxy.AddInputs(0), 0);
    EXPECT_EQ(proxy.AddInputs(2), 1);
    EXPECT_EQ(proxy.AddInput(0), 1);
    // A number below the Y inputs there are is not added: nothing is sent for it.
    const std::size_t sent = graph.Records().size();
    EXPECT_EQ(proxy.GetYInput(-1), nullptr);
    EXPECT_EQ(graph.Records().size(), sent);
    const std::vector<SRequestRecord> records = graph.Records();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[1].names, (std::vector<std::wstring> { L"X", L"Y0", L"Y1" }));
    EXPECT_EQ(records[1].Arg(1), 3);
}

TEST(ShellGraphTest, TheSettingsEditIsFetchedOnceAndEndedWithTheCommitFlag)
{
    CGraphDouble graph;
    {
        CShellGraph proxy(&graph);
        EXPECT_EQ(proxy.BeginSettingsEdit(), &graph.settings);
        EXPECT_EQ(proxy.BeginSettingsEdit(), &graph.settings);
        const std::vector<tARGV_EX> words = Words({ L"Top", L"Bottom", L"ignored" });
        EXPECT_EQ(proxy.SetTitle(words, false), 1);
        proxy.SetCommitFlag();
    }
    EXPECT_EQ(graph.settings.titleText, L"Top\nBottom");
    const std::vector<SRequestRecord> records = graph.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, UWM_GRAPH_BEGIN_SETTINGS);
    EXPECT_EQ(records[1].message, UWM_GRAPH_END_SETTINGS);
    EXPECT_EQ(records[1].Arg(1), 1);
}

TEST(ShellGraphTest, ADetachedProxySendsNothing)
{
    CShellGraph proxy(nullptr);
    SSPSelectionSettings selection;
    SMetaSegmentInfo info;
    int index = 7;
    bool previous = true;
    EXPECT_EQ(proxy.GetSelection(selection), 0);
    EXPECT_EQ(proxy.AddInput(0), 0);
    EXPECT_EQ(proxy.GetYInputCount(), 0);
    EXPECT_EQ(proxy.GetXInput(), nullptr);
    EXPECT_EQ(proxy.GetOutputByName(L"Cursors"), nullptr);
    EXPECT_EQ(proxy.BeginSettingsEdit(), nullptr);
    EXPECT_EQ(proxy.GetFunctionParams(0), nullptr);
    EXPECT_EQ(proxy.GetMetaSegment(&info, index), 0);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(proxy.SetCursorPosition(1, 0, 0, 1), 0);
    EXPECT_EQ(proxy.GetActivePane(nullptr), -1);
    EXPECT_FALSE(proxy.SetNoCopyPrintItem(true, previous));
    EXPECT_EQ(proxy.EndSettingsEdit(true), 0);
}

TEST(ShellGraphTest, TheCopyPrintSwitchIsSetByARequest)
{
    CGraphDouble graph;
    bool previous = true;
    {
        CShellGraph proxy(&graph);
        // The double answers 1: the item was shown before.
        EXPECT_TRUE(proxy.SetNoCopyPrintItem(true, previous));
    }
    EXPECT_FALSE(previous);
    const std::vector<SRequestRecord> r = graph.Records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].message, UWM_GRAPH_SET_NO_COPY_PRINT);
    EXPECT_EQ(r[0].Arg(1), 1);
}

TEST(ShellGraphTest, SegmentsMarkersAndCursorsTravelInTheirSlots)
{
    CGraphDouble graph;
    {
        CShellGraph proxy(&graph);
        EXPECT_EQ(proxy.SetCursorPosition(2, 1.25, -0.5, 1), 1);
        EXPECT_EQ(proxy.SetPlayCursor(3.5, 0.25), 1);
        EXPECT_EQ(proxy.SetMetaSegment(nullptr, 0), 1);
        int count = 0;
        EXPECT_EQ(proxy.GetMetaSegment(nullptr, count), 1);
    }
    const std::vector<SRequestRecord> r = graph.Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].message, UWM_GRAPH_SET_CURSOR_POSITION);
    EXPECT_EQ(r[0].Arg(1), 2);
    EXPECT_EQ(r[0].doubles[1], 1.25);
    EXPECT_EQ(r[0].doubles[2], -0.5);
    EXPECT_EQ(r[0].Arg(4), 1);
    EXPECT_EQ(r[1].message, UWM_GRAPH_SET_PLAY_CURSOR);
    EXPECT_EQ(r[1].doubles[0], 3.5);
    EXPECT_EQ(r[1].doubles[1], 0.25);
    EXPECT_EQ(r[1].Arg(3), -1);
    // The end of a batch: no record and the batch flag 1.
    EXPECT_EQ(r[2].message, UWM_GRAPH_SET_META_SEGMENT);
    EXPECT_EQ(r[2].Arg(1), 0); // no record
    EXPECT_EQ(r[2].Arg(2), 1);
    EXPECT_EQ(r[3].Arg(1), 0); // no record: the count is asked for
}

// A print dialog that answers as told, with a colour mode of its own.
class CDialogDouble final : public CPrintDialogService {
public:
    bool ShowPrintDialog(SPrintSetup& setup, const SReferenceRect&, CItemObject*) override
    {
        ++shown;
        if (ok)
            setup.options[2] = 0;
        return ok;
    }
    bool ok = true;
    int shown = 0;
};

// The print setup as it was before a test.
class CPrintSetupKeeper {
public:
    CPrintSetupKeeper()
        : m_saved(CopyPrintSetup())
    {
    }
    ~CPrintSetupKeeper()
    {
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = m_saved;
    }

private:
    SPrintSetup m_saved;
};

TEST(ShellGraphTest, CopyPrintAndSaveKeepTheirOptionsForLaterRequests)
{
    CPrintSetupKeeper keep;
    CDialogDouble dialog;
    CPrintDialogService* previous = CPrintDialogService::Install(&dialog);
    CGraphDouble graph;
    {
        CShellGraph proxy(&graph);
        EXPECT_EQ(proxy.CopyPrintSave(Words({ L"clip" }), Options({ L'S' })), 1);
        EXPECT_EQ(proxy.CopyPrintSave(Words({ L"PRINTER" }), Options({ L'p' })), 1);
        EXPECT_EQ(proxy.CopyPrintSave(Words({ L"graph.png" }), Options({ L'G' })), 1);
        // The colour mode and image option stay in force without options.
        EXPECT_EQ(proxy.CopyPrintSave(Words({ L"graph.bmp" }), {}), 1);
        EXPECT_EQ(proxy.CopyPrintSave(Words({ L"graph.emf" }), Options({ L'e' })), 1);
        // Without words the dialog comes first; cancelled, nothing is sent.
        EXPECT_EQ(proxy.CopyPrintSave({}, {}), 1);
        dialog.ok = false;
        EXPECT_EQ(proxy.CopyPrintSave({}, {}), 0);
    }
    CPrintDialogService::Install(previous);
    EXPECT_EQ(dialog.shown, 2);
    const std::vector<SRequestRecord> r = graph.Records();
    ASSERT_EQ(r.size(), 6u);
    const struct {
        unsigned message;
        std::int64_t args[3];
    } expected[] = {
        { UWM_GRAPH_COPY, { 0, 0, 0 } }, { UWM_GRAPH_PRINT, { 0, 1, 0 } },
        { UWM_GRAPH_SAVE_IMAGE, { -1, 1, 2 } }, { UWM_GRAPH_SAVE_IMAGE, { -1, 1, 2 } },
        { UWM_GRAPH_SAVE_IMAGE, { -1, 1, 0 } },
        { UWM_GRAPH_PRINT, { 0, 0, 0 } }, // the dialog chose screen colours
    };
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r[i].message, expected[i].message) << i;
        // -1: a pointer (the file name); a copy has its colour mode alone.
        for (int n = 1; n <= 3; ++n) {
            const bool checked
                = expected[i].args[n - 1] >= 0 && (expected[i].message != UWM_GRAPH_COPY || n == 1);
            if (checked) {
                EXPECT_EQ(r[i].Arg(n), expected[i].args[n - 1]) << i << " argument " << n;
            }
        }
    }
    CShellGraph detached(nullptr);
    EXPECT_EQ(detached.CopyPrintSave(Words({ L"clip" }), {}), 0);
}

// ---- scale tables -----------------------------------------------------------------------------

struct SScaleRow {
    const wchar_t* value;
    const wchar_t* kind;
    const wchar_t* text;
};

CShellTablePtr ScaleTable(std::initializer_list<SScaleRow> rows)
{
    CShellTablePtr table(new CShellTable(nullptr, 3, 0, 0, 0));
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"value");
    table->DefineField(false, nullptr, 1, TFIELD_STRING, L"kind");
    table->DefineField(false, nullptr, 2, TFIELD_STRING, L"text");
    for (const SScaleRow& row : rows) {
        int entry = 0;
        EXPECT_TRUE(table->AppendEntries(&entry, 1));
        table->SetCell(entry, 0, row.value, 0);
        table->SetCell(entry, 1, row.kind, 0);
        table->SetCell(entry, 2, row.text, 0);
    }
    return table;
}

TEST(ShellGraphTest, ALabelWithoutTextShowsItsValueWithTheDecimalsItsMagnitudeNeeds)
{
    // Decimals: none from 1 up, one more per decade below (-floor(log10 |v|)).
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        { 0.05, L"0.05" },
        { 250, L"250" },
        { 1, L"1" },
        { 0.5, L"0.5" },
        { 0.001, L"0.001" },
        { 0, L"0" },
        { -0.5, L"-0.5" },
        { -250, L"-250" },
        { -0.05, L"-0.05" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatScaleLabel(c.value), c.text) << c.value;
}

TEST(ShellGraphTest, AScaleTableFillsTheListsOfItsKinds)
{
    CShellTablePtr table = ScaleTable({
        { L"0.05", L"label", L"" }, { L"250", L"label", L"" }, { L"0", L"l", L"" },
        { L"-0.5", L"label", L"" }, { L"3", L"label", L"three" }, { L"4", L"*", L"" }, // skipped: kind "*"
        { L"5", L"", L"" }, // skipped: no kind
        { L"6", L"2", L"" }, // a minor tick by number
        { L"7", L"majort", L"" }, { L"8", L"majorg", L"" }, { L"9", L"4", L"" },
        { L"10", L"5", L"" }, // skipped: no kind 5
        { L"11", L"bars", L"" }, // skipped
        { L"9000", L"label", L"" }, // skipped: outside the range
        { L"-20", L"1", L"" }, // skipped: outside the range
    });
    SScaleLabelList labels;
    SScaleTickList major, minor, majorGrid, minorGrid;
    ReadScaleLabelTable(*table, &labels, &major, &minor, &majorGrid, &minorGrid, -10, 1000);
    EXPECT_EQ(labels.texts, (std::vector<std::wstring> { L"0.05", L"250", L"0", L"-0.5", L"three" }));
    EXPECT_EQ(labels.positions.values, (std::vector<double> { 0.05, 250, 0, -0.5, 3 }));
    EXPECT_EQ(major.values, (std::vector<double> { 7 }));
    EXPECT_EQ(minor.values, (std::vector<double> { 6 }));
    EXPECT_EQ(majorGrid.values, (std::vector<double> { 8 }));
    EXPECT_EQ(minorGrid.values, (std::vector<double> { 9 }));
    EXPECT_TRUE(major.valid && minor.valid && majorGrid.valid && minorGrid.valid);
}

TEST(ShellGraphTest, ScaleLabelsOfTheZAxisHaveNoGrid)
{
    CShellTablePtr table = ScaleTable({ { L"2", L"label", L"two" }, { L"3", L"majorgrid", L"" } });
    SSPGraphSettings settings(true);
    settings.SetDefaults();
    EXPECT_FALSE(CShellGraph::SetZScaleLabels(&settings, nullptr));
    EXPECT_FALSE(CShellGraph::SetZScaleLabels(nullptr, table.get()));
    ASSERT_TRUE(CShellGraph::SetZScaleLabels(&settings, table.get()));
    EXPECT_EQ(settings.labels[2].texts, (std::vector<std::wstring> { L"two" }));
    EXPECT_TRUE(settings.gridMajorTicks[0].values.empty());
    EXPECT_TRUE(settings.gridMajorTicks[1].values.empty());
    // The y scale's range (-1 to 1) leaves out both rows.
    ASSERT_TRUE(CShellGraph::SetYScaleLabels(&settings, table.get()));
    EXPECT_TRUE(settings.labels[1].texts.empty());
    ASSERT_TRUE(CShellGraph::SetXScaleLabels(&settings, table.get()));
    EXPECT_EQ(settings.gridMajorTicks[0].values, (std::vector<double> { 3 }));
}

} // namespace
} // namespace qor::test
