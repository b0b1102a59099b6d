// The display window on the GUI thread: its start from a shell, frame kinds, the requests of
// its map, the events it posts, and its end with the busy counter and the modal gate.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <atomic>
#include <cstdio>
#include <thread>

#include "base/codes/ErrorCode.h"
#include "base/shell/ShellMessages.h"
#include "runtime/items/ShellTable.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/display/DisplayModalScope.h"
#include "zelgraph/display/SPToolBar.h"
#include "zelgraph/window/RequestTicket.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// Starts display windows, sends them request structs and checks the outcome in three places: the
// Qt window, the snapshot and the events that arrive for the script. Plain requests go through
// SendRequest, which comes back with the answer. Where the moment of handling matters, a test
// carries the struct in an SGuiRequest, resets its event, posts it and waits for the event to be
// set. Layout and settings are changed in a fixed order: begin returns an edit copy, the copy is
// filled inside OnShell, and end with 1 commits it.
class DisplayFrameTest : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the world is new as well and display
    // names such as d can be used again without a clash.
    CDisplayWorld world;
};

// ---- start and frame kinds -----------------------------------------------------------------

TEST_F(DisplayFrameTest, StartMakesTheHiddenWindowAndHandsTheShellIn)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), QStringLiteral("display_d"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Demo"));
    // Starting a display creates the window but does not show it; that takes an SDisplayShow
    // request.
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->GetWindowState(), WINDOWSTATE_HIDDEN);
    // The shell is set: its events arrive as the DISPLAY item's.
    d->NotifyShell(d->Sender(), UWM_SHELL_KEY, 65, nullptr);
    // The text after the number is the character without Shift: 65 gives a small a, while 131137,
    // which is 65 with the Shift bit 131072, gives a capital A in the key test below.
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d KEY*"), L"DISPLAY d KEY 65 a");
    EXPECT_EQ(world.Displays().Displays(), std::vector<CSPDisplayFrame*> { d });
}

// One row holds the flags given at the start and what must come of them. closeButton is compared
// only in rows where dialog is true, so its value in the other rows decides nothing.
struct SFrameKindCase {
    int flags;
    bool dialog;
    bool frameless;
    bool closeButton;
    bool graphArea;
    const wchar_t* title;
};

TEST_F(DisplayFrameTest, FrameKindsChooseTheWindowAndTheGraphArea)
{
    const SFrameKindCase cases[] = {
        { 0, false, false, true, true, L"Demo" },
        { 1, true, false, true, false, L"Demo" },
        { 2, true, false, false, false, L"" },
        { 4, false, true, true, true, L"Demo" },
        // The joystick flag keeps the frame of the kind.
        { 0x11, true, false, true, false, L"Demo" },
    };
    // The displays of earlier rows are still open when the next one starts, so each gets a name of
    // its own, k0 to k4.
    int n = 0;
    for (const SFrameKindCase& c : cases) {
        SCOPED_TRACE(c.flags);
        CSPDisplayFrame* d = StartDisplay(world, L"k" + std::to_wstring(n++), { .flags = c.flags });
        ASSERT_NE(d, nullptr);
        const Qt::WindowFlags flags = d->windowFlags();
        // Qt's window types share bits, and Qt::Dialog contains the bit of Qt::Window. A plain
        // test with & would therefore be true for an ordinary window too; the type has to be
        // masked out and compared as a whole.
        EXPECT_EQ((flags & Qt::WindowType_Mask) == Qt::Dialog, c.dialog);
        EXPECT_EQ((flags & Qt::FramelessWindowHint) != 0, c.frameless);
        if (c.dialog) {
            EXPECT_EQ((flags & Qt::WindowCloseButtonHint) != 0, c.closeButton);
        }
        // The dialog kinds have no graph area, so their container count is 0 instead of 1.
        EXPECT_EQ(d->GetGraphContainerCount(), c.graphArea ? 1 : 0);
        EXPECT_EQ(d->windowTitle().toStdWString(), c.title);
        // The flags are kept as they were given: 0x11 comes back whole although its window looks
        // like that of 1.
        EXPECT_EQ(d->GetSnapshot().flags, c.flags);
    }
}

TEST_F(DisplayFrameTest, AnInvalidKindIsToldAndMakesNoWindow)
{
    // The guard has to stand before the start is tried, since it records the error box that the
    // failing start asks for.
    CPromptGuard boxes;
    EXPECT_EQ(StartDisplay(world, L"x", { .kind = 6 }), nullptr);
    EXPECT_EQ(boxes.prompt.AskedCount(), 1);
    EXPECT_EQ(boxes.prompt.LastRequest().text,
        L"CSPDisplay::Create - No class can be specified - invalid nIcon value.");
    // A refused start must leave nothing behind in the list of displays.
    EXPECT_TRUE(world.Displays().Displays().empty());
}

TEST_F(DisplayFrameTest, OnlyAFrameWithFlagsTakesDroppedFiles)
{
    CSPDisplayFrame* plain = StartDisplay(world, L"p");
    // The two windows differ in their flags alone, so it is the flags that decide whether drops
    // are accepted.
    CSPDisplayFrame* dropping = StartDisplay(world, L"f", { .flags = 0x40 });
    EXPECT_FALSE(plain->acceptDrops());
    EXPECT_TRUE(dropping->acceptDrops());
}

// ---- requests --------------------------------------------------------------------------------

TEST_F(DisplayFrameTest, PlacementIsTheClientAreaReadBackAsSet)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    // The first value is the show state and the second the enabled flag. 5 with 1 ends as ENABLED,
    // 5 with 0 ends as VISIBLE with the window disabled, and 0 with 1 ends as HIDDEN.
    SendRequest(world, d, SDisplayShow { 5, 1, 0 });
    SendRequest(world, d, SDisplaySetPlacement { 10, 10, 400, 300 });
    EXPECT_EQ(d->GetSnapshot().placement, (SDisplayPlacement { 10, 10, 400, 300 }));
    // geometry() leaves the window frame out, so equality with the request shows that the
    // placement means the client area and not the outer rectangle.
    EXPECT_EQ(d->geometry(), QRect(10, 10, 400, 300));
    EXPECT_EQ(d->GetWindowState(), WINDOWSTATE_ENABLED);
    // Hidden first, then placed: the placement stays while hidden.
    SendRequest(world, d, SDisplayShow { 0, 1, 0 });
    SendRequest(world, d, SDisplaySetPlacement { 20, 20, 300, 200 });
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->GetWindowState(), WINDOWSTATE_HIDDEN);
    EXPECT_EQ(d->GetSnapshot().placement, (SDisplayPlacement { 20, 20, 300, 200 }));
}

// A request number without a row, inside the display's range (the dialog's fit notice is no
// request) or outside it (a graph's request, numbers beyond the last), is answered "not
// supported"; the display goes on answering its own requests.
TEST_F(DisplayFrameTest, ARequestWithoutAHandlerIsAnsweredNotSupported)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    ASSERT_NE(d, nullptr);
    for (const unsigned message :
        { UWM_DISPLAY_FIT_TO_DIALOG, UWM_GRAPH_RESUME_REDRAW, UWM_DISPLAY_EDIT_COMMAND + 1, 0x2000u }) {
#ifndef NDEBUG
        // GoogleTest allows one capture of stderr at a time, so the capture started here has to be
        // fetched again before the next turn of the loop.
        testing::internal::CaptureStderr();
#endif
        // Whatever it carries, the answer reaches the carried request.
        SDisplaySetShowState probe { 300, -1 };
        EXPECT_TRUE(SendRequestAs(world, d, message, probe));
        // The probe went out with -1 in its result, so finding kNotSupported there shows that the
        // answer was written into the struct that was sent.
        EXPECT_EQ(probe.result, kNotSupported) << std::hex << message;
#ifndef NDEBUG
        // Debug builds name the number once.
        const std::string log = testing::internal::GetCapturedStderr();
        // 80 characters are enough for any 32-bit number: ten hexadecimal characters with the 0x
        // and ten decimal digits make a line of 66.
        char line[80];
        // The number stands in the log twice, in hexadecimal and in decimal: 0x2000 is logged as
        // 0x2000 (8192).
        std::snprintf(
            line, sizeof line, "display request 0x%04X (%u): no handler, answered 157\n", message, message);
        EXPECT_NE(log.find(line), std::string::npos) << log;
        // find and rfind agree when the line occurs exactly once. They also agree, both at npos,
        // when it does not occur, which is why the check above has to come first.
        EXPECT_EQ(log.find(line), log.rfind(line)) << log;
#endif
    }
    SendRequest(world, d, SDisplaySetPlacement { 10, 10, 400, 300 });
    EXPECT_EQ(d->GetSnapshot().placement, (SDisplayPlacement { 10, 10, 400, 300 }));
}

// A number the display knows that comes with another request's struct (a sender out of step)
// runs no handler: it is answered "not supported" and the display stays as it was.
TEST_F(DisplayFrameTest, ARequestWithAnotherRequestsStructIsAnsweredNotSupported)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    ASSERT_NE(d, nullptr);
    const SDisplayPlacement before = d->GetSnapshot().placement;
    // The value 5 would show a window in a real show request, so a handler that ran on this struct
    // by mistake would be noticed in the visibility check at the end.
    SDisplaySetShowState probe { 5, -1 };
    EXPECT_TRUE(SendRequestAs(world, d, UWM_DISPLAY_SHOW, probe));
    EXPECT_EQ(probe.result, kNotSupported);
    // The last value presets the result to -1. Read as a placement, the other three would move the
    // window, which the comparison with the earlier placement would catch.
    SDisplayShow show { 5, 1, 0, -1 };
    EXPECT_TRUE(SendRequestAs(world, d, UWM_DISPLAY_SET_PLACEMENT, show));
    EXPECT_EQ(show.result, kNotSupported);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->GetSnapshot().placement, before);
}

// A row is made only from a handler of exactly its request type, a member function as well as
// a free one.
struct SRowTarget {
    void OnShow(SDisplayShow&, CRequestTicket&) { }
    // Takes the envelope and not a request struct. It is here to show that a handler with such a
    // general parameter gives no row.
    void OnAnything(SGuiRequest&, CRequestTicket&) { }
};
// The body is empty because the handler is never called; the checks below look at its signature
// only.
void HandleCreateGraph(CSPDisplayFrame&, SDisplayCreateGraph&, CRequestTicket&)
{
}
// True when the call to RequestRow is a valid expression. This works only as long as RequestRow
// refuses a handler through its constraints or signature: a static_assert inside its body would
// stop the compilation instead of making the concept false.
template <class Target, class R, auto Handler>
concept MakesRow = requires
{
    RequestRow<Target, R, Handler>();
};
static_assert(MakesRow<SRowTarget, SDisplayShow, &SRowTarget::OnShow>);
static_assert(!MakesRow<SRowTarget, SDisplaySetShowState, &SRowTarget::OnShow>);
static_assert(!MakesRow<SRowTarget, SDisplayShow, &SRowTarget::OnAnything>);
static_assert(MakesRow<CSPDisplayFrame, SDisplayCreateGraph, &HandleCreateGraph>);
static_assert(!MakesRow<CSPDisplayFrame, SDisplayDeleteGraph, &HandleCreateGraph>);
// The request type fits here but the target does not: the free handler takes a CSPDisplayFrame,
// and the row is asked for an SRowTarget.
static_assert(!MakesRow<SRowTarget, SDisplayCreateGraph, &HandleCreateGraph>);

TEST_F(DisplayFrameTest, ShowStatesAndTheDisabledState)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplayShow { 5, 0, 0 });
    EXPECT_EQ(d->GetWindowState(), WINDOWSTATE_VISIBLE);
    EXPECT_FALSE(d->isEnabled());
    // The three states are requested one after the other on the same window, so each check also
    // shows that the state before it was replaced.
    SendRequest(world, d, SDisplaySetShowState { 3 });
    EXPECT_EQ(d->GetSnapshot().showState, SHOWSTATE_MAXIMIZED);
    SendRequest(world, d, SDisplaySetShowState { 9 });
    EXPECT_EQ(d->GetSnapshot().showState, SHOWSTATE_RESTORED);
    SendRequest(world, d, SDisplaySetShowState { 6 });
    EXPECT_EQ(d->GetSnapshot().showState, SHOWSTATE_MINIMIZED);
}

TEST_F(DisplayFrameTest, AFullScreenLayoutKeepsItsPlaceButAnswers)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplaySetPlacement { 10, 10, 400, 300 });
    auto* edit = SendRequest(world, d, SDisplayBeginLayout {});
    ASSERT_NE(edit, nullptr);
    // This changes the edit copy alone. The window goes to full screen only when the copy is
    // committed by the next request.
    world.OnShell([edit](CShell&) { edit->m_bFullScreen = 1; });
    SendRequest(world, d, SDisplayEndLayout { 1 });
    EXPECT_TRUE(d->IsInFullScreen());
    EXPECT_FALSE(d->isVisible()); // full screen leaves the visibility alone
    // In full screen the request still returns to its sender, but the numbers are dropped and the
    // snapshot keeps the placement from before.
    SendRequest(world, d, SDisplaySetPlacement { 50, 50, 200, 100 });
    EXPECT_EQ(d->GetSnapshot().placement, (SDisplayPlacement { 10, 10, 400, 300 }));
}

TEST_F(DisplayFrameTest, CentringMovesTheWindowToTheMiddleOfTheScreenUnderTheMouse)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplaySetPlacement { 0, 0, 200, 100 });
    QScreen* screen = QGuiApplication::primaryScreen();
    // The screen is chosen by the mouse position, so the cursor is put on the primary screen to
    // make the expected rectangle known.
    QCursor::setPos(screen->geometry().center());
    SendRequest(world, d, SDisplayCenter {});
    const QRect area = screen->geometry();
    // Half of the space left over goes to each side. On a screen of 800 by 600 at 0,0 the window
    // of 200 by 100 would stand at 300,250.
    EXPECT_EQ(d->geometry(),
        QRect(area.left() + (area.width() - 200) / 2, area.top() + (area.height() - 100) / 2, 200, 100));
}

TEST_F(DisplayFrameTest, EditCopiesStayUntilCommitted)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    auto* first = SendRequest(world, d, SDisplayBeginLayout {});
    ASSERT_NE(first, nullptr);
    // The pointer leads to the display's own edit copy, which is filled in place; nothing has to
    // be handed back with the end request.
    world.OnShell([first](CShell&) {
        first->m_nCells = 2;
        first->m_cells[0].m_dEnd = 0.5;
        first->m_cells[1].m_dEnd = 1.0;
    });
    // Without commit the copy, changes and all, is the one the next begin returns.
    SendRequest(world, d, SDisplayEndLayout { 0 });
    // Two cells are already in the copy, but the layout in use still has none, as the end request
    // carried 0.
    EXPECT_EQ(d->GetLayout().m_nCells, 0);
    EXPECT_EQ(SendRequest(world, d, SDisplayBeginLayout {}), first);
    SendRequest(world, d, SDisplayEndLayout { 1 });
    // The commit has to reach both readers, the layout of the frame and the one in the snapshot.
    EXPECT_EQ(d->GetLayout().m_nCells, 2);
    EXPECT_EQ(d->GetSnapshot().layout.m_nCells, 2);
    EXPECT_EQ(d->GetLayout().m_nReserved, 5);

    // Settings have an edit copy of their own and follow the same begin, change and end as the
    // layout.
    auto* settings = SendRequest(world, d, SDisplayBeginSettings {});
    ASSERT_NE(settings, nullptr);
    world.OnShell([settings](CShell&) { settings->m_crBack1 = { 0x102030, 0xFFFFFF }; });
    SendRequest(world, d, SDisplayEndSettings { 1 });
    EXPECT_EQ(d->GetSettings().m_crBack1, (ColorPair { 0x102030, 0xFFFFFF }));
}

TEST_F(DisplayFrameTest, CreatedGraphsComeBackInTheResultAndTakeTheDisplaysAppearance)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    auto* layout = SendRequest(world, d, SDisplayBeginLayout {});
    world.OnShell([layout](CShell&) {
        // The graph is to go into a cell split in two, so that both the cell number and the place
        // within the cell matter in the request.
        layout->m_nCells = 2;
        layout->m_cells[0].m_dEnd = 0.5f;
        layout->m_cells[1].m_dEnd = 1.0f;
        layout->m_cells[1].m_nKind = LAYOUTCELL_PAIR;
        layout->m_cells[1].m_dSplit = 0.5;
    });
    SendRequest(world, d, SDisplayEndLayout { 1 });
    auto* settings = SendRequest(world, d, SDisplayBeginSettings {});
    world.OnShell([settings](CShell&) { settings->m_crBack2 = { 0x0000FF, 0x00FF00 }; });
    SendRequest(world, d, SDisplayEndSettings { 1 });

    // Cell 1, place 1. The same two numbers appear in the object name graph11, by which the widget
    // is found below.
    auto* made = SendRequest(world, d, SDisplayCreateGraph { 1, 1, 0 });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetLayoutCellGraph(d->GetSnapshot().layout, 1, 1), made);
    auto* graph = world.Find<CSPGraph>(QStringLiteral("graph11"));
    ASSERT_NE(graph, nullptr);
    // The request returns a CGraphWindow pointer. The found widget is converted to that type
    // first, because the address of a base part can differ from that of the whole object.
    EXPECT_EQ(static_cast<CGraphWindow*>(graph), made);
    EXPECT_EQ(graph->GetDisplay(), static_cast<CSPDisplay*>(d));
    // A taken place makes nothing.
    EXPECT_EQ(SendRequest(world, d, SDisplayCreateGraph { 1, 1, 0 }), nullptr);
    // The committed layout has the cells 0 and 1, so cell 2 is outside it and the request gives
    // null as for a taken place.
    EXPECT_EQ(SendRequest(world, d, SDisplayCreateGraph { 2, 0, 0 }), nullptr);

    // The display's settings reach a graph when they are committed.
    settings = SendRequest(world, d, SDisplayBeginSettings {});
    // The graph exists already at this point, so the new values have to be passed on to it by the
    // commit and cannot come from its creation.
    world.OnShell([settings](CShell&) {
        settings->m_crBack1 = { 0x123456, 0x654321 };
        settings->m_nGridLines = 5;
    });
    SendRequest(world, d, SDisplayEndSettings { 1 });
    EXPECT_EQ(graph->GetSettings()->frameBackground, (ColorPair { 0x123456, 0x654321 }));
    // This pair was committed before the graph was made and left alone by the second edit. It
    // shows that the graph took it over when it was created and that the later commit did not
    // reset it.
    EXPECT_EQ(graph->GetSettings()->plotBackground, (ColorPair { 0x0000FF, 0x00FF00 }));
    EXPECT_EQ(graph->GetSettings()->gridMask, 5);
    EXPECT_EQ(graph->GetSettings()->titleShown, 1);

    SendRequest(world, d, SDisplayDeleteGraph { made });
    // The widget is gone by the time the request has returned, and the place in the layout is
    // cleared with it, so no pointer to the deleted graph remains there.
    EXPECT_EQ(world.Find<CSPGraph>(QStringLiteral("graph11")), nullptr);
    EXPECT_EQ(GetLayoutCellGraph(d->GetSnapshot().layout, 1, 1), nullptr);
}

TEST_F(DisplayFrameTest, RequestsOfMissingPartsAnswerTheirCodes)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    // Nothing was put on this display, so no item has the id 0xFFF. The answer depends on the
    // request: list edit and edit command give kNoSuchControl, connecting gives 1, and setting
    // items or state gives 0.
    EXPECT_EQ(SendRequest(world, d, SDisplayStartListEdit { 0xFFF }), kNoSuchControl);
    EXPECT_EQ(SendRequest(world, d, SDisplayEditCommand { 0xFFF }), kNoSuchControl);
    EXPECT_EQ(SendRequest(world, d, SDisplayConnectDialogItem { 0xFFF }), 1);
    EXPECT_EQ(SendRequest(world, d, SDisplaySetDialogItems { 0xFFF, 0, nullptr, 0 }), 0);
    EXPECT_EQ(SendRequest(world, d, SDisplaySetDialogState { 0xFFF }), 0);
    EXPECT_EQ(SendRequest(world, d, SDisplayGetActiveGraph {}), nullptr);
    // A create request without its item record makes nothing.
    EXPECT_EQ(SendRequest(world, d, SDisplayCreateDialogItem {}), 1);
    // No widget of the display had the focus: -1.
    SDisplayGetDialogFocus focus { 0 };
    SendRequest(world, d, focus);
    // The struct was sent with 0, so the -1 must have been written by the answer.
    EXPECT_EQ(focus.focus, -1);
}

// ---- shell items -----------------------------------------------------------------------------

TEST_F(DisplayFrameTest, AShellItemFoundThroughTheFrameOutlivesItsDelete)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(world.Run(L"NEW TABLE T"), L"0");
    CItemRef ref = d->FindShellItem(L"T", ITEM_TABLE);
    ASSERT_NE(ref.Get(), nullptr);
    // Both the name and the type have to match. T exists, but as a table, so asking for a file
    // finds nothing; the name of the display is not found this way either.
    EXPECT_EQ(d->FindShellItem(L"T", ITEM_FILE).Get(), nullptr);
    EXPECT_EQ(d->FindShellItem(L"d", ITEM_DISPLAY).Get(), nullptr);

    EXPECT_EQ(world.Run(L"DELETE T"), L"0");
    EXPECT_EQ(d->FindShellItem(L"T", ITEM_TABLE).Get(), nullptr);
    // The shell's share went with the item; the frame's caller still reads the table.
    auto* table = static_cast<CShellTable*>(ref.Get());
    // The one share left is that of ref. The table lives until ref lets go of it, although the
    // shell no longer knows the name.
    EXPECT_EQ(table->GetShareCount(), 1);
    const CShellTableLock hold(*table);
    EXPECT_EQ(table->GetNumEntries(), 0);
}

// ---- requests that no handler ran ------------------------------------------------------------

TEST_F(DisplayFrameTest, ARequestToAWindowDestroyedBeforeItsHandlerRanIsAnswered0)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    // The script forgot the display, which goes with the program.
    ForgetDisplay(world, L"d");
    // Gives the result a pointer that is not null at the start, so that the null at the end can
    // only come from the answer.
    SDisplaySettings stale;
    SDisplayBeginSettings begin { &stale };
    SGuiRequest request;
    request.Carry(begin);
    // The event is cleared before posting; otherwise an event still set could pass for an answer.
    request.m_event.Reset();
    // Queued, and the window goes before the GUI thread handles it.
    ASSERT_TRUE(d->PostRequest(SDisplayBeginSettings::kId, request));
    // No messages are pumped between the post and this call, so the request is still in the queue
    // when the window is destroyed. Without an answer at that point its sender would wait forever.
    world.Displays().Shutdown();
    EXPECT_TRUE(request.m_event.IsSet());
    EXPECT_EQ(begin.result, nullptr);
}

TEST_F(DisplayFrameTest, AClosingDisplayAnswersEveryRequestWith0)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    d->SetClosing();
    // An open display returns an edit copy for this request. Once it is closing it returns null,
    // even though the window still exists.
    EXPECT_EQ(SendRequest(world, d, SDisplayBeginLayout {}), nullptr);
}

// ---- the end of a display --------------------------------------------------------------------

TEST_F(DisplayFrameTest, EndDisplayDestroysTheWindowOnALaterTurnOnceNothingIsBusy)
{
    // A QPointer becomes null when its object is destroyed, so the end of the window can be
    // observed without touching freed memory.
    QPointer<CSPDisplayFrame> d = StartDisplay(world, L"d");
    std::atomic<bool> release { false };
    std::atomic<bool> entered { false };
    // A background worker drawing for one of its graphs.
    std::thread worker([&, display = static_cast<CSPDisplay*>(d.data())] {
        // Counts as busy until the lambda returns, that is until release is set. While the worker
        // runs, the test uses EXPECT and no ASSERT: leaving the function early would destroy a
        // std::thread that is not joined, which ends the program.
        CDisplayBusy busy(display);
        entered = true;
        while (!release)
            std::this_thread::yield();
    });
    // The worker must be counted as busy before the display is told to end; otherwise the window
    // could be gone before the counter has any effect.
    while (!entered)
        std::this_thread::yield();
    ForgetDisplay(world, L"d");
    world.Displays().EndDisplay(d);
    EXPECT_NE(d, nullptr); // not at once
    // Gives the window at least 100 ms of event handling, 20 turns of 5 ms, in which it could go
    // too early.
    for (int i = 0; i < 20; ++i) {
        CDisplayWorld::Pump();
        QTest::qWait(5);
    }
    EXPECT_NE(d, nullptr);
    EXPECT_TRUE(d->IsClosing());
    release = true;
    // After the join the busy count of the worker is certainly released, so the wait below depends
    // on the display alone.
    worker.join();
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return d.isNull(); }));
    EXPECT_TRUE(world.Displays().Displays().empty());
}

TEST_F(DisplayFrameTest, AModalDisplayDisablesItsOwnerUntilItEnds)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplayShow { 5, 1, 0 });
    // An owned display that is not modal leaves its owner alone.
    QPointer<CSPDisplayFrame> o = StartDisplay(world, L"o", { .parent = d });
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(d->isEnabled());
    ASSERT_NE(o->windowHandle(), nullptr);
    // The owner is set on the native window, which exists although the owned display has not been
    // shown yet.
    EXPECT_EQ(o->windowHandle()->transientParent(), d->windowHandle());

    QPointer<CSPDisplayFrame> e = StartDisplay(world, L"e", { .flags = 1, .parent = d, .modal = true });
    ASSERT_NE(e, nullptr);
    // The owner is disabled but stays on the screen, so its state falls from ENABLED to VISIBLE
    // and returns to ENABLED when the modal display is gone.
    EXPECT_FALSE(d->isEnabled());
    EXPECT_EQ(d->GetWindowState(), WINDOWSTATE_VISIBLE);
    ForgetDisplay(world, L"e");
    world.Displays().EndDisplay(e);
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return e.isNull(); }));
    EXPECT_TRUE(d->isEnabled());
    EXPECT_EQ(d->GetWindowState(), WINDOWSTATE_ENABLED);
}

TEST_F(DisplayFrameTest, ClosingWithoutAShellEndsTheDisplay)
{
    QPointer<CSPDisplayFrame> d = StartDisplay(world, L"d");
    ForgetDisplay(world, L"d");
    // With a shell, close() merely sends an event and the window stays. Without one there is no
    // script to ask, so the same call has to end the display.
    d->SetShell(nullptr);
    d->close();
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return d.isNull(); }));
}

// ---- the modal gate --------------------------------------------------------------------------

TEST_F(DisplayFrameTest, ARequestToAnotherDisplayIsAnsweredWhileOneShowsABox)
{
    CSPDisplayFrame* a = StartDisplay(world, L"a");
    CSPDisplayFrame* b = StartDisplay(world, L"b");
    SDisplayBeginLayout beginA;
    SDisplayBeginLayout beginB;
    // Both requests are open at the same time, so each needs its own envelope and its own event.
    SGuiRequest toA;
    SGuiRequest toB;
    toA.Carry(beginA);
    toB.Carry(beginB);
    {
        // B's handler shows a box: the loop below stands for the box's.
        CDisplayModalScope modal(b);
        toB.m_event.Reset();
        toA.m_event.Reset();
        // The gated display gets its request first. If the gate held back the whole queue, the
        // request to the other display behind it would not be answered either.
        ASSERT_TRUE(b->PostRequest(UWM_DISPLAY_BEGIN_LAYOUT, toB));
        ASSERT_TRUE(a->PostRequest(UWM_DISPLAY_BEGIN_LAYOUT, toA));
        EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return toA.m_event.IsSet(); }));
        EXPECT_NE(beginA.result, nullptr);
        // Ten more turns of the loop give the held request a chance to slip through before the
        // check that it did not.
        for (int i = 0; i < 10; ++i)
            CDisplayWorld::Pump();
        EXPECT_FALSE(toB.m_event.IsSet());
    }
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return toB.m_event.IsSet(); }));
    // The copy is still open, so another begin returns the same pointer. This shows that the held
    // request was really handled and not merely answered with 0.
    EXPECT_EQ(beginB.result, b->BeginLayoutEdit());
}

TEST_F(DisplayFrameTest, HeldMessagesReplayInTheirOrder)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SGuiRequest first;
    SGuiRequest second;
    // The two placements differ in all numbers, so the final geometry tells which one was applied
    // last.
    SDisplaySetPlacement placements[] = { { { 10, 10, 100, 100 } }, { { 20, 20, 200, 200 } } };
    first.Carry(placements[0]);
    second.Carry(placements[1]);
    {
        CDisplayModalScope modal(d);
        for (SGuiRequest* request : { &first, &second }) {
            request->m_event.Reset();
            ASSERT_TRUE(d->PostRequest(UWM_DISPLAY_SET_PLACEMENT, *request));
        }
        for (int i = 0; i < 10; ++i)
            CDisplayWorld::Pump();
        EXPECT_FALSE(first.m_event.IsSet());
        EXPECT_FALSE(second.m_event.IsSet());
    }
    // The wait is for the second request alone. If the order is kept, the first must be finished
    // by then, which the next line checks.
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return second.m_event.IsSet(); }));
    EXPECT_TRUE(first.m_event.IsSet());
    // The later placement is the one that stays.
    EXPECT_EQ(d->geometry(), QRect(20, 20, 200, 200));
}

// ---- events ----------------------------------------------------------------------------------

struct SKeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const wchar_t* event;
};

TEST_F(DisplayFrameTest, KeysOnTheFrameBecomeKeyEvents)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplayShow { 5, 1, 0 });
    // The modifier sits above the low 16 bits: Ctrl adds 65536 and Shift adds 131072. A is 65, so
    // Ctrl+A is 65601 and Shift+A is 131137. The text that follows has a C in front for Ctrl.
    const SKeyCase cases[] = {
        { Qt::Key_F1, Qt::NoModifier, L"DISPLAY d KEY 112 F1" },
        { Qt::Key_A, Qt::ControlModifier, L"DISPLAY d KEY 65601 Ca" },
        { Qt::Key_A, Qt::ShiftModifier, L"DISPLAY d KEY 131137 A" },
    };
    for (const SKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        QTest::keyClick(d, c.key, c.modifiers);
        world.Settle();
        const std::vector<std::wstring> events = world.Events();
        // keyClick sends a press and a release, and the two together may give just one event. The
        // count is taken before WaitForEvent, which takes the event out of the list.
        EXPECT_EQ(std::count(events.begin(), events.end(), c.event), 1);
        EXPECT_EQ(world.WaitForEvent(c.event), c.event);
    }
    // Shift and Ctrl alone are no keys for scripts.
    QTest::keyClick(d, Qt::Key_Shift);
    QTest::keyClick(d, Qt::Key_Control);
    world.Settle();
    EXPECT_TRUE(world.Events().empty());
}

TEST_F(DisplayFrameTest, AKeyAChildIgnoresDoesNotReachTheFrame)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplayShow { 5, 1, 0 });
    // A plain QWidget ignores key presses, and Qt then offers an ignored key to the parent, here
    // the frame.
    auto* child = new QWidget(d);
    child->setObjectName(QStringLiteral("child"));
    QTest::keyClick(child, Qt::Key_F2);
    // Sent to the frame itself as a counter-check: F3 arrives as 114, so the missing 113 for F2 is
    // not due to events being lost in general.
    QTest::keyClick(d, Qt::Key_F3);
    world.Settle();
    EXPECT_EQ(world.Events(), std::vector<std::wstring> { L"DISPLAY d KEY 114 F3" });
}

TEST_F(DisplayFrameTest, AltF4AndTheCloseButtonAskTheScriptAndTheWindowStays)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplayShow { 5, 1, 0 });
    d->close();
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d CLOSE*"), L"DISPLAY d CLOSE 0");
    EXPECT_TRUE(d->isVisible());
    // Alt+F4 leads to the same event as the close button, and again the script decides what
    // happens to the window.
    QTest::keyClick(d, Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d CLOSE*"), L"DISPLAY d CLOSE 0");
    EXPECT_TRUE(d->isVisible());
}

TEST_F(DisplayFrameTest, TheWheelReportsItsDeltaAndKeys)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    SendRequest(world, d, SDisplayShow { 5, 1, 0 });
    // The delta of -120 is 0xFF88 as a 16-bit word and goes into the upper half of the first
    // number; the lower half is 8 with Ctrl held. Together that is -120 * 65536 + 8 = -7864312.
    QWheelEvent wheel(QPointF(5, 5), d->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(d, &wheel);
    // The delta, then Ctrl, Shift, left and right button.
    EXPECT_EQ(world.WaitForEvent(L"DISPLAY d WHEEL*"),
        L"DISPLAY d WHEEL " + std::to_wstring((0xFF88 << 16) | 8) + L" -120 1 0 0 0");
}

// A drag that enters the window and drops there.
void DropOn(QWidget* target, QMimeData& data)
{
    // The events keep a pointer to the data and no copy, so the caller's object has to live until
    // both have been delivered. sendEvent delivers at once, which makes a local object sufficient.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

TEST_F(DisplayFrameTest, DroppedLocalFilesBecomeATableForTheScript)
{
    CScratchFolder folder;
    const std::wstring file = folder.File("dropped.txt");
    CSPDisplayFrame* f = StartDisplay(world, L"f", { .flags = 0x40 });
    QMimeData data;
    // One local file and one web address are dropped together. Only the local file may reach the
    // table, hence the single entry expected below.
    data.setUrls({ QUrl::fromLocalFile(QString::fromStdWString(file)),
        QUrl(QStringLiteral("https://example.org/x")) });
    DropOn(f, data);
    const std::optional<std::wstring> event = world.WaitForEvent(L"DISPLAY f DROPFILE *");
    ASSERT_TRUE(event.has_value());
    // The table is made for the drop and its name is not known beforehand, so it is cut out of the
    // event text behind the fixed part.
    const std::wstring table = event->substr(std::wstring(L"DISPLAY f DROPFILE ").size());
    world.OnShell([&](CShell& shell) {
        auto* node = shell.FindItemNode(table, ITEM_TABLE);
        ASSERT_NE(node, nullptr);
        std::wstring text;
        auto* t = static_cast<CShellTable*>(node->data);
        EXPECT_EQ(t->GetNumEntries(), 1);
        EXPECT_TRUE(t->GetText(0, 0, text));
        EXPECT_EQ(text, file);
    });

    // A display made without flags takes no drop.
    CSPDisplayFrame* p = StartDisplay(world, L"p");
    DropOn(p, data);
    world.Settle();
    EXPECT_TRUE(world.Events().empty());
}

TEST_F(DisplayFrameTest, NoEventReachesAShellThatWentAway)
{
    CSPDisplayFrame* d = StartDisplay(world, L"d");
    d->OnShellDeath(&world.Shell());
    // The frame has been told that its shell is gone, so it must give 0 here and not use the old
    // pointer.
    EXPECT_EQ(d->NotifyShell(d->Sender(), UWM_SHELL_KEY, 65, nullptr), 0);
}

} // namespace
} // namespace qor::test
