// The requests a graph answers, delivered through its queue as a shell's proxy posts them,
// and what the graph window does with the user: its context menu, clicks, the focus and its
// background.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "FunctionDoubles.h"
#include "RecordingDisplay.h"
#include "base/PrintSetup.h"
#include "base/ShellMessages.h"
#include "platform/UserPrompt.h"
#include "runtime/display/GuiRequest.h"
#include "runtime/display/settings/SegmentInfo.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/TableEntry.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {
namespace {

using test::CRecordingDisplay;
using test::SRecordedEvent;

class GraphRequestsTest : public ::testing::Test {
protected:
    GraphRequestsTest() { previous = CGraphClassFactory::Install(&factory); }
    ~GraphRequestsTest() override
    {
        graph.reset();
        CGraphClassFactory::Install(previous);
    }
    void MakeGraph(int paneMask = 1)
    {
        graph = std::make_unique<CSPGraph>();
        graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
        SSPGraphSettings* edit = graph->BeginSettings();
        edit->paneMask = paneMask;
        for (int axis : { 0, 1 }) {
            edit->axes[axis].rangeMin = edit->axes[axis].viewMin = 0;
            edit->axes[axis].rangeMax = edit->axes[axis].viewMax = 100;
        }
        graph->EndSettings(true);
        graph->SetDisplay(&display);
    }
    // The request as a shell's proxy posts it, handled through the graph's queue.
    std::intptr_t Send(unsigned message, SGuiRequest& r)
    {
        r.m_nResult = 0;
        r.m_event.Reset();
        EXPECT_TRUE(graph->PostRequest(message, r));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(r.m_event.Wait(0)) << std::hex << message;
        return r.m_nResult;
    }
    std::intptr_t Send(unsigned message)
    {
        SGuiRequest r;
        return Send(message, r);
    }
    std::intptr_t SendText(unsigned message, const std::wstring& text)
    {
        SGuiRequest r;
        r.Arg(1).SetPointer(const_cast<std::wstring*>(&text));
        return Send(message, r);
    }
    std::intptr_t SendInt(unsigned message, int value)
    {
        SGuiRequest r;
        r.Arg(1).SetInt(value);
        return Send(message, r);
    }
    void AddSelection(const std::wstring& name, int paneMask)
    {
        SSPSelectionSettings s;
        s.name = name;
        s.world.x = { 10, 30, 30, 10 };
        s.world.y = { 10, 10, 90, 90 };
        s.paneMask = paneMask;
        graph->SetSelectionInPanes(s);
    }
    int SelectionCount(int pane) const
    {
        return static_cast<int>(graph->GetPlotArea(pane)->GetSelections().size());
    }
    bool HasSelection(int pane, const std::wstring& name) const
    {
        for (const auto& s : graph->GetPlotArea(pane)->GetSelections())
            if (s->GetName() == name)
                return true;
        return false;
    }
    std::vector<double> CursorOutput() const
    {
        CSPOut* output = graph->GetOutput(graph->FindOutput(L"Cursors"));
        std::vector<double> values;
        if (CSPData* data = output->Lock()) {
            const double* v = data->GetVector(0);
            values.assign(v, v + data->GetLength());
            output->Unlock(false);
        }
        return values;
    }

    test::PlainFunctionFactory factory;
    CGraphClassFactory* previous = nullptr;
    CRecordingDisplay display;
    std::unique_ptr<CSPGraph> graph;
};

// ---- inputs and outputs ----------------------------------------------------------------------

TEST_F(GraphRequestsTest, InputsAndOutputsByRequest)
{
    MakeGraph();
    const std::vector<std::wstring> first { L"X", L"Y0", L"Y1" };
    SGuiRequest add;
    add.Arg(1).SetInt(3);
    add.Arg(2).SetPointer(const_cast<std::wstring*>(first.data()));
    EXPECT_EQ(Send(UWM_GRAPH_ADD_INPUTS, add), 1);
    EXPECT_EQ(SendText(UWM_GRAPH_ADD_INPUT, L"Y1"), 0) << "a name that exists";
    EXPECT_EQ(Send(UWM_GRAPH_GET_INPUT_COUNT), 3);
    // One name that exists makes the whole answer 0, though the others were added.
    const std::vector<std::wstring> second { L"Y2", L"y0" };
    add.Arg(1).SetInt(2);
    add.Arg(2).SetPointer(const_cast<std::wstring*>(second.data()));
    EXPECT_EQ(Send(UWM_GRAPH_ADD_INPUTS, add), 0);
    EXPECT_EQ(Send(UWM_GRAPH_GET_INPUT_COUNT), 4);
    EXPECT_EQ(SendText(UWM_GRAPH_FIND_INPUT, L"y2"), 4);
    EXPECT_EQ(SendText(UWM_GRAPH_FIND_INPUT, L"nothing"), 0);
    EXPECT_EQ(SendInt(UWM_GRAPH_GET_INPUT, 0), 0);
    EXPECT_EQ(SendInt(UWM_GRAPH_GET_INPUT, 5), 0);
    EXPECT_EQ(SendInt(UWM_GRAPH_GET_INPUT, 2), reinterpret_cast<std::intptr_t>(graph->GetInput(2)));
    EXPECT_NE(SendInt(UWM_GRAPH_GET_INPUT, 2), 0);
    EXPECT_EQ(SendText(UWM_GRAPH_REMOVE_INPUT, L"Y2"), 1);
    EXPECT_EQ(SendText(UWM_GRAPH_REMOVE_INPUT, L"Y2"), 0);
    EXPECT_EQ(SendInt(UWM_GRAPH_REMOVE_INPUT_AT, 1), 1);
    EXPECT_EQ(SendText(UWM_GRAPH_FIND_INPUT, L"X"), 0);
    EXPECT_EQ(Send(UWM_GRAPH_REMOVE_ALL_INPUTS), 1);
    EXPECT_EQ(Send(UWM_GRAPH_GET_INPUT_COUNT), 0);

    // Outputs: "Cursors" is there from the start; one with a consumer stays.
    EXPECT_EQ(Send(UWM_GRAPH_GET_OUTPUT_COUNT), 1);
    EXPECT_EQ(SendText(UWM_GRAPH_ADD_OUTPUT, L"out"), 1);
    EXPECT_EQ(SendText(UWM_GRAPH_ADD_OUTPUT, L"OUT"), 0);
    EXPECT_EQ(SendText(UWM_GRAPH_FIND_OUTPUT, L"Out"), 2);
    auto* out = reinterpret_cast<CSPOut*>(SendInt(UWM_GRAPH_GET_OUTPUT, 2));
    ASSERT_EQ(out, graph->GetOutput(2));
    EXPECT_EQ(SendInt(UWM_GRAPH_GET_OUTPUT, 3), 0);
    CSPIn consumer;
    ASSERT_TRUE(consumer.Connect(out));
    EXPECT_EQ(SendText(UWM_GRAPH_REMOVE_OUTPUT, L"out"), 0);
    SGuiRequest entry;
    entry.Arg(1).SetPointer(out);
    EXPECT_EQ(Send(UWM_GRAPH_REMOVE_OUTPUT_ENTRY, entry), 0);
    ASSERT_TRUE(consumer.Disconnect());
    EXPECT_EQ(Send(UWM_GRAPH_REMOVE_OUTPUT_ENTRY, entry), 1);
    EXPECT_EQ(SendText(UWM_GRAPH_REMOVE_OUTPUT, L"out"), 0);
    EXPECT_EQ(Send(UWM_GRAPH_GET_OUTPUT_COUNT), 1);
}

// ---- answers ---------------------------------------------------------------------------------

TEST_F(GraphRequestsTest, TheRequestsWhoseSendersAskForSuccessAnswer1)
{
    MakeGraph(0b11);
    const SSegmentInfo segment { 10, 20, 5, L"seg", 1 };
    const SMarkerInfo marker { 30, 40, L"mark", 2 };
    SMetaSegmentInfo meta;
    meta.id = L"m";
    meta.x0 = 10, meta.x1 = 20, meta.y0 = 80, meta.y1 = 20;
    meta.paneMask = 1;
    const std::wstring name = L"Y0";
    struct SCase {
        const char* what;
        unsigned message;
        std::function<void(SGuiRequest&)> fill;
    };
    const SCase cases[] = {
        { "SET_CREATE_OPTION", UWM_GRAPH_SET_CREATE_OPTION, [](SGuiRequest& r) { r.Arg(1).SetInt(1); } },
        { "ADD_SEGMENT", UWM_GRAPH_ADD_SEGMENT,
            [&](SGuiRequest& r) {
                r.Arg(1).SetPointer(const_cast<SSegmentInfo*>(&segment));
                r.Arg(2).SetInt(2);
            } },
        { "ADD_MARKER", UWM_GRAPH_ADD_MARKER,
            [&](SGuiRequest& r) {
                r.Arg(1).SetPointer(const_cast<SMarkerInfo*>(&marker));
                r.Arg(2).SetInt(-1);
            } },
        { "SET_META_SEGMENT", UWM_GRAPH_SET_META_SEGMENT,
            [&](SGuiRequest& r) { r.Arg(1).SetPointer(&meta); } },
        { "SET_META_SEGMENT end of batch", UWM_GRAPH_SET_META_SEGMENT,
            [&](SGuiRequest& r) { r.Arg(2).SetInt(1); } },
        { "SET_CURSOR_POSITION", UWM_GRAPH_SET_CURSOR_POSITION,
            [](SGuiRequest& r) {
                r.Arg(1).SetInt(1);
                r.Arg(2).SetDouble(50);
                r.Arg(3).SetDouble(5);
                r.Arg(4).SetInt(1);
            } },
        { "SET_PLAY_CURSOR", UWM_GRAPH_SET_PLAY_CURSOR,
            [](SGuiRequest& r) {
                r.Arg(1).SetDouble(25);
                r.Arg(3).SetInt(-1);
            } },
        { "HIDE_PLAY_CURSOR", UWM_GRAPH_HIDE_PLAY_CURSOR, nullptr },
        { "ADD_FUNCTION", UWM_GRAPH_ADD_FUNCTION,
            [&](SGuiRequest& r) {
                r.Arg(1).SetPointer(const_cast<std::wstring*>(&name));
                r.Arg(2).SetInt(kFunctionWave);
            } },
        { "REMOVE_FUNCTION", UWM_GRAPH_REMOVE_FUNCTION,
            [&](SGuiRequest& r) { r.Arg(1).SetPointer(const_cast<std::wstring*>(&name)); } },
        { "DELETE_SEGMENTS", UWM_GRAPH_DELETE_SEGMENTS, nullptr },
    };
    for (const SCase& c : cases) {
        SGuiRequest r;
        if (c.fill)
            c.fill(r);
        EXPECT_EQ(Send(c.message, r), 1) << c.what;
        if (c.message == UWM_GRAPH_ADD_SEGMENT) {
            // Pane mask 2: the second pane only.
            EXPECT_TRUE(graph->GetPaneSegments(0).GetSegments().empty());
            ASSERT_EQ(graph->GetPaneSegments(1).GetSegments().size(), 1u);
            EXPECT_EQ(graph->GetPaneSegments(1).GetSegments()[0]->text, L"seg");
        }
    }
    EXPECT_EQ(graph->GetCreateOption(), 1);
    EXPECT_TRUE(graph->GetPaneSegments(1).GetSegments().empty());
    EXPECT_EQ(graph->GetMetaSegmentCount(), 1);
    EXPECT_TRUE(graph->IsRedrawEnabled());
    EXPECT_TRUE(graph->updatesEnabled());
    // A request of no row is answered "not supported".
    EXPECT_EQ(SendInt(0x1065, 1), 157);
}

TEST_F(GraphRequestsTest, ANewFunctionShowsWhatTheGraphShows)
{
    MakeGraph();
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->orientation = 90;
    edit->mirroring = 1;
    edit->axes[0].viewMin = 20;
    edit->axes[0].viewMax = 60;
    edit->overview = true;
    graph->EndSettings(true);
    ASSERT_EQ(graph->AddInput(L"Y0"), 1);
    const std::wstring name = L"Y0";
    SGuiRequest r;
    r.Arg(1).SetPointer(const_cast<std::wstring*>(&name));
    r.Arg(2).SetInt(kFunctionWave);
    r.Arg(3).SetInt(1);
    ASSERT_EQ(Send(UWM_GRAPH_ADD_FUNCTION, r), 1);
    CFunction* function = graph->FindFunction(name);
    CDataSet* dataSet = graph->FindDataSet(name);
    ASSERT_TRUE(function && dataSet);
    EXPECT_EQ(function->GetOrientation(), 90);
    EXPECT_EQ(function->GetMirroring(), 1);
    EXPECT_EQ(function->GetMode(), 1);
    EXPECT_EQ(function->GetAxis(0).GetMin(), 20);
    EXPECT_EQ(function->GetAxis(0).GetMax(), 60);
    EXPECT_EQ(dataSet->GetMode(), 1);
    EXPECT_EQ(dataSet->GetAxis(0).GetMin(), 20);
    EXPECT_EQ(dataSet->GetAxis(0).GetMax(), 60);
    // The function's record joins the settings.
    EXPECT_NE(graph->GetSettings()->FindFunctionParams(name), nullptr);
    // An unknown type makes nothing.
    const std::wstring other = L"Y1";
    r.Arg(1).SetPointer(const_cast<std::wstring*>(&other));
    r.Arg(2).SetInt(9);
    EXPECT_EQ(Send(UWM_GRAPH_ADD_FUNCTION, r), 0);
    EXPECT_EQ(graph->FindFunction(other), nullptr);
}

TEST_F(GraphRequestsTest, TheSettingsEditStaysOpenUntilACommit)
{
    MakeGraph();
    auto* edit = reinterpret_cast<SSPGraphSettings*>(Send(UWM_GRAPH_BEGIN_SETTINGS));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<SSPGraphSettings*>(Send(UWM_GRAPH_BEGIN_SETTINGS)), edit);
    edit->orientation = 180;
    EXPECT_EQ(SendInt(UWM_GRAPH_END_SETTINGS, 0), 0);
    EXPECT_EQ(graph->GetSettings()->orientation, 0);
    EXPECT_EQ(reinterpret_cast<SSPGraphSettings*>(Send(UWM_GRAPH_BEGIN_SETTINGS)), edit);
    SendInt(UWM_GRAPH_END_SETTINGS, 1);
    EXPECT_EQ(graph->GetSettings()->orientation, 180);
}

// ---- selections ------------------------------------------------------------------------------

TEST_F(GraphRequestsTest, SelectionsByRequest)
{
    MakeGraph(0b11);
    AddSelection(L"a", 0b11);
    AddSelection(L"b", 0b11);
    SSPSelectionSettings settings;
    settings.name = L"b";
    SGuiRequest get;
    get.Arg(1).SetPointer(&settings);
    Send(UWM_GRAPH_GET_SELECTION, get);
    EXPECT_EQ(settings.name, L"b");
    EXPECT_EQ(settings.world.GetCount(), 4);
    settings.name = L"none";
    Send(UWM_GRAPH_GET_SELECTION, get);
    EXPECT_EQ(settings.name, L"");

    // Activated in the first pane that has it inactive.
    SendText(UWM_GRAPH_ACTIVATE_SELECTION, L"a");
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_SHELL_SELECTIONACTIVATED, 0, L"a" } }));

    const std::wstring active = L"active";
    const std::wstring none;
    SGuiRequest del;
    del.Arg(1).SetPointer(const_cast<std::wstring*>(&active));
    del.Arg(2).SetPointer(const_cast<std::wstring*>(&none));
    Send(UWM_GRAPH_DELETE_SELECTIONS, del);
    // Pane 0's "a" was the active one; pane 1 has no active selection and keeps both.
    EXPECT_FALSE(HasSelection(0, L"a"));
    EXPECT_TRUE(HasSelection(0, L"b"));
    EXPECT_EQ(SelectionCount(1), 2);
    Send(UWM_GRAPH_DELETE_SELECTIONS, del);
    EXPECT_EQ(SelectionCount(0), 1) << "no active selection: nothing deleted";
    EXPECT_EQ(SelectionCount(1), 2);
    // Pane 1 activates its "a"; then it is active wherever it is, and nothing is reported.
    display.events.clear();
    SendText(UWM_GRAPH_ACTIVATE_SELECTION, L"a");
    SendText(UWM_GRAPH_ACTIVATE_SELECTION, L"a");
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_SHELL_SELECTIONACTIVATED, 0, L"a" } }));
    Send(UWM_GRAPH_DELETE_SELECTIONS, del);
    EXPECT_EQ(SelectionCount(1), 1);

    display.events.clear();
    SendText(UWM_GRAPH_ACTIVATE_SELECTION, L"b");
    SendText(UWM_GRAPH_DEACTIVATE_SELECTION, L"b");
    SendText(UWM_GRAPH_DEACTIVATE_SELECTION, L"b");
    EXPECT_EQ(display.events,
        (std::vector<SRecordedEvent> {
            { UWM_SHELL_SELECTIONACTIVATED, 0, L"b" }, { UWM_SHELL_SELECTIONDEACTIVATED, 0, L"b 0" } }));

    const std::wstring all = L"ALL";
    del.Arg(1).SetPointer(const_cast<std::wstring*>(&all));
    Send(UWM_GRAPH_DELETE_SELECTIONS, del);
    EXPECT_EQ(SelectionCount(0), 0);
    EXPECT_EQ(SelectionCount(1), 0);

    // A selection of pane mask 2 goes to the second pane only.
    SSPSelectionSettings second;
    second.name = L"c";
    second.world.x = { 10, 30, 30 };
    second.world.y = { 10, 10, 90 };
    second.paneMask = 0b10;
    SGuiRequest set;
    set.Arg(1).SetPointer(&second);
    Send(UWM_GRAPH_SET_SELECTION, set);
    EXPECT_FALSE(HasSelection(0, L"c"));
    EXPECT_TRUE(HasSelection(1, L"c"));
}

CShellTablePtr ListingTable()
{
    CShellTablePtr table(new CShellTable(nullptr, 6, 0, 0, 0));
    const wchar_t* names[] = { L"id", L"splitters", L"boundrect", L"text", L"modified", L"activated" };
    for (int i = 0; i < 6; ++i)
        table->DefineField(false, nullptr, i, TFIELD_STRING, names[i]);
    return table;
}

TEST_F(GraphRequestsTest, TheListingIsWrittenOnlyIntoATableNoOtherShellHolds)
{
    MakeGraph(0b11);
    AddSelection(L"a", 0b11);
    CShellTablePtr table = ListingTable();
    SGuiRequest r;
    r.Arg(1).SetPointer(table.get());
    {
        // Another shell holds the table: nothing is written and the answer is 0.
        std::atomic<bool> held = false;
        std::atomic<bool> release = false;
        std::thread other([&] {
            table->Lock();
            held = true;
            while (!release)
                std::this_thread::yield();
            table->Unlock();
        });
        while (!held)
            std::this_thread::yield();
        EXPECT_EQ(Send(UWM_GRAPH_LIST_META_SEGMENTS, r), 0);
        release = true;
        other.join();
    }
    EXPECT_EQ(table->GetNumEntries(), 0);
    EXPECT_EQ(Send(UWM_GRAPH_LIST_META_SEGMENTS, r), 1);
    ASSERT_EQ(table->GetNumEntries(), 1) << "one entry per name, also over two panes";
    std::wstring id;
    ASSERT_TRUE(table->GetText(0, 0, id));
    EXPECT_EQ(id, L"a");
}

// ---- meta segments and popup items -------------------------------------------------------------

TEST_F(GraphRequestsTest, MetaSegmentsByRequest)
{
    MakeGraph(0b11);
    SMetaSegmentInfo record;
    record.id = L"m";
    record.x0 = 10, record.x1 = 20, record.y0 = 80, record.y1 = 20;
    record.caption = L"first";
    record.paneMask = 0b11;
    SGuiRequest set;
    set.Arg(1).SetPointer(&record);
    Send(UWM_GRAPH_SET_META_SEGMENT, set);
    EXPECT_NE(graph->GetPlotArea(0)->FindMetaSegment(L"m"), nullptr);
    EXPECT_NE(graph->GetPlotArea(1)->FindMetaSegment(L"m"), nullptr);

    SGuiRequest get;
    get.Arg(2).SetInt(-1);
    EXPECT_EQ(Send(UWM_GRAPH_GET_META_SEGMENT, get), 1);
    EXPECT_EQ(get.Arg(2).Int(), 1) << "a null record asks for the count";
    SMetaSegmentInfo found;
    found.id = L"m";
    get.Arg(1).SetPointer(&found);
    get.Arg(2).SetInt(-1);
    EXPECT_EQ(Send(UWM_GRAPH_GET_META_SEGMENT, get), 1);
    EXPECT_EQ(get.Arg(2).Int(), 0);
    EXPECT_EQ(found.caption, L"first");
    EXPECT_EQ(found.paneMask, 0b11u);
    get.Arg(2).SetInt(1);
    EXPECT_EQ(Send(UWM_GRAPH_GET_META_SEGMENT, get), 0);
    found.id = L"other";
    get.Arg(2).SetInt(-1);
    EXPECT_EQ(Send(UWM_GRAPH_GET_META_SEGMENT, get), 0);

    // A smaller pane mask takes it out of the pane that left the mask.
    record.paneMask = 0b10;
    Send(UWM_GRAPH_SET_META_SEGMENT, set);
    EXPECT_EQ(graph->GetPlotArea(0)->FindMetaSegment(L"m"), nullptr);
    EXPECT_NE(graph->GetPlotArea(1)->FindMetaSegment(L"m"), nullptr);

    SendText(UWM_GRAPH_DELETE_META_SEGMENT, L"nothing");
    EXPECT_EQ(graph->GetMetaSegmentCount(), 1);
    SendText(UWM_GRAPH_DELETE_META_SEGMENT, L"m");
    EXPECT_EQ(graph->GetMetaSegmentCount(), 0);
    EXPECT_EQ(graph->GetPlotArea(1)->FindMetaSegment(L"m"), nullptr);
    get.Arg(2).SetInt(0);
    EXPECT_EQ(Send(UWM_GRAPH_GET_META_SEGMENT, get), 0) << "index 0 of an empty list";

    Send(UWM_GRAPH_SET_META_SEGMENT, set);
    Send(UWM_GRAPH_DELETE_META_SEGMENTS);
    EXPECT_EQ(graph->GetMetaSegmentCount(), 0);
    EXPECT_EQ(graph->GetPlotArea(1)->FindMetaSegment(L"m"), nullptr);
}

TEST_F(GraphRequestsTest, PopupItemsAndTheirStatesByRequest)
{
    MakeGraph();
    const std::vector<std::wstring> items { L"*", L">More", L"x", L"<", L"y" };
    SGuiRequest set;
    set.Arg(1).SetPointer(const_cast<std::vector<std::wstring>*>(&items));
    Send(UWM_GRAPH_SET_POPUP_ITEMS, set);
    ASSERT_EQ(graph->GetPopupItems().size(), 5u);
    const auto state = [&](int number, int enabled, int checked) {
        SGuiRequest r;
        r.Arg(1).SetInt(number);
        r.Arg(2).SetInt(enabled);
        r.Arg(3).SetInt(checked);
        Send(UWM_GRAPH_SET_POPUP_ITEM_STATE, r);
    };
    state(1, -1, -1);
    state(7, 0, 1);
    for (const auto& item : graph->GetPopupItems())
        EXPECT_TRUE(item.enabled == 1 && item.checked == 0);
    state(1, 0, 1);
    EXPECT_EQ(graph->GetPopupItems()[4].enabled, 0) << "item 1 is y";
    EXPECT_EQ(graph->GetPopupItems()[4].checked, 1);
    EXPECT_EQ(graph->GetPopupItems()[2].enabled, 1);
    Send(UWM_GRAPH_SET_POPUP_ITEMS);
    EXPECT_TRUE(graph->GetPopupItems().empty());
}

// ---- cursors, title, redraw, output --------------------------------------------------------------

TEST_F(GraphRequestsTest, ACursorRequestOfNoChangeLeavesTheCursorOutputAlone)
{
    MakeGraph();
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->cursor1Shown = edit->cursor2Shown = 1;
    graph->EndSettings(true);
    graph->show();
    auto* pair = static_cast<test::TwoLinePair*>(graph->GetPlotArea(0)->GetCursorPair());
    ASSERT_NE(pair, nullptr);
    const std::vector<double> before = CursorOutput();
    SGuiRequest r;
    r.Arg(1).SetInt(1);
    r.Arg(2).SetDouble(pair->first.x);
    r.Arg(3).SetDouble(pair->first.y);
    r.Arg(4).SetInt(0);
    EXPECT_EQ(Send(UWM_GRAPH_SET_CURSOR_POSITION, r), 1);
    EXPECT_EQ(CursorOutput(), before);
    r.Arg(2).SetDouble(55);
    Send(UWM_GRAPH_SET_CURSOR_POSITION, r);
    EXPECT_EQ(pair->first.x, 55);
    ASSERT_EQ(CursorOutput().size(), 20u);
    EXPECT_EQ(CursorOutput()[5], 55) << "cursor 1's x on the output";
    // Selecting it is a change even in place.
    r.Arg(4).SetInt(1);
    Send(UWM_GRAPH_SET_CURSOR_POSITION, r);
    EXPECT_TRUE(pair->first.IsSelected());
    EXPECT_EQ(CursorOutput()[0], 1);
}

TEST_F(GraphRequestsTest, TitleAndRedrawByRequest)
{
    MakeGraph();
    SendText(UWM_GRAPH_SET_TITLE, L"one\ntwo");
    EXPECT_EQ(graph->GetTitle().GetText(), L"one\ntwo");
    EXPECT_EQ(graph->GetTitle().GetLineCount(), 2);
    Send(UWM_GRAPH_SUSPEND_REDRAW);
    EXPECT_FALSE(graph->IsRedrawEnabled());
    EXPECT_FALSE(graph->updatesEnabled());
    Send(UWM_GRAPH_RESUME_REDRAW);
    EXPECT_TRUE(graph->IsRedrawEnabled());
    EXPECT_TRUE(graph->updatesEnabled());
}

TEST_F(GraphRequestsTest, AnImageIsSavedByRequest)
{
    MakeGraph();
    QTemporaryDir folder;
    const std::wstring file = QDir(folder.path()).filePath(QStringLiteral("graph.png")).toStdWString();
    SGuiRequest r;
    r.Arg(1).SetPointer(const_cast<std::wstring*>(&file));
    r.Arg(3).SetInt(1);
    EXPECT_EQ(Send(UWM_GRAPH_SAVE_IMAGE, r), 1);
    const QImage image(QString::fromStdWString(file));
    EXPECT_EQ(image.size(), QSize(640, 480));
}

// ---- printing ------------------------------------------------------------------------------------

class PrinterName {
public:
    explicit PrinterName(const std::wstring& name)
    {
        std::lock_guard lock(GetPrintSetupLock());
        m_previous = GetPrintSetup()->printerName;
        GetPrintSetup()->printerName = name;
    }
    ~PrinterName()
    {
        std::lock_guard lock(GetPrintSetupLock());
        GetPrintSetup()->printerName = m_previous;
    }

private:
    std::wstring m_previous;
};

bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST_F(GraphRequestsTest, PrintingToAPdfFileReportsStop)
{
    MakeGraph();
    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("graph.pdf"));
    PrinterName name(pdf.toStdWString());
    SGuiRequest r;
    r.Arg(2).SetInt(1);
    Send(UWM_GRAPH_PRINT, r);
    ASSERT_TRUE(PumpUntil([&] { return !display.events.empty(); }));
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_UNIT_STOP, 0, L"" } }));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(GraphRequestsTest, APrinterThatCannotBeOpenedIsToldAndReportsStopAfterTheBox)
{
    MakeGraph();
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = UserPrompt::Install(&prompt);
    PrinterName name(L"no printer of this name");
    SGuiRequest r;
    Send(UWM_GRAPH_PRINT, r);
    EXPECT_TRUE(PumpUntil([&] { return !display.events.empty(); }));
    UserPrompt::Install(previousPrompt);
    EXPECT_EQ(prompt.AskedCount(), 1);
    EXPECT_EQ(prompt.LastRequest().text, L"Could not open default printer");
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_UNIT_STOP, 0, L"" } }));
}

TEST_F(GraphRequestsTest, ARequestQueuedBehindADeletedGraphAnswers0)
{
    MakeGraph();
    SGuiRequest r;
    r.m_event.Reset();
    r.m_nResult = -1;
    ASSERT_TRUE(graph->PostRequest(UWM_GRAPH_GET_INPUT_COUNT, r));
    graph.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(r.m_event.Wait(0));
    EXPECT_EQ(r.m_nResult, 0);
}

// A number no row handles (a display's request, numbers beside the graph's own) is answered
// "not supported", never a 0 that reads as success; the graph goes on answering its own.
TEST_F(GraphRequestsTest, ARequestWithoutAHandlerIsAnsweredNotSupported)
{
    MakeGraph();
    for (const unsigned message :
        { UWM_DISPLAY_CREATE_GRAPH, UWM_GRAPH_GET_SELECTION - 1, 0x1065u, 0x10C1u, 0x2000u }) {
#ifndef NDEBUG
        testing::internal::CaptureStderr();
#endif
        SGuiRequest r;
        r.Arg(1).SetInt(1);
        EXPECT_EQ(Send(message, r), 157) << std::hex << message;
#ifndef NDEBUG
        // Debug builds name the number once.
        const std::string log = testing::internal::GetCapturedStderr();
        char line[80];
        std::snprintf(
            line, sizeof line, "graph request 0x%04X (%u): no handler, answered 157\n", message, message);
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << log;
#endif
    }
    EXPECT_EQ(Send(UWM_GRAPH_GET_INPUT_COUNT), 0);
}

// ---- the user ------------------------------------------------------------------------------------

TEST_F(GraphRequestsTest, TheContextMenuHoldsTheScriptItemsAndCopyPrint)
{
    MakeGraph();
    const std::vector<std::wstring> items { L"*", L">More", L"x", L"<", L"y" };
    graph->SetPopupItems(&items);
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(graph.get(), &keyboard);
    QMenu* menu = graph->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    // Shown without waiting for a choice, at the centre of the graph.
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), graph->mapToGlobal(graph->rect().center()));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[0]->isSeparator());
    ASSERT_NE(actions[1]->menu(), nullptr);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("More"));
    const QList<QAction*> sub = actions[1]->menu()->actions();
    ASSERT_EQ(sub.size(), 1);
    EXPECT_EQ(sub[0]->text(), QStringLiteral("x"));
    EXPECT_EQ(sub[0]->data().toInt(), 0);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("y"));
    EXPECT_EQ(actions[2]->data().toInt(), 1);
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Copy/Print..."));
    EXPECT_EQ(actions[4]->data().toInt(), 32774);
    actions[2]->trigger();
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_SHELL_CMITEM, 1, L"" } }));
    // Copy/Print... reports nothing to the script.
    actions[4]->trigger();
    EXPECT_EQ(display.events.size(), 1u);
    menu->hide();
}

TEST_F(GraphRequestsTest, TheContextMenuMayLeaveOutCopyPrintAndHasNoLimitOfItems)
{
    MakeGraph();
    // Without script items: Copy/Print... alone, at the mouse.
    const QPoint at = graph->mapToGlobal(QPoint(30, 40));
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(30, 40), at);
    QApplication::sendEvent(graph.get(), &mouse);
    ASSERT_NE(graph->GetContextMenu(), nullptr);
    EXPECT_EQ(graph->GetContextMenu()->pos(), at);
    ASSERT_EQ(graph->GetContextMenu()->actions().size(), 1);
    EXPECT_EQ(graph->GetContextMenu()->actions()[0]->data().toInt(), 32774);

    // 150 items and no Copy/Print...: the last item reports its own number.
    std::vector<std::wstring> items;
    for (int i = 0; i < 150; ++i)
        items.push_back(L"item " + std::to_wstring(i));
    graph->SetPopupItems(&items);
    graph->SetPopupItemState(3, 0, 1);
    EXPECT_FALSE(graph->SetNoCopyPrintItem(true));
    QApplication::sendEvent(graph.get(), &mouse);
    QMenu* menu = graph->GetContextMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 150);
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_TRUE(actions[4]->isEnabled());
    EXPECT_FALSE(actions[4]->isChecked());
    actions[149]->trigger();
    actions[120]->trigger();
    EXPECT_EQ(display.events,
        (std::vector<SRecordedEvent> { { UWM_SHELL_CMITEM, 149, L"" }, { UWM_SHELL_CMITEM, 120, L"" } }));
    EXPECT_TRUE(graph->SetNoCopyPrintItem(false));
    menu->hide();
}

TEST_F(GraphRequestsTest, APaneActivatedDeselectsTheCursorsOfTheOtherPanes)
{
    MakeGraph(0b11);
    graph->show();
    auto* other = static_cast<test::TwoLinePair*>(graph->GetPlotArea(1)->GetCursorPair());
    other->SelectCursor(2);
    ASSERT_TRUE(other->second.IsSelected());
    display.dialogFocused = true;
    ASSERT_TRUE(PostWindowMessage(
        graph.get(), UWM_GRAPH_PANE_ACTIVATED, 0, reinterpret_cast<LPARAM>(graph->GetPlotArea(0))));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(graph->GetActivePane(), 0);
    EXPECT_FALSE(other->first.IsSelected());
    EXPECT_FALSE(other->second.IsSelected());
    EXPECT_FALSE(display.dialogFocused);
    EXPECT_EQ(display.sent,
        (std::vector<test::SSentMessage> {
            { UWM_DISPLAY_GRAPH_ACTIVATED, reinterpret_cast<std::intptr_t>(graph.get()) } }));
}

TEST_F(GraphRequestsTest, AClickOnTheGraphActivatesItsPaneAgain)
{
    MakeGraph(0b11);
    graph->show();
    ASSERT_EQ(graph->GetActivePane(), -1);
    // A click on one of its windows (the title) with no pane active: pane 0.
    SendWindowMessage(graph.get(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(graph->GetActivePane(), 0);
    graph->SetActivePane(1);
    display.sent.clear();
    // A click where no window of the graph lies keeps the active pane.
    QPoint free(-1, -1);
    for (int y = 0; y < graph->height() && free.x() < 0; ++y)
        for (int x = 0; x < graph->width() && free.x() < 0; ++x)
            if (!graph->childAt(x, y))
                free = QPoint(x, y);
    ASSERT_GE(free.x(), 0) << "the graph shows its background somewhere";
    QMouseEvent press(QEvent::MouseButtonPress, free, graph->mapToGlobal(free), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(graph.get(), &press);
    EXPECT_EQ(graph->GetActivePane(), 1);
    EXPECT_EQ(display.sent,
        (std::vector<test::SSentMessage> {
            { UWM_DISPLAY_GRAPH_ACTIVATED, reinterpret_cast<std::intptr_t>(graph.get()) } }));
}

TEST_F(GraphRequestsTest, TheFocusComingToTheGraphIsReportedAsRestore)
{
    MakeGraph();
    display.dialogFocused = true;
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(graph.get(), &focus);
    EXPECT_FALSE(display.dialogFocused);
    EXPECT_EQ(display.events, (std::vector<SRecordedEvent> { { UWM_SHELL_RESTORE, 0, L"" } }));
}

TEST_F(GraphRequestsTest, TheBackgroundIsTheGraphColour)
{
    MakeGraph();
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->frameBackground[0] = 0x0000FF; // red
    graph->EndSettings(true);
    const QImage image = graph->grab().toImage();
    QPoint free(-1, -1);
    for (int y = 0; y < graph->height() && free.x() < 0; ++y)
        for (int x = 0; x < graph->width() && free.x() < 0; ++x)
            if (!graph->childAt(x, y))
                free = QPoint(x, y);
    ASSERT_GE(free.x(), 0) << "the graph shows its background somewhere";
    EXPECT_EQ(image.pixelColor(free), QColor(255, 0, 0));
}

} // namespace
} // namespace qor
