/*
 * Checks a graph pane's layering, selections, meta segments, view frame and selection mode, mostly
 * by reading pixels of a grabbed image or the state left after a call. The fixture installs a
 * factory so that the pane's cursor pair is a stub that paints one known column and counts its
 * draws. Its panes map world values to pixels one to one, so expected pixels can be worked out by
 * hand. A fake display records what reaches the shell, and a pane with settable keys replaces the
 * keyboard.
 */
#include "zelgraph/window/GOCursorWnd.h"

#include <QApplication>
#include <QResizeEvent>
#include <gtest/gtest.h>

#include "runtime/display/DisplayServices.h"
#include "runtime/items/ShellTable.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {
namespace {

// A cursor pair that draws a green column at x = 30 and keeps its two switches.
class ColumnCursorPair : public CCursorPair {
public:
    ColumnCursorPair()
        : CCursorPair(true)
    {
        SetVisible(1);
    }
    int OnDraw(CGdiDC& dc, const RECT& rect, int) override
    {
        // FillRect leaves out the right edge, so 30 to 31 is a column one pixel wide. It spans the
        // full height of the rectangle, so it crosses the selections that the tests place over x =
        // 30.
        dc.FillRect(RECT { 30, rect.top, 31, rect.bottom }, 0x00FF00);
        ++draws;
        return 0;
    }
    void SetCursorsEnabled(bool on1, bool on2) override { on = { on1, on2 }; }
    // Cursor 1 is kept at index 0; any other number reads index 1.
    bool IsCursorEnabled(int n) const override { return on[n == 1 ? 0 : 1]; }
    void Reset() override { ++resets; }
    void Bind(CDataSet& dataSet) override { bound = &dataSet; }
    void Unbind() override { bound = nullptr; }
    CCursor* GetCursor(int) const override { return nullptr; }
    bool PlaceCursor(int, CGdiDC&, int, int, int) override { return false; }
    bool SetCursorPosition(int, CGdiDC&, double, double) override { return false; }
    bool MoveActiveCursor(CGdiDC&, int, int, bool) override { return false; }
    bool StepActiveCursor(CGdiDC&, int, int) override { return false; }
    int resets = 0;
    CDataSet* bound = nullptr;
    std::array<bool, 2> on { true, false };
    int draws = 0;
};

// While this factory is installed, a pane's cursor pair is a ColumnCursorPair, which is what makes
// the cast in PaneTest::Pair valid.
class TestFactory : public CGraphClassFactory {
public:
    std::unique_ptr<CCursorPair> CreateCursorPair() override { return std::make_unique<ColumnCursorPair>(); }
    std::unique_ptr<CCursor> CreatePlayCursor() override { return nullptr; }
};

// A function whose image is still being calculated.
class CalculatingFunction : public CGraphObject {
public:
    CalculatingFunction() { SetVisible(1); }
    // Overriding Draw itself, and not just OnDraw, hands the incomplete status straight to the
    // pane, whatever the base class would do with the result of OnDraw.
    int Draw(CGdiDC&, const RECT&) override { return kFunctionIncomplete; }
    int OnDraw(CGdiDC&, const RECT&, int) override { return 0; }
};

class FakeDisplay : public CSPDisplay {
public:
    int GetStyle() const override { return 0; }
    int GetGraphContainerCount() const override { return 1; }
    CSPDialog* GetDialog() const override { return nullptr; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return WINDOWSTATE_VISIBLE; }
    bool RequestShow(int, bool) override { return true; }
    // The text arrives with its ownership and is freed when this call returns, so the event keeps
    // a copy. A missing text is recorded as an empty one.
    int NotifyShell(const void* sender, unsigned id, long, std::unique_ptr<std::wstring> text) override
    {
        events.push_back({ sender, id, text ? *text : L"" });
        return 1;
    }
    struct Event {
        const void* sender;
        unsigned id;
        std::wstring text;
    };
    std::vector<Event> events;
};

class PaneTest : public ::testing::Test {
protected:
    // Install returns the factory that was active before, which the destructor puts back so that
    // later tests do not use this one.
    PaneTest() { previous = CGraphClassFactory::Install(&factory); }
    // The destructor body runs before the members are destroyed, so the factory is taken out while
    // it still exists. Panes are locals of the test body and are gone by then.
    ~PaneTest() override { CGraphClassFactory::Install(previous); }

    // A pane of 101 × 101 over 0..100 (value v is column v, row 100 − v), black background.
    std::unique_ptr<CGOCursorWnd> MakePane(int paneNumber = 1)
    {
        auto pane = std::make_unique<CGOCursorWnd>(nullptr, true);
        // The pane becomes a child of the fixture's parent widget, yet the unique_ptr owns it. The
        // pane must be destroyed first, as it is at the end of the test body, or the parent would
        // delete it a second time.
        pane->Create(L"splitter 1", 0, RECT { 0, 0, 101, 101 }, 0x000000, 0xFFFFFF, &parent, 1);
        pane->SetPaneNumber(paneNumber);
        pane->SetVisible(true);
        // The first two values are the section shown, the last two the whole range. 101 pixels for
        // 0 to 100 give a step of exactly one pixel.
        pane->SetView(kAxisX, 0, 100, 0, 100);
        pane->SetView(kAxisY, 0, 100, 0, 100);
        return pane;
    }
    // The corners go round the square: (x1, y1), (x2, y1), (x2, y2), (x1, y2). Another order could
    // make the polygon cross itself. The mask 1 is bit 0, which stands for pane 1, the default of
    // MakePane.
    static SSPSelectionSettings Square(const std::wstring& name, double x1, double y1, double x2, double y2)
    {
        SSPSelectionSettings s;
        s.name = name;
        s.world.x = { x1, x2, x2, x1 };
        s.world.y = { y1, y1, y2, y2 };
        s.paneMask = 1;
        s.selColor = 0x0000FF; // red
        s.transparency = 50;
        return s;
    }
    static SMetaSegmentInfo Segment(const std::wstring& id)
    {
        SMetaSegmentInfo info;
        info.id = id;
        // y0 is the upper edge in world values, so y0 > y1. On the fixture's pane the segment
        // covers columns 60 to 90 and rows 10 to 40, and (60, 20) lies on its left edge.
        info.x0 = 60, info.x1 = 90, info.y0 = 90, info.y1 = 60;
        info.mode = MS_MODE_RESIZABLE;
        info.lineColor = 0xFF0000; // blue
        info.lineWidth = 1;
        return info;
    }
    ColumnCursorPair& Pair(CGOCursorWnd& pane)
    {
        return static_cast<ColumnCursorPair&>(*pane.GetCursorPair());
    }

    TestFactory factory;
    CGraphClassFactory* previous = nullptr;
    QWidget parent;
};

TEST_F(PaneTest, TranslucentSelectionOverBlackWithItsFrame)
{
    auto pane = MakePane();
    SSPSelectionSettings s = Square(L"s1", 10, 10, 50, 50);
    pane->SetSelection(s);
    const QImage image = pane->grab().toImage();
    // Pixel (20, 70) is the world point (20, 30), inside the square. Red at 50 percent over black
    // gives 255 / 2, so 127 or 128 depending on rounding.
    const QColor inside = image.pixelColor(20, 70);
    EXPECT_NEAR(inside.red(), 127, 1);
    EXPECT_EQ(inside.green(), 0);
    EXPECT_EQ(inside.blue(), 0);
    // The left edge is at x = 10 and has the full colour, unlike the half-transparent inside.
    EXPECT_EQ(image.pixelColor(10, 70), QColor(255, 0, 0)); // the frame
    EXPECT_EQ(image.pixelColor(5, 70), QColor(0, 0, 0));
}

TEST_F(PaneTest, CursorsLieAboveSelectionsExceptWhileSelecting)
{
    auto pane = MakePane();
    SSPSelectionSettings s = Square(L"s1", 10, 10, 50, 50);
    pane->SetSelection(s);
    EXPECT_EQ(pane->grab().toImage().pixelColor(30, 70), QColor(0, 255, 0));
    // Now the selection is blended over the green column: about (127, 127, 0), so red rises above
    // 100 where the pure cursor colour has none.
    pane->SetSelectionMode(1);
    const QColor blended = pane->grab().toImage().pixelColor(30, 70);
    EXPECT_NE(blended, QColor(0, 255, 0));
    EXPECT_GT(blended.red(), 100);
}

TEST_F(PaneTest, CalculatingFunctionHoldsBackEverythingAbove)
{
    auto pane = MakePane();
    SSPSelectionSettings s = Square(L"s1", 10, 10, 50, 50);
    pane->SetSelection(s);
    pane->SetMetaSegment(Segment(L"m"), 0, false);
    CalculatingFunction function;
    // The function reports itself incomplete on each draw, so the pane must stop before the
    // selections, the meta segments and the cursors.
    pane->AddObject(&function, true);
    const QImage image = pane->grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 70), QColor(0, 0, 0)); // no selection
    EXPECT_EQ(image.pixelColor(60, 20), QColor(0, 0, 0)); // no meta segment
    EXPECT_EQ(Pair(*pane).draws, 0);
    // Removal is needed for the second half of the test and also for the end of it: the function
    // is declared after the pane and is destroyed first, so the pane must no longer point to it.
    pane->RemoveObject(&function, false);
    const QImage ready = pane->grab().toImage();
    EXPECT_EQ(ready.pixelColor(60, 20), QColor(0, 0, 255));
    // One draw in total: the first grab did not reach the cursor pair, the second did.
    EXPECT_EQ(Pair(*pane).draws, 1);
}

TEST_F(PaneTest, BackBufferIsKeptUntilResized)
{
    auto pane = MakePane();
    pane->grab();
    ASSERT_TRUE(pane->HasBackBuffer());
    pane->grab();
    EXPECT_TRUE(pane->HasBackBuffer());
    pane->resize(120, 80);
    // Qt holds back the resize event of a widget that is not on the screen, so the test sends it
    // by hand. The pane drops its buffer on this event, and the next grab draws at the new size.
    QResizeEvent resize(QSize(120, 80), QSize(101, 101));
    QApplication::sendEvent(pane.get(), &resize);
    EXPECT_FALSE(pane->HasBackBuffer());
    EXPECT_EQ(pane->grab().toImage().width(), 120);
}

TEST_F(PaneTest, SelectionsAreListedOnceForTheirPanes)
{
    CShellTablePtr table(new CShellTable(nullptr, 6, 0, 0, 0));
    const wchar_t* names[] = { L"id", L"splitters", L"boundrect", L"text", L"modified", L"activated" };
    for (int i = 0; i < 6; ++i)
        table->DefineField(false, nullptr, i, TFIELD_STRING, names[i]);
    auto pane = MakePane(3);
    SSPSelectionSettings s1 = Square(L"s1", 10, 20, 50, 40);
    // Pane n has bit n − 1, so pane 3 needs 1 << 2 = 4.
    s1.paneMask = 4; // bit 2: pane 3
    s1.text = L"vowel";
    pane->SetSelection(s1);
    SSPSelectionSettings other = Square(L"s2", 10, 20, 50, 40);
    other.paneMask = 2; // pane 2 only
    pane->SetSelection(other);
    ASSERT_TRUE(pane->ListSelections(table.get()));
    // Listing again must not add a second row for a selection that is already in the table.
    ASSERT_TRUE(pane->ListSelections(table.get()));
    ASSERT_EQ(table->GetNumEntries(), 1);
    std::wstring cell;
    // The bounds are written as left, right, top, bottom in world values: Square(10, 20, 50, 40)
    // gives 10 50 40 20, with the larger y as the top.
    const std::wstring expected[] = { L"s1", L"4", L"10 50 40 20", L"vowel", L"0", L"0" };
    for (int f = 0; f < 6; ++f) {
        cell.clear();
        ASSERT_TRUE(table->FormatCell(0, f, cell));
        EXPECT_EQ(cell, expected[f] + L" ") << f; // cells are formatted with their separator
    }
    // Without a table the call still succeeds.
    EXPECT_TRUE(pane->ListSelections(nullptr));
}

TEST_F(PaneTest, DeletingTheActiveSelectionNeedsSelectionMode)
{
    auto pane = MakePane();
    SSPSelectionSettings a = Square(L"a", 10, 10, 20, 20), b = Square(L"b", 30, 30, 40, 40);
    pane->SetSelection(a);
    pane->SetSelection(b);
    ASSERT_TRUE(pane->ActivateSelection(L"b"));
    // Activating a selection moves it to the front of the list.
    EXPECT_EQ(pane->GetSelections().front()->GetName(), L"b");
    pane->SetSelectionMode(0);
    // Outside selection mode the call reports success but deletes nothing, so the result alone
    // does not tell whether a selection is gone.
    EXPECT_TRUE(pane->DeleteSelections(L"ACTIVE", L""));
    EXPECT_EQ(pane->GetSelections().size(), 2u);
    pane->SetSelectionMode(1);
    // The keyword is accepted in lower case as well as in capitals. Deleting the active selection
    // also clears the pointer that GetActiveSelection returns.
    EXPECT_TRUE(pane->DeleteSelections(L"active", L""));
    ASSERT_EQ(pane->GetSelections().size(), 1u);
    EXPECT_EQ(pane->GetSelections().front()->GetName(), L"a");
    EXPECT_EQ(pane->GetActiveSelection(), nullptr);
    // No selection is called zz, so the call fails and leaves the list alone.
    EXPECT_FALSE(pane->DeleteSelections(L"", L"zz"));
    EXPECT_TRUE(pane->DeleteSelections(L"All", L""));
    EXPECT_TRUE(pane->GetSelections().empty());
}

TEST_F(PaneTest, OrientationAndMirroringReachEveryObject)
{
    auto pane = MakePane();
    pane->SetMetaSegment(Segment(L"m"), 0, false);
    // 45 is refused because it is no quarter turn; 450 is accepted and reduced by a full turn to
    // 90.
    EXPECT_FALSE(pane->SetOrientation(45));
    EXPECT_TRUE(pane->SetOrientation(450));
    EXPECT_EQ(pane->GetOrientation(), 90);
    EXPECT_EQ(pane->FindMetaSegment(L"m")->GetOrientation(), 90);
    EXPECT_EQ(pane->GetViewFrameSegment().GetOrientation(), 90);
    EXPECT_EQ(pane->GetCursorPair()->GetOrientation(), 90);
    EXPECT_FALSE(pane->SetMirroring(4));
    EXPECT_TRUE(pane->SetMirroring(2));
    EXPECT_EQ(pane->FindMetaSegment(L"m")->GetMirroring(), 2);
}

TEST_F(PaneTest, MetaSegmentListOperations)
{
    auto pane = MakePane();
    SMetaSegmentInfo fixed = Segment(L"fixed");
    // Static and first in the list, this segment marks the place behind which a deactivated
    // segment is put back.
    fixed.mode = MS_MODE_STATIC;
    pane->SetMetaSegment(fixed, 0, false);
    pane->SetMetaSegment(Segment(L"a"), 0, false);
    pane->SetMetaSegment(Segment(L"b"), 0, false);
    // With the last argument true, only an existing segment is updated; an unknown id adds
    // nothing.
    pane->SetMetaSegment(Segment(L"missing"), 0, true);
    EXPECT_EQ(pane->GetMetaSegments().size(), 3u);
    EXPECT_EQ(pane->FindMetaSegment(L"missing"), nullptr);
    // Activation moves the segment to the end, giving fixed, b, a. Deactivation then gives fixed,
    // a, b.
    pane->ActivateMetaSegment(L"a");
    EXPECT_EQ(pane->GetMetaSegments().back()->GetId(), L"a");
    pane->DeactivateMetaSegment(L"a");
    // Back behind the leading static segments.
    EXPECT_EQ(pane->GetMetaSegments()[1]->GetId(), L"a");
    // The order is x0, x1, y0, y1, the same in which GetWorldRect returns them.
    pane->SetMetaSegmentRect(L"b", 10, 20, 30, 5);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    pane->FindMetaSegment(L"b")->GetWorldRect(x0, x1, y0, y1);
    EXPECT_EQ((std::array { x0, x1, y0, y1 }), (std::array { 10.0, 20.0, 30.0, 5.0 }));
    pane->DeleteMetaSegment(L"b");
    EXPECT_EQ(pane->FindMetaSegment(L"b"), nullptr);
    pane->DeleteAllMetaSegments();
    EXPECT_TRUE(pane->GetMetaSegments().empty());
}

TEST_F(PaneTest, ViewFrameModeSwitchesTheCursorsOffAndBack)
{
    auto pane = MakePane();
    pane->SetView(kAxisX, 20, 60, 0, 100);
    // One cursor on and one off, so that restoring the saved switches can be told from turning
    // both on or leaving both off.
    Pair(*pane).on = { true, false };
    pane->SetMode(1);
    EXPECT_EQ(Pair(*pane).on, (std::array { false, false }));
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    pane->GetViewFrame(x0, x1, y0, y1, z0, z1);
    EXPECT_DOUBLE_EQ(x0, 20);
    EXPECT_DOUBLE_EQ(x1, 60);
    EXPECT_TRUE(pane->GetViewFrameSegment().IsVisible());
    // Left is 20 because the pane now shows the whole range 0 to 100 with the former section
    // framed in it. Were the section 20 to 60 still shown, its left edge would be at 0.
    EXPECT_EQ(pane->GetViewFrameSegment().GetScreenRect(pane->GetClientRect()).left, 20);
    pane->SetMode(0);
    EXPECT_EQ(Pair(*pane).on, (std::array { true, false }));
    EXPECT_FALSE(pane->GetViewFrameSegment().IsVisible());
    // Each pane switches on its own.
    auto second = MakePane(2);
    // The first pane is already in mode 1 when the second one switches, which must not keep the
    // second from switching.
    pane->SetMode(1);
    second->SetMode(1);
    EXPECT_EQ(second->GetMode(), 1);
}

TEST_F(PaneTest, RenderDrawsSegmentsAndCursorsButNoSelections)
{
    auto pane = MakePane();
    SSPSelectionSettings s = Square(L"s1", 10, 10, 50, 50);
    pane->SetSelection(s);
    pane->SetMetaSegment(Segment(L"m"), 0, false);
    QImage image = MakeGdiImage(101, 101);
    {
        CGdiDC dc(image);
        pane->Render(dc, RECT { 0, 0, 101, 101 }, kColorModePrint);
    }
    EXPECT_EQ(image.pixelColor(20, 70), QColor(255, 255, 255)); // white print background, no selection
    // Row 5 is above both the selection and the segment, so nothing but the cursor column can
    // colour this pixel.
    EXPECT_EQ(image.pixelColor(30, 5), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(75, 25).blue(), 255); // the segment's outline, ten pixels wide when printed
}

// The sender is the pane's graph by the key the shell knows it by: its item, not its widget.
TEST_F(PaneTest, DataDrawnReachesTheShellWithItsText)
{
    CSPGraph graph;
    FakeDisplay display;
    // Declared after the graph and the display, the pane is destroyed before both, so neither its
    // parent nor its display disappears under it.
    auto pane = std::make_unique<CGOCursorWnd>(&graph, true);
    pane->Create(L"splitter 1", 0, RECT { 0, 0, 101, 101 }, 0x000000, 0xFFFFFF, &graph, 1);
    pane->SetDisplay(&display);
    ASSERT_TRUE(
        PostWindowMessage(pane.get(), MakeMessage(UWM_GRAPH_DATA_DRAWN, 0, 0, std::wstring(L"spec"))));
    // No event loop runs here; this call delivers the queued message at once, within the test.
    QCoreApplication::sendPostedEvents(pane.get());
    ASSERT_EQ(display.events.size(), 1u);
    EXPECT_EQ(display.events[0].id, 0x1027u);
    EXPECT_EQ(display.events[0].text, L"spec");
    EXPECT_EQ(display.events[0].sender, graph.EventSender());
    EXPECT_NE(display.events[0].sender, static_cast<const void*>(static_cast<QWidget*>(&graph)));
}

// A pane whose held keys the test sets.
class KeyedPane : public CGOCursorWnd {
public:
    using CGOCursorWnd::CGOCursorWnd;
    Qt::KeyboardModifiers held = Qt::NoModifier;

protected:
    // SetSelectionMode takes its keys from here, so the result depends on the field and not on the
    // keyboard of the machine that runs the test.
    Qt::KeyboardModifiers HeldModifiers() const override { return held; }
};

TEST_F(PaneTest, SelectionModeFollowsTheKeysHeld)
{
    constexpr int kHand = Qt::PointingHandCursor, kArrow = Qt::ArrowCursor, kMove = Qt::SizeAllCursor;
    constexpr int kPoly = kPolygonSelectionCursor;
    // Shift alone gives mode 2 and Control alone mode 4. Together, or with Alt added to Shift,
    // they fall back to mode 1. The keypad flag is ignored: Control with it still gives 4.
    struct Case {
        Qt::KeyboardModifiers keys;
        int mode;
        std::array<int, 3> cursors;
    } cases[] = {
        { Qt::NoModifier, 1, { kHand, kHand, kArrow } },
        { Qt::ShiftModifier, 2, { kMove, kHand, kArrow } },
        { Qt::ControlModifier, 4, { kPoly, kPoly, kPoly } },
        { Qt::ShiftModifier | Qt::ControlModifier, 1, { kHand, kHand, kArrow } },
        { Qt::ShiftModifier | Qt::AltModifier, 1, { kHand, kHand, kArrow } },
        { Qt::ControlModifier | Qt::KeypadModifier, 4, { kPoly, kPoly, kPoly } },
    };
    for (const Case& c : cases) {
        KeyedPane pane(nullptr, true);
        pane.held = c.keys;
        // −1 lets the held keys choose the mode. A fresh pane for each case keeps the mode of the
        // previous one from counting.
        EXPECT_TRUE(pane.SetSelectionMode(-1));
        EXPECT_EQ(pane.GetSelectionMode(), c.mode) << c.keys.toInt();
        EXPECT_EQ(pane.GetSelectionCursors(), c.cursors) << c.keys.toInt();
    }

    KeyedPane pane(nullptr, true);
    pane.held = Qt::ControlModifier;
    // Mode 1 is asked for, but the held Control key turns it into mode 4.
    pane.SetSelectionMode(1);
    pane.held = Qt::NoModifier;
    // The key is released by now, yet mode 4 stays: asking for the current mode does not look at
    // the keys again.
    EXPECT_TRUE(pane.SetSelectionMode(4)) << "the current mode again changes nothing";
    EXPECT_EQ(pane.GetSelectionMode(), 4);
    // False here is no failure; mode 0 is set and the cursors return to the default three.
    EXPECT_FALSE(pane.SetSelectionMode(0));
    EXPECT_EQ(pane.GetSelectionMode(), 0);
    EXPECT_EQ(pane.GetSelectionCursors(), (std::array<int, 3> { kHand, kHand, kArrow }));
}

} // namespace
} // namespace qor
