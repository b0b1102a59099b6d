// The graph's handling of selection and meta-segment reports of its panes, the events the
// script gets from them, the KEY event, and Ctrl reaching the panes of every graph.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "CursorDoubles.h"
#include "base/shell/ShellMessages.h"
#include "base/text/KeyNames.h"
#include "runtime/display/DisplayServices.h"
#include "zelgraph/window/KeyCodes.h"
#include "zelgraph/window/ModifierKeys.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {
namespace {

// One notification as the display receives it. Equality compares all three fields, so a test can
// match a whole list of events, order included.
struct Event {
    unsigned id;
    long value;
    std::wstring text;
    bool operator==(const Event&) const = default;
};

// Lets a failed comparison print readable events. The text is narrowed character by character,
// which suits the plain ASCII names used here.
std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << std::hex << e.id << std::dec << " " << e.value << " '"
               << std::string(e.text.begin(), e.text.end()) << "'";
}

// Stands in for the display and keeps what the graph reports, so that tests can read the events
// back in the order they came.
class EventDisplay : public CSPDisplay {
public:
    int GetStyle() const override { return 0; }
    int GetGraphContainerCount() const override { return 1; }
    CSPDialog* GetDialog() const override { return nullptr; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return WINDOWSTATE_VISIBLE; }
    bool RequestShow(int, bool) override { return true; }
    // A null text is stored as an empty string, so an expected L"" matches an event with no text
    // as well as one with an empty text. The text is copied, since its owner ends with this call.
    int NotifyShell(const void* sender, unsigned id, long value, std::unique_ptr<std::wstring> text) override
    {
        senders.push_back(sender);
        events.push_back({ id, value, text ? *text : L"" });
        return 1;
    }
    std::vector<const void*> senders;
    std::vector<Event> events;
};

class GraphPaneEventsTest : public ::testing::Test {
protected:
    GraphPaneEventsTest() { previous = CGraphClassFactory::Install(&factory); }
    ~GraphPaneEventsTest() override
    {
        // The graph goes first, while the factory it was built with is still installed and the
        // display it points to still exists.
        graph.reset();
        CGraphClassFactory::Install(previous);
    }
    // Builds a graph with one pane for each bit set in the mask, 0b011 giving the panes with index
    // 0 and 1. Both axes run from 0 to 100, so world coordinates in the tests read as percentages
    // of the plot.
    void MakeGraph(int paneMask)
    {
        graph = std::make_unique<CSPGraph>();
        graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
        SSPGraphSettings* edit = graph->BeginSettings();
        edit->paneMask = paneMask;
        for (int axis : { 0, 1 }) {
            edit->axes[axis].rangeMin = 0;
            edit->axes[axis].rangeMax = 100;
            edit->axes[axis].viewMin = 0;
            edit->axes[axis].viewMax = 100;
        }
        graph->EndSettings(true);
        // The display is attached last, so nothing from the setup can end up among the recorded
        // events.
        graph->SetDisplay(&display);
    }
    // A message as a pane posts it, delivered through the graph's queue.
    void PostText(std::uint32_t message, int paneNumber, const std::wstring& text)
    {
        // The pane number in the message counts from 1, whereas GetPlotArea counts from 0: number
        // 2 means GetPlotArea(1).
        ASSERT_TRUE(
            PostWindowMessage(graph.get(), MakeMessage(message, static_cast<WPARAM>(paneNumber), 0, text)));
        // Delivers the queue at once, so the caller can check the effects on its next line.
        QCoreApplication::sendPostedEvents();
    }
    void Post(std::uint32_t message, LPARAM lParam)
    {
        ASSERT_TRUE(PostWindowMessage(graph.get(), message, 0, lParam));
        QCoreApplication::sendPostedEvents();
    }
    // Puts a rectangular selection into the panes of the mask. The corners go round in order: (x0,
    // 10), (x1, 10), (x1, 90), (x0, 90).
    void AddSelection(const std::wstring& name, int paneMask, double x0, double x1)
    {
        SSPSelectionSettings s;
        s.name = name;
        s.world.x = { x0, x1, x1, x0 };
        s.world.y = { 10, 10, 90, 90 };
        s.paneMask = paneMask;
        graph->SetSelectionInPanes(s);
    }
    // Looks a selection up by name in the pane with this zero-based index. The result is null if
    // the pane has none, and otherwise still belongs to the pane.
    CSelection* Selection(int pane, const std::wstring& name) const
    {
        for (const auto& s : graph->GetPlotArea(pane)->GetSelections())
            if (s->GetName() == name)
                return s.get();
        return nullptr;
    }
    SMetaSegmentInfo Segment(const std::wstring& id, unsigned paneMask, double x0, double x1)
    {
        SMetaSegmentInfo info;
        info.id = id;
        info.x0 = x0, info.x1 = x1, info.y0 = 90, info.y1 = 60;
        info.mode = MS_MODE_RESIZABLE;
        info.paneMask = paneMask;
        return info;
    }
    // The address of the pane's segment in the form the meta-segment messages carry it, or 0 if
    // the pane has none of that name.
    LPARAM PaneSegment(int pane, const std::wstring& id) const
    {
        return reinterpret_cast<LPARAM>(graph->GetPlotArea(pane)->FindMetaSegment(id));
    }
    // False also when the pane has no such segment, so a false result alone does not show that the
    // segment exists.
    bool ActiveIn(int pane, const std::wstring& id) const
    {
        const CMetaSegment* s = graph->GetPlotArea(pane)->FindMetaSegment(id);
        return s && s->IsActive();
    }
    void Mouse(CGOCursorWnd& pane, QEvent::Type type, int x, int y, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // In Qt a move names no button of its own; the buttons held during it go into the separate
        // buttons argument, which a release passes empty.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const QPointF local(x, y);
        QMouseEvent event(type, local, pane.mapToGlobal(local), button, buttons, keys);
        QApplication::sendEvent(&pane, &event);
    }

    test::LineCursorFactory factory;
    CGraphClassFactory* previous = nullptr;
    EventDisplay display;
    std::unique_ptr<CSPGraph> graph;
};

TEST_F(GraphPaneEventsTest, AChangedSelectionReachesTheOtherPanesOfItsMask)
{
    MakeGraph(0b111);
    AddSelection(L"s1", 0b011, 20, 40);
    // Pane 2 (number 2) moved it; pane 1 takes the new outline, pane 3 is outside the mask.
    SSPSelectionSettings moved;
    moved.name = L"s1";
    moved.world.x = { 50, 70, 70, 50 };
    moved.world.y = { 10, 10, 90, 90 };
    moved.paneMask = 0b011;
    moved.m_changeMask = 0x401;
    // Changes the copy in pane 2 alone. The message that follows is what makes the graph carry the
    // outline over to pane 1.
    graph->GetPlotArea(1)->SetSelection(moved);
    PostText(UWM_GRAPH_SELECTION_CHANGED, 2, L"s1");

    SSPSelectionSettings seen;
    seen.name = L"s1";
    ASSERT_TRUE(graph->GetPlotArea(0)->GetSelectionSettings(seen));
    ASSERT_EQ(seen.world.x.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(seen.world.x[i], moved.world.x[i], 0.5) << i; // through the pane's pixels
    EXPECT_EQ(Selection(2, L"s1"), nullptr);
    EXPECT_EQ(display.events, (std::vector<Event> { { UWM_SHELL_SELECTIONCHANGED, 0, L"s1" } }));
    // The shell knows the graph by its item object.
    EXPECT_EQ(display.senders, (std::vector<const void*> { graph->EventSender() }));
    // The graph has several base classes, so its address as a void pointer can differ from that of
    // its item object. The cast to the base has to come before the cast to void.
    EXPECT_EQ(display.senders[0], static_cast<const void*>(static_cast<const CItemObject*>(graph.get())));
}

// Activating B through pane 2 has to deactivate A in both panes first, and the events show that
// order. A deactivation text ends in a number: the graph's own one for A carries 0, while the text
// "B 1" posted by the pane is passed on as it came.
TEST_F(GraphPaneEventsTest, ActivationMovesFromOneSelectionToAnother)
{
    MakeGraph(0b011);
    AddSelection(L"A", 0b011, 10, 30);
    AddSelection(L"B", 0b011, 60, 80);
    PostText(UWM_GRAPH_SELECTION_ACTIVATE, 1, L"A");
    for (int pane : { 0, 1 })
        EXPECT_TRUE(Selection(pane, L"A")->IsActive()) << pane;
    PostText(UWM_GRAPH_SELECTION_ACTIVATE, 2, L"B");
    for (int pane : { 0, 1 }) {
        EXPECT_FALSE(Selection(pane, L"A")->IsActive()) << pane;
        EXPECT_TRUE(Selection(pane, L"B")->IsActive()) << pane;
    }
    PostText(UWM_GRAPH_SELECTION_DEACTIVATE, 1, L"B 1");
    for (int pane : { 0, 1 })
        EXPECT_FALSE(Selection(pane, L"B")->IsActive()) << pane;
    const std::vector<Event> expected {
        { UWM_SHELL_SELECTIONACTIVATED, 0, L"A" },
        { UWM_SHELL_SELECTIONDEACTIVATED, 0, L"A 0" },
        { UWM_SHELL_SELECTIONACTIVATED, 0, L"B" },
        { UWM_SHELL_SELECTIONDEACTIVATED, 0, L"B 1" },
    };
    EXPECT_EQ(display.events, expected);
}

// The graph has two panes and the selection lies in the first. The messages name a pane without
// the selection, the numbers 0 and 9 on either side of the valid range, and a selection that does
// not exist.
TEST_F(GraphPaneEventsTest, SelectionMessagesWithoutASelectionOrPaneChangeNothing)
{
    MakeGraph(0b011);
    AddSelection(L"A", 0b001, 10, 30);
    PostText(UWM_GRAPH_SELECTION_ACTIVATE, 2, L"A"); // pane 2 has no "A"
    PostText(UWM_GRAPH_SELECTION_ACTIVATE, 0, L"A");
    PostText(UWM_GRAPH_SELECTION_ACTIVATE, 9, L"A");
    PostText(UWM_GRAPH_SELECTION_CHANGED, 1, L"gone");
    EXPECT_FALSE(Selection(0, L"A")->IsActive());
    EXPECT_TRUE(display.events.empty());
}

TEST_F(GraphPaneEventsTest, AClickOnAnInactiveSelectionActivatesItInEveryPane)
{
    MakeGraph(0b011);
    // Spans the full width and the heights from 10 to 90, so the middle of the pane is certain to
    // lie inside.
    AddSelection(L"A", 0b011, 0, 100);
    CGOCursorWnd& pane = *graph->GetPlotArea(1);
    const RECT client = pane.GetClientRect();
    const int x = client.Width() / 2;
    const int y = client.Height() / 2;
    // The move comes first because it sets the hover code, which has to name the selection before
    // the button goes down.
    Mouse(pane, QEvent::MouseMove, x, y, Qt::NoButton);
    ASSERT_EQ(pane.GetHoverCode(), HOVER_SELECTION);
    Mouse(pane, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    Mouse(pane, QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    // The click takes effect through a message posted to the graph, so the queue must be run
    // before the checks.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(Selection(0, L"A")->IsActive());
    EXPECT_TRUE(Selection(1, L"A")->IsActive());
    EXPECT_EQ(display.events, (std::vector<Event> { { UWM_SHELL_SELECTIONACTIVATED, 0, L"A" } }));
}

TEST_F(GraphPaneEventsTest, MetaSegmentRecordsFollowTheirPaneMasks)
{
    MakeGraph(0b111);
    graph->SetMetaSegment(Segment(L"a", 0b011, 10, 40));
    graph->SetMetaSegment(Segment(L"b", 0b100, 50, 70));
    EXPECT_EQ(graph->GetMetaSegmentCount(), 2);
    EXPECT_EQ(graph->FindMetaSegmentIndex(L"b"), 1);
    EXPECT_EQ(graph->FindMetaSegmentIndex(L"c"), -1);
    EXPECT_NE(PaneSegment(0, L"a"), 0);
    EXPECT_NE(PaneSegment(1, L"a"), 0);
    EXPECT_EQ(PaneSegment(2, L"a"), 0);
    // The same name with another mask: pane 1 drops it, pane 3 gains it, pane 2 updates it.
    graph->SetMetaSegment(Segment(L"a", 0b110, 20, 30));
    // The record was replaced, not added: the count stays at 2 and "a" keeps index 0, where its
    // new mask is read below.
    EXPECT_EQ(graph->GetMetaSegmentCount(), 2);
    EXPECT_EQ(PaneSegment(0, L"a"), 0);
    EXPECT_NE(PaneSegment(2, L"a"), 0);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    graph->GetPlotArea(1)->FindMetaSegment(L"a")->GetWorldRect(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, 20);
    EXPECT_DOUBLE_EQ(x1, 30);
    EXPECT_EQ(graph->GetMetaSegmentRecord(0)->paneMask, 0b110u);
}

// Runs one sequence of messages over three segments in two panes. The value in an event is the
// record's index: 0 for a, 1 for b and 2 for c. A plain activation just clears the other active
// segments, and the adding message then activates the one clicked.
TEST_F(GraphPaneEventsTest, ActivationOfMetaSegmentsAndTheirEvents)
{
    MakeGraph(0b011);
    for (const wchar_t* id : { L"a", L"b", L"c" })
        graph->SetMetaSegment(Segment(id, 0b011, 10, 40));
    struct Step {
        std::uint32_t message;
        const wchar_t* id; // null: lParam 0
        std::vector<Event> events;
        // The segments that must be active once the step is done; the others are checked to be
        // inactive.
        std::vector<const wchar_t*> active;
    };
    const std::vector<Step> steps {
        { UWM_GRAPH_META_SEGMENT_ACTIVATE, L"a", {}, {} },
        { UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD, L"a", { { UWM_SHELL_MSSELECT, 0, L"" } }, { L"a" } },
        { UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD, L"c", { { UWM_SHELL_MSSELECT, 2, L"" } }, { L"a", L"c" } },
        { UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD, L"c", {}, { L"a", L"c" } },
        // A plain click on b: the others go, then b is added.
        { UWM_GRAPH_META_SEGMENT_ACTIVATE, L"b",
            { { UWM_SHELL_MSDESELECT, 0, L"" }, { UWM_SHELL_MSDESELECT, 2, L"" } }, {} },
        { UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD, L"b", { { UWM_SHELL_MSSELECT, 1, L"" } }, { L"b" } },
        { UWM_GRAPH_META_SEGMENT_DEACTIVATE, L"b", { { UWM_SHELL_MSDESELECT, 1, L"" } }, {} },
        { UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD, L"a", { { UWM_SHELL_MSSELECT, 0, L"" } }, { L"a" } },
        { UWM_GRAPH_META_SEGMENTS_DEACTIVATE, nullptr, { { UWM_SHELL_MSDESELECT, 0, L"" } }, {} },
        { UWM_GRAPH_META_SEGMENT_DBLCLK, L"c", { { UWM_SHELL_MSCOMMAND, 2, L"" } }, {} },
        { UWM_GRAPH_META_SEGMENT_REPORT_INDEX, L"b", { { UWM_SHELL_MSRESIZING, 1, L"" } }, {} },
    };
    // The events are cleared between steps but the graph is not, so a step starts from the state
    // the one before it left. Reordering the table changes its meaning.
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << step.message);
        display.events.clear();
        // The message comes from pane 2's copy of the segment.
        Post(step.message, step.id ? PaneSegment(1, step.id) : 0);
        // Adding c a second time expects no event, since it is already active.
        EXPECT_EQ(display.events, step.events);
        for (const wchar_t* id : { L"a", L"b", L"c" }) {
            // Compares the characters rather than the pointers, as equal literals need not share
            // an address.
            const bool active = std::find_if(step.active.begin(), step.active.end(), [&](const wchar_t* a) {
                return std::wstring(a) == id;
            }) != step.active.end();
            const int index = graph->FindMetaSegmentIndex(id);
            // The graph's record and the copies in both panes have to agree, although the message
            // named the copy in pane 2 alone.
            EXPECT_EQ(graph->GetMetaSegmentRecord(index)->activated, active) << id;
            for (int pane : { 0, 1 })
                EXPECT_EQ(ActiveIn(pane, id), active) << pane;
        }
    }
}

TEST_F(GraphPaneEventsTest, SegmentsThatAreNoLongerThereAreNeverTouched)
{
    MakeGraph(0b001);
    graph->SetMetaSegment(Segment(L"a", 0b001, 10, 40));
    // From the deletion on, this is the address of an object that is gone. It serves as a bare
    // value: the graph has to find it among the present segments before using it and must not read
    // through it.
    const LPARAM gone = PaneSegment(0, L"a");
    graph->GetPlotArea(0)->DeleteMetaSegment(L"a");
    ASSERT_EQ(PaneSegment(0, L"a"), 0);
    for (std::uint32_t message : { UWM_GRAPH_META_SEGMENT_MODIFIED, UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD,
             UWM_GRAPH_META_SEGMENT_DBLCLK, UWM_GRAPH_META_SEGMENT_DEACTIVATE })
        Post(message, gone);
    EXPECT_TRUE(display.events.empty());
    // Deleting the segment from the pane leaves the graph's record in place, so it can be checked
    // for being untouched.
    EXPECT_FALSE(graph->GetMetaSegmentRecord(0)->modified);
    // The resize report names the unknown segment as −1.
    Post(UWM_GRAPH_META_SEGMENT_REPORT_INDEX, gone);
    EXPECT_EQ(display.events, (std::vector<Event> { { UWM_SHELL_MSRESIZING, -1, L"" } }));
}

TEST_F(GraphPaneEventsTest, DraggingASegmentCarriesItsBoundsToTheRecordAndTheOtherPanes)
{
    MakeGraph(0b011);
    graph->SetMetaSegment(Segment(L"a", 0b011, 40, 70));
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const RECT client = pane.GetClientRect();
    CMetaSegment& segment = *pane.FindMetaSegment(L"a");
    // The centre of the segment on the screen is used, well away from its edges, so that the drag
    // moves the segment as a whole.
    const RECT before = segment.GetScreenRect(client);
    const int x = (before.left + before.right) / 2;
    const int y = (before.top + before.bottom) / 2;
    // A plain click activates it (through the graph); a Ctrl-drag then moves it.
    Mouse(pane, QEvent::MouseMove, x, y, Qt::NoButton);
    Mouse(pane, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    Mouse(pane, QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    // The click activates the segment by way of the graph's queue, which must run before the drag
    // may begin.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(segment.IsActive());
    ASSERT_TRUE(ActiveIn(1, L"a"));
    // Drops the click's own events, so that the first one left belongs to the drag.
    display.events.clear();
    // Moves once more with Ctrl held, so that the pane judges the position anew with that key
    // before the press.
    Mouse(pane, QEvent::MouseMove, x, y, Qt::NoButton, Qt::ControlModifier);
    Mouse(pane, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::ControlModifier);
    Mouse(pane, QEvent::MouseMove, x - 20, y, Qt::LeftButton, Qt::ControlModifier);
    Mouse(pane, QEvent::MouseButtonRelease, x - 20, y, Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents();

    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    segment.GetWorldRect(x0, x1, y0, y1);
    // The drag went 20 pixels to the left, so the left bound must now be below its starting value
    // of 40.
    ASSERT_LT(x0, 40);
    const SMetaSegmentInfo& record = *graph->GetMetaSegmentRecord(0);
    EXPECT_TRUE(record.modified);
    // The bounds are compared as exact doubles, unlike the selection outlines above, which need a
    // tolerance of 0.5.
    EXPECT_DOUBLE_EQ(record.x0, x0);
    EXPECT_DOUBLE_EQ(record.x1, x1);
    double o0 = 0, o1 = 0, oy0 = 0, oy1 = 0;
    graph->GetPlotArea(1)->FindMetaSegment(L"a")->GetWorldRect(o0, o1, oy0, oy1);
    EXPECT_DOUBLE_EQ(o0, x0);
    EXPECT_DOUBLE_EQ(o1, x1);
    EXPECT_DOUBLE_EQ(oy0, y0);
    // One resizing report per step of the drag, then the update of the modified record.
    ASSERT_FALSE(display.events.empty());
    // The value 0 is the index of the only record.
    EXPECT_EQ(display.events.front(), (Event { UWM_SHELL_MSRESIZING, 0, L"" }));
    EXPECT_EQ(display.events.back(), (Event { UWM_SHELL_MSUPDATE, 0, L"" }));
}

TEST_F(GraphPaneEventsTest, KeysBecomeKeyEvents)
{
    MakeGraph(0b001);
    struct Case {
        int key;
        Qt::KeyboardModifiers held;
        long expected; // −1: no event
    };
    // The event value is the key code plus 0x10000 for Ctrl and 0x20000 for Shift: Ctrl with A
    // gives 65 + 65536 = 65601, and both together add 0x30000. The pairs 47 and 48, 135 and 136
    // test the ends of two ranges that are reported without Ctrl.
    const Case cases[] = {
        { 'A', Qt::ControlModifier, 'A' + 0x10000 },
        { 'A', Qt::NoModifier, -1 },
        { 'A', Qt::ShiftModifier, -1 },
        { 116, Qt::NoModifier, 116 }, // F5
        { 9, Qt::ShiftModifier, 9 + 0x20000 },
        { 32, Qt::NoModifier, 32 },
        { 47, Qt::NoModifier, 47 },
        { 48, Qt::NoModifier, -1 },
        { 135, Qt::ControlModifier | Qt::ShiftModifier, 135 + 0x30000 },
        { 136, Qt::NoModifier, -1 },
        { VK_SHIFT, Qt::ShiftModifier, -1 },
        { VK_CONTROL, Qt::ControlModifier, -1 },
    };
    for (const Case& c : cases) {
        display.events.clear();
        // Calls the handler directly with virtual-key codes, so the translation from Qt's keys
        // plays no part here.
        graph->OnKeyDown(c.key, c.held);
        if (c.expected < 0)
            EXPECT_TRUE(display.events.empty()) << c.key;
        else
            EXPECT_EQ(display.events, (std::vector<Event> { { UWM_SHELL_KEY, c.expected, L"" } })) << c.key;
    }
    // Shift and Ctrl themselves, and any key of a graph without display, are not taken.
    EXPECT_FALSE(graph->OnKeyDown(VK_SHIFT, Qt::ShiftModifier));
    // True although a plain A sends no event: the key is swallowed, not passed on.
    EXPECT_TRUE(graph->OnKeyDown('A', Qt::NoModifier));
    graph->SetDisplay(nullptr);
    EXPECT_FALSE(graph->OnKeyDown(116, Qt::NoModifier));
}

// Every key of the script's set that a keyboard of this system can send, from Qt's key to the
// virtual-key code the script has always seen for it (8 Backspace, 9 Tab, 12 Clear, 13 Return,
// 18 Alt, 19 Pause, 27 Escape, 32 to 47 Space to Help, 108 and 110 the numeric pad's separator
// and decimal point, 112 to 135 F1 to F24). A key outside the set is swallowed.
TEST_F(GraphPaneEventsTest, EveryScriptKeyOfTheKeyboardReachesTheScript)
{
    MakeGraph(0b001);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers held;
        long expected; // -1: no event
    };
    // Backtab is how Qt reports Shift with Tab, hence 9 with the Shift bit. Return and Enter share
    // 13. The period and the comma count when they come from the numeric pad and are swallowed
    // otherwise, so the keypad modifier decides between 110 and no event.
    const Case cases[] = {
        { Qt::Key_Backspace, Qt::NoModifier, 8 },
        { Qt::Key_Tab, Qt::NoModifier, 9 },
        { Qt::Key_Backtab, Qt::ShiftModifier, 9 + 0x20000 },
        { Qt::Key_Clear, Qt::KeypadModifier, 12 },
        { Qt::Key_Return, Qt::NoModifier, 13 },
        { Qt::Key_Enter, Qt::KeypadModifier, 13 },
        { Qt::Key_Alt, Qt::NoModifier, 18 },
        { Qt::Key_Pause, Qt::NoModifier, 19 },
        { Qt::Key_Escape, Qt::NoModifier, 27 },
        { Qt::Key_Space, Qt::NoModifier, 32 },
        { Qt::Key_PageUp, Qt::NoModifier, 33 },
        { Qt::Key_PageDown, Qt::NoModifier, 34 },
        { Qt::Key_End, Qt::NoModifier, 35 },
        { Qt::Key_Home, Qt::NoModifier, 36 },
        { Qt::Key_Left, Qt::NoModifier, 37 },
        { Qt::Key_Up, Qt::NoModifier, 38 },
        { Qt::Key_Right, Qt::NoModifier, 39 },
        { Qt::Key_Down, Qt::NoModifier, 40 },
        { Qt::Key_Select, Qt::NoModifier, 41 },
        { Qt::Key_Printer, Qt::NoModifier, 42 },
        { Qt::Key_Execute, Qt::NoModifier, 43 },
        { Qt::Key_Print, Qt::NoModifier, 44 },
        { Qt::Key_SysReq, Qt::AltModifier, 44 },
        { Qt::Key_Insert, Qt::NoModifier, 45 },
        { Qt::Key_Delete, Qt::NoModifier, 46 },
        { Qt::Key_Help, Qt::NoModifier, 47 },
        { Qt::Key_Comma, Qt::KeypadModifier, 108 },
        { Qt::Key_Period, Qt::KeypadModifier, 110 },
        { Qt::Key_F1, Qt::NoModifier, 112 },
        { Qt::Key_F12, Qt::NoModifier, 123 },
        { Qt::Key_F24, Qt::NoModifier, 135 },
        // With Ctrl every key is reported.
        { Qt::Key_A, Qt::ControlModifier, 'A' + 0x10000 },
        { Qt::Key_Escape, Qt::ControlModifier | Qt::ShiftModifier, 27 + 0x30000 },
        // Outside the set: swallowed.
        { Qt::Key_A, Qt::NoModifier, -1 },
        { Qt::Key_CapsLock, Qt::NoModifier, -1 },
        { Qt::Key_Asterisk, Qt::KeypadModifier, -1 },
        { Qt::Key_Period, Qt::NoModifier, -1 },
        { Qt::Key_Comma, Qt::NoModifier, -1 },
    };
    for (const Case& c : cases) {
        display.events.clear();
        // No text: the character's own second event is not what this looks at.
        QKeyEvent press(QEvent::KeyPress, c.key, c.held);
        // Sent as a Qt event to the graph itself, so both the translation of the key and the
        // choice of what to report are exercised.
        QApplication::sendEvent(graph.get(), &press);
        QCoreApplication::sendPostedEvents();
        const std::vector<Event> expected = c.expected < 0
            ? std::vector<Event> {}
            : std::vector<Event> { { UWM_SHELL_KEY, c.expected, L"" } };
        EXPECT_EQ(display.events, expected) << std::hex << c.key << " " << c.held.toInt();
    }
}

TEST_F(GraphPaneEventsTest, AKeyThePaneDoesNotTakeReachesTheScriptWithItsModifiers)
{
    MakeGraph(0b001);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&pane, &ctrlA);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier);
    QApplication::sendEvent(&pane, &f5);
    QCoreApplication::sendPostedEvents();
    // Both keys went to the pane, so these events show that they were handed on with their
    // modifiers: 65 + 0x10000 for Ctrl and A, 116 + 0x20000 for Shift and F5.
    const std::vector<Event> expected { { UWM_SHELL_KEY, 'A' + 0x10000, L"" },
        { UWM_SHELL_KEY, 116 + 0x20000, L"" } };
    EXPECT_EQ(display.events, expected);
}

// Keys typed into a pane that its own key table leaves alone go on to the graph, which
// reports them: Escape, Pause and the numeric pad's decimal point.
TEST_F(GraphPaneEventsTest, EscapeAndPauseTypedInAPaneReachTheScript)
{
    MakeGraph(0b001);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    // keyClick sends a press and a release. Three clicks yield three events, so the releases
    // report nothing.
    QTest::keyClick(&pane, Qt::Key_Escape);
    QTest::keyClick(&pane, Qt::Key_Pause);
    QTest::keyClick(&pane, Qt::Key_Period, Qt::KeypadModifier);
    QCoreApplication::sendPostedEvents();
    const std::vector<Event> expected { { UWM_SHELL_KEY, 27, L"" }, { UWM_SHELL_KEY, 19, L"" },
        { UWM_SHELL_KEY, 110, L"" } };
    EXPECT_EQ(display.events, expected);
}

TEST_F(GraphPaneEventsTest, CharactersAndTheWheelReachTheScript)
{
    MakeGraph(0b001);
    // A printable character typed on the graph is the second KEY event; a blank is not.
    for (const QString& text : { QStringLiteral("a"), QStringLiteral(" ") }) {
        QKeyEvent key(
            QEvent::KeyPress, text == QStringLiteral("a") ? Qt::Key_A : Qt::Key_Space, Qt::NoModifier, text);
        // The letter is outside the key set and gives just a character event; the blank is inside
        // it and gives just a key event.
        QApplication::sendEvent(graph.get(), &key);
    }
    // The wheel (a pane leaves it to the graph): delta high, key flags low.
    QWheelEvent wheel(QPointF(5, 5), graph->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // The wheel event carries an angle of −120, one notch towards the user, with Ctrl held.
    QApplication::sendEvent(graph.get(), &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    const std::vector<Event> expected {
        { UWM_SHELL_CHAR, 'a', L"" },
        { UWM_SHELL_KEY, ' ', L"" },
        { UWM_SHELL_WHEEL, static_cast<long>((0xFF88u << 16) | MK_CONTROL), L"" },
    };
    EXPECT_EQ(display.events, expected);
}

TEST_F(GraphPaneEventsTest, CtrlInAnyWidgetOfTheWindowReachesTheGraphsPanes)
{
    MakeGraph(0b001);
    graph->Layout(0); // as when shown
    // A child on the stack: it is destroyed at the end of the test, before the fixture deletes the
    // graph, and so leaves its parent in time.
    QWidget other(graph.get()); // another widget of the window, say a dialog control
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    SMetaSegmentInfo info = Segment(L"a", 0b001, 40, 70);
    info.mode = MS_MODE_MOVABLE;
    graph->SetMetaSegment(info);
    const RECT r = pane.FindMetaSegment(L"a")->GetScreenRect(pane.GetClientRect());
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    Mouse(pane, QEvent::MouseMove, x, y, Qt::NoButton);
    ASSERT_EQ(pane.GetHoverCode(), HOVER_META_SEGMENT);
    // The cursor shape without Ctrl, kept to compare with the shapes during and after the key
    // press.
    const int plain = pane.GetMouseCursorCode();
    // The key events go to the other widget and the pane gets no further mouse event, so the real
    // pointer is put over the segment. The check after it makes sure that the platform did move
    // the pointer there.
    QCursor::setPos(pane.mapToGlobal(QPoint(x, y)));
    ASSERT_EQ(pane.mapFromGlobal(QCursor::pos()), QPoint(x, y));

    CModifierKeyFilter filter;
    // A filter on the application sees the events of all its widgets, which is how a key pressed
    // elsewhere can reach the pane.
    QApplication::instance()->installEventFilter(&filter);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(&other, &down);
    const int withCtrl = pane.GetMouseCursorCode();
    // On the release of Ctrl the modifiers no longer include it, so the event is built with none.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(&other, &up);
    const int after = pane.GetMouseCursorCode();
    // Taken out again so that events of later tests do not pass through a filter local to this
    // one.
    QApplication::instance()->removeEventFilter(&filter);

    EXPECT_NE(withCtrl, plain) << "Ctrl makes the segment movable under the mouse";
    EXPECT_EQ(after, plain);
}

} // namespace
} // namespace qor
