// The pane's mouse and keys driven by Qt events, with a parent window that records what the
// pane posts and sends; the cursor read-out and its tool tip.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "CursorDoubles.h"
#include "base/text/KeyNames.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/KeyCodes.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {
namespace {

// A window that records the messages it gets, with the text of a payload.
class RecordingParent : public QWidget {
public:
    // The window is registered for as long as it exists, so that messages addressed to it arrive
    // as Qt events.
    RecordingParent() { RegisterMessageWindow(this); }
    ~RecordingParent() override { UnregisterMessageWindow(this); }
    struct Received {
        std::uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
        std::wstring text;
    };
    std::vector<Received> received;
    std::vector<std::uint32_t> Ids() const
    {
        // The numbers keep the order of arrival, so a test can check the sequence as well as the
        // content.
        std::vector<std::uint32_t> ids;
        for (const Received& r : received)
            ids.push_back(r.message);
        return ids;
    }
    int Count(std::uint32_t message) const
    {
        int n = 0;
        for (const Received& r : received)
            n += r.message == message ? 1 : 0;
        return n;
    }

protected:
    bool event(QEvent* e) override
    {
        // Window messages are recorded and end here, and everything else goes to QWidget. Since
        // nothing acts on a message, a request such as an activation has no effect beyond its
        // entry in the list.
        if (e->type() == CWindowMessageEvent::EventType()) {
            auto* m = static_cast<CWindowMessageEvent*>(e);
            const std::wstring* text = m->message.PayloadAs<std::wstring>();
            // The text is copied into the record because the payload belongs to the event; a
            // message without a text payload gets an empty string.
            received.push_back(
                { m->message.message, m->message.wParam, m->message.lParam, text ? *text : L"" });
            return true;
        }
        return QWidget::event(e);
    }
};

// Line cursors that move: one data unit per pixel in a 101-pixel pane over 0..100.
class MovingPair : public test::TwoLinePair {
public:
    MovingPair()
    {
        // Limits of 0 to 100 on both axes match the 101-pixel pane, which lets the moves below use
        // pixel numbers as data values.
        for (test::LineCursor* c : { &first, &second }) {
            c->SetView(kAxisX, 0, 100, 0, 100);
            c->SetView(kAxisY, 0, 100, 0, 100);
        }
    }
    bool MoveActiveCursor(CGdiDC&, int x, int y, bool relative) override
    {
        auto* cursor = static_cast<test::LineCursor*>(GetActiveCursor());
        if (!cursor)
            return false;
        const double nx = relative ? cursor->x + x : x;
        // Rows grow downward and y upward, hence the minus sign for a relative move and 100 − y
        // for an absolute one. No limits are applied here, so keeping a drag inside the pane is
        // left to the caller.
        const double ny = relative ? cursor->y - y : 100 - y;
        // Reports whether the position really changes, so a move to the same place returns false.
        const bool moved = nx != cursor->x || ny != cursor->y;
        cursor->MoveTo(nx, ny);
        return moved;
    }
    bool PlaceCursor(int n, CGdiDC&, int x, int y, int) override
    {
        CCursor* cursor = GetCursor(n);
        if (!cursor)
            return false;
        cursor->MoveTo(x, 100 - y);
        // Unlike MoveActiveCursor, this returns true even when the cursor already stood there;
        // false means that there is no such cursor.
        return true;
    }
};

// Makes the pane build a MovingPair, which lets the tests look into its cursors, and supplies no
// play cursor.
class MovingFactory : public CGraphClassFactory {
public:
    std::unique_ptr<CCursorPair> CreateCursorPair() override { return std::make_unique<MovingPair>(); }
    std::unique_ptr<CCursor> CreatePlayCursor() override { return nullptr; }
};

// A pane whose held keys the test sets and whose mouse position it chooses.
class TestPane : public CGOCursorWnd {
public:
    using CGOCursorWnd::CGOCursorWnd;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    POINT mouse { -1, -1 };

protected:
    // These overrides replace the state of the real keyboard and mouse, which would make the
    // results depend on the machine that runs the tests.
    Qt::KeyboardModifiers HeldModifiers() const override { return held; }
    bool IsLeftButtonDown() const override { return false; }
    POINT MousePosition() const override { return mouse; }
};

class PaneInputTest : public ::testing::Test {
protected:
    PaneInputTest()
    {
        // The factory has to be installed before the pane exists, so that the pane's cursor pair
        // comes from it.
        previous = CGraphClassFactory::Install(&factory);
        pane = std::make_unique<TestPane>(nullptr, true, true);
        pane->Create(L"splitter 1", 0, RECT { 0, 0, 101, 101 }, 0x000000, 0xFFFFFF, &parent, 1);
        pane->SetPaneNumber(1);
        pane->SetVisible(true);
        // Both axes show 0 to 100 over 101 pixels: column 40 is x = 40 and row 75 is y = 25.
        pane->SetView(kAxisX, 0, 100, 0, 100);
        pane->SetView(kAxisY, 0, 100, 0, 100);
    }
    ~PaneInputTest() override
    {
        // The pane is destroyed while the factory that supplied its cursors is still installed.
        pane.reset();
        CGraphClassFactory::Install(previous);
    }
    // The cast holds because the installed factory creates nothing but MovingPair objects.
    MovingPair& Pair() { return static_cast<MovingPair&>(*pane->GetCursorPair()); }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // Qt reports a move with no causing button; the buttons held down are passed separately.
        // For a release the callers pass NoButton there, since the state is the one after the
        // event.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const QPointF local(x, y);
        QMouseEvent event(type, local, pane->mapToGlobal(local), button, buttons, keys);
        QApplication::sendEvent(pane.get(), &event);
        // The held keys change only after the event has been handled, so during it HeldModifiers()
        // still gives the earlier value. A test that needs them sooner sets the field itself.
        pane->held = keys;
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers keys)
    {
        // The modifiers travel with the event only. Tests set `held` beforehand where the pane
        // should also see the keys as pressed.
        QKeyEvent event(type, key, keys);
        QApplication::sendEvent(pane.get(), &event);
    }
    // Posted messages wait in Qt's queue, so this must run before the parent's list is checked;
    // messages that are sent arrive without it.
    void Deliver() { QCoreApplication::sendPostedEvents(); }

    MovingFactory factory;
    CGraphClassFactory* previous = nullptr;
    RecordingParent parent;
    // Declared last and therefore destroyed first, so the pane never outlives its parent window or
    // the factory.
    std::unique_ptr<TestPane> pane;
};

TEST_F(PaneInputTest, DraggingCursorOneMovesItAndShowsTheReadout)
{
    Mouse(QEvent::MouseMove, 20, 50, Qt::NoButton);
    EXPECT_EQ(pane->GetHoverCode(), HOVER_CURSOR);
    // Hovering shows the cursor's own position and not the mouse's: the mouse is at y = 50, but
    // the cursor's y is still 0.
    EXPECT_EQ(pane->GetReadoutText(), L"20.00 / 0.00");
    Mouse(QEvent::MouseButtonPress, 20, 50, Qt::LeftButton);
    EXPECT_EQ(pane->GetDragState(), DRAG_CURSOR);
    EXPECT_TRUE(Pair().first.selected);
    Deliver();
    // Messages caused by the press are delivered and dropped first, so that the count below covers
    // the drag alone.
    parent.received.clear();
    Mouse(QEvent::MouseMove, 40, 50, Qt::LeftButton);
    Deliver();
    EXPECT_DOUBLE_EQ(Pair().first.x, 40);
    EXPECT_EQ(parent.Count(UWM_GRAPH_CURSOR_MOVED), 1);
    EXPECT_EQ(parent.received.at(0).lParam, reinterpret_cast<LPARAM>(pane.get()));
    // The drag has now set y as well, 100 − 50 = 50, because this pair moves a cursor in both
    // directions.
    EXPECT_EQ(pane->GetReadoutText(), L"40.00 / 50.00");
    ASSERT_NE(pane->GetToolTip(), nullptr);
    EXPECT_TRUE(pane->GetToolTip()->isVisible());
    // A drag past the pane's edge keeps the cursor inside.
    Mouse(QEvent::MouseMove, 140, 50, Qt::LeftButton);
    // The pair itself would accept 140, so the limit of 100 shows that the pane clamps the mouse
    // position before passing it on.
    EXPECT_DOUBLE_EQ(Pair().first.x, 100);
    Mouse(QEvent::MouseButtonRelease, 140, 50, Qt::NoButton);
    EXPECT_EQ(pane->GetDragState(), DRAG_NONE);
    EXPECT_EQ(pane->GetToolTip(), nullptr);
}

TEST_F(PaneInputTest, PressBesideEverythingSpansBothCursors)
{
    Mouse(QEvent::MouseMove, 50, 50, Qt::NoButton);
    // Column 50 is far from the cursors at 20 and 80. The press puts cursor 1 there and selects
    // cursor 2, so the drag that follows stretches a range from 50 to 70.
    Mouse(QEvent::MouseButtonPress, 50, 50, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(Pair().first.x, 50);
    EXPECT_TRUE(Pair().second.selected);
    Mouse(QEvent::MouseMove, 70, 50, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(Pair().second.x, 70);
    Mouse(QEvent::MouseButtonRelease, 70, 50, Qt::NoButton);
    Deliver();
    const auto ids = parent.Ids();
    EXPECT_EQ(parent.Count(UWM_GRAPH_META_SEGMENTS_DEACTIVATE), 1);
    EXPECT_EQ(parent.Count(UWM_GRAPH_PANE_ACTIVATED), 1);
    EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 1) << "the click goes on to the graph";
    // The order matters here: the report of the moved cursor comes after the messages caused by
    // the press.
    EXPECT_EQ(ids.back(), UWM_GRAPH_CURSOR_MOVED);
}

TEST_F(PaneInputTest, CtrlDragOfALeftEdgeKeepsTenPixelsOfWidth)
{
    SMetaSegmentInfo info;
    info.id = L"a";
    // Columns 60 to 89 are both included, which makes the width 30 pixels. The y values are given
    // from top to bottom.
    info.x0 = 60, info.x1 = 89, info.y0 = 90, info.y1 = 60;
    info.mode = MS_MODE_RESIZABLE;
    info.activated = true;
    pane->SetMetaSegment(info, 0, false);
    CMetaSegment* segment = pane->FindMetaSegment(L"a");
    ASSERT_NE(segment, nullptr);
    const RECT before = segment->GetScreenRect(pane->GetClientRect());
    ASSERT_EQ(before.Width(), 30);
    // Halfway down the edge the press is away from the corners, so only the left side is dragged.
    const int y = (before.top + before.bottom) / 2;
    Mouse(QEvent::MouseMove, before.left, y, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(pane->GetHoverCode(), HOVER_META_SEGMENT);
    Mouse(QEvent::MouseButtonPress, before.left, y, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(pane->GetDragState(), DRAG_META_SEGMENT);
    Mouse(QEvent::MouseMove, before.left + 25, y, Qt::LeftButton, Qt::ControlModifier);
    const RECT after = segment->GetScreenRect(pane->GetClientRect());
    // The drag asks for 25 pixels, which would leave 30 − 25 = 5. It stops after 20 so that 10
    // remain, and the right edge stays in place.
    EXPECT_EQ(after.left, before.left + 20);
    EXPECT_EQ(after.right, before.right);
    Mouse(QEvent::MouseButtonRelease, before.left + 25, y, Qt::NoButton, Qt::ControlModifier);
    Deliver();
    // The number of modification messages depends on how many moves are handled, so only a minimum
    // is checked, while the two reports at the release come exactly once.
    EXPECT_GE(parent.Count(UWM_GRAPH_META_SEGMENT_MODIFIED), 1);
    EXPECT_EQ(parent.Count(UWM_GRAPH_META_SEGMENT_REPORT_INDEX), 1);
    EXPECT_EQ(parent.Count(UWM_GRAPH_META_SEGMENTS_REPORT), 1);
}

TEST_F(PaneInputTest, PressOnAnInactiveSegmentActivatesIt)
{
    // A plain press posts the activation followed by the adding form, in that order; with Shift
    // only the adding form is posted. The parent merely records them, so the segment can serve
    // both rows.
    struct Case {
        Qt::KeyboardModifiers keys;
        std::vector<std::uint32_t> posted;
    } cases[] = {
        { Qt::NoModifier, { UWM_GRAPH_META_SEGMENT_ACTIVATE, UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD } },
        { Qt::ShiftModifier, { UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD } },
    };
    SMetaSegmentInfo info;
    info.id = L"a";
    info.x0 = 60, info.x1 = 90, info.y0 = 90, info.y1 = 60;
    info.mode = MS_MODE_RESIZABLE;
    pane->SetMetaSegment(info, 0, false);
    for (const Case& c : cases) {
        parent.received.clear();
        // Row 25 is y = 75, which puts the mouse in the middle of the segment and away from its
        // edges.
        Mouse(QEvent::MouseMove, 75, 25, Qt::NoButton, c.keys);
        Mouse(QEvent::MouseButtonPress, 75, 25, Qt::LeftButton, c.keys);
        EXPECT_EQ(pane->GetDragState(), DRAG_NONE) << "without Ctrl the segment is not dragged";
        Mouse(QEvent::MouseButtonRelease, 75, 25, Qt::NoButton, c.keys);
        Deliver();
        std::vector<std::uint32_t> segmentIds;
        // A press also produces messages unrelated to segments. Filtering by the number range
        // leaves just the segment messages, still in their order of arrival.
        for (std::uint32_t id : parent.Ids())
            if (id >= UWM_GRAPH_META_SEGMENT_MODIFIED && id <= UWM_GRAPH_META_SEGMENT_REPORT_INDEX)
                segmentIds.push_back(id);
        EXPECT_EQ(segmentIds, c.posted) << c.keys.toInt();
    }
}

TEST_F(PaneInputTest, ClickOnAnInactiveSelectionPostsOnlyItsActivation)
{
    SSPSelectionSettings s;
    s.name = L"sel";
    s.world.x = { 10, 40, 40, 10 };
    s.world.y = { 10, 10, 40, 40 };
    s.paneMask = 1;
    pane->SetSelection(s);
    // Row 75 is y = 25, the centre of the square from 10 to 40.
    Mouse(QEvent::MouseMove, 25, 75, Qt::NoButton);
    ASSERT_EQ(pane->GetHoverCode(), HOVER_SELECTION);
    Mouse(QEvent::MouseButtonPress, 25, 75, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 25, 75, Qt::NoButton);
    Deliver();
    // The whole list is counted, so this also shows that the click was not passed on to the graph
    // as it is for a press beside everything.
    ASSERT_EQ(parent.received.size(), 1u);
    EXPECT_EQ(parent.received[0].message, UWM_GRAPH_SELECTION_ACTIVATE);
    EXPECT_EQ(parent.received[0].wParam, 1u);
    EXPECT_EQ(parent.received[0].text, L"sel");
}

TEST_F(PaneInputTest, TwoPointPolygonReportsTheChangeButSetsNoOutline)
{
    SSPSelectionSettings s;
    s.name = L"sel";
    s.world.x = { 10, 40, 40, 10 };
    s.world.y = { 10, 10, 40, 40 };
    s.paneMask = 1;
    pane->SetSelection(s);
    // Ctrl has to count as held before the selection is activated; with mode −1 set, activation
    // then leads to mode 4, in which clicks add polygon points.
    pane->held = Qt::ControlModifier;
    pane->SetSelectionMode(-1);
    ASSERT_TRUE(pane->ActivateSelection(L"sel"));
    ASSERT_EQ(pane->GetSelectionMode(), 4);
    // Keeps a copy of the outline for the comparison at the end.
    const SScreenSelection outline = pane->GetActiveSelection()->GetScreenPolygon();
    Mouse(QEvent::MouseButtonPress, 70, 70, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, 70, 70, Qt::NoButton, Qt::ControlModifier);
    // The press and the release each leave a point, although both are on the same pixel. Two
    // points enclose no area.
    EXPECT_EQ(pane->PolygonPoints().size(), 2u) << "Ctrl still held: drawing goes on";
    // Key() does not change the held keys, so Ctrl is released here before the event that
    // announces it; that event ends the polygon.
    pane->held = Qt::NoModifier;
    Key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    Deliver();
    EXPECT_TRUE(pane->PolygonPoints().empty());
    EXPECT_EQ(parent.Count(UWM_GRAPH_SELECTION_CHANGED), 1);
    EXPECT_TRUE(pane->GetActiveSelection()->GetScreenPolygon().IsEqual(outline));
}

TEST_F(PaneInputTest, KeyTable)
{
    // Shift+Tab without a selected cursor goes to the previous pane (sent at once).
    pane->held = Qt::ShiftModifier;
    // Qt turns Shift+Tab into a key of its own, Key_Backtab, so the test sends that and not
    // Key_Tab with Shift.
    Key(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(parent.received.size(), 1u);
    EXPECT_EQ(parent.received[0].message, UWM_GRAPH_PREVIOUS_PANE);
    parent.received.clear();
    pane->held = Qt::NoModifier;
    Key(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    ASSERT_EQ(parent.received.size(), 1u);
    EXPECT_EQ(parent.received[0].message, UWM_GRAPH_NEXT_PANE);
    parent.received.clear();

    // Shift+Right moves the selected cursor by 5 pixels, Left by 1.
    Pair().first.selected = true;
    pane->held = Qt::ShiftModifier;
    Key(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(Pair().first.x, 25);
    pane->held = Qt::NoModifier;
    Key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(Pair().first.x, 24);
    // F3 mirrors cursor 2 about the active cursor 1.
    Key(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    // The distance is mirrored to the other side of cursor 1: 2 × 24 − 80 = −32. The result lies
    // outside the view and is not clamped.
    EXPECT_DOUBLE_EQ(Pair().second.x, 2 * 24 - 80);
    Deliver();
    // One message for each of the three keys above, Shift+Right, Left and F3.
    EXPECT_EQ(parent.Count(UWM_GRAPH_CURSOR_MOVED), 3);
    parent.received.clear();

    // Ctrl keys and keys outside the table are passed on as WM_KEYDOWN; Escape without an
    // active selection too.
    pane->held = Qt::ControlModifier;
    Key(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    pane->held = Qt::NoModifier;
    Key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    Deliver();
    ASSERT_EQ(parent.received.size(), 3u);
    const WPARAM keys[]
        = { static_cast<WPARAM>(VK_RIGHT), static_cast<WPARAM>(VK_ESCAPE), static_cast<WPARAM>(VK_A) };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parent.received[i].message, WM_KEYDOWN);
        EXPECT_EQ(parent.received[i].wParam, keys[i]);
    }
    // Still 24, so Ctrl+Right was passed on without also moving the cursor.
    EXPECT_DOUBLE_EQ(Pair().first.x, 24);
}

TEST_F(PaneInputTest, SwitchingTheSelectedCursor)
{
    // Both on, none selected: F2 selects cursor 1, again cursor 2, again cursor 1.
    for (int expected : { 1, 2, 1 }) {
        Key(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        EXPECT_EQ(Pair().GetSelectedIndex(), expected);
    }
    // Only cursor 2 on: F2 selects cursor 2.
    Pair().first.selected = false;
    Pair().on = { false, true };
    Key(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(Pair().GetSelectedIndex(), 2);
}

TEST(ReadoutTest, Decimals)
{
    // The decimals follow the step per pixel: 0.5 / 500 = 0.001 needs 3 and 0.01 / 100 = 0.0001
    // needs 4, while a step of 2 still shows 2. Equal limits or a width of 0 pixels give no usable
    // step and fall back to 2.
    struct Case {
        double minimum, maximum;
        int pixels, decimals;
    } cases[]
        = { { 0, 1000, 500, 2 }, { 0, 0.5, 500, 3 }, { 0, 0.01, 100, 4 }, { 5, 5, 100, 2 }, { 0, 1, 0, 2 } };
    for (const Case& c : cases)
        EXPECT_EQ(CGOCursorWnd::ReadoutDecimals(c.minimum, c.maximum, c.pixels), c.decimals) << c.maximum;
}

TEST(ReadoutTest, FormatsByCursorKind)
{
    // Kind 2 shows only y and kind 3 only x, matching the coordinate those lines mark. Kinds 6 and
    // 11 and the invalid −1 give an empty text. Each value has its own number of decimals, 2 for x
    // and 3 for y.
    struct Case {
        int kind;
        const wchar_t* text;
    } cases[] = { { 0, L"1.50s / -2.000V" }, { 2, L"-2.000V" }, { 3, L"1.50s" }, { 6, L"" }, { 11, L"" },
        { -1, L"" }, { 10, L"1.50s / -2.000V" } };
    for (const Case& c : cases)
        EXPECT_EQ(CGOCursorWnd::FormatReadout(c.kind, 1.5, 2, L"s", -2, 3, L"V"), c.text) << c.kind;
}

TEST(ReadoutTest, TipFlipsAtTheScreenEdge)
{
    const RECT monitor { 0, 0, 1920, 1080 };
    const RECT work { 0, 0, 1920, 1040 };
    const RECT virtualScreen { 0, 0, 1920, 1080 };
    // The second tip would end at 1950, past 1920, and moves left by its width plus 40, so 1850
    // becomes 1710. The third ends at 1050, below the work area's 1040 though still on the
    // monitor, and moves up by its height plus 40, from 1030 to 970.
    struct Case {
        RECT tip;
        RECT monitor;
        RECT placed;
    } cases[] = {
        { { 100, 100, 200, 120 }, monitor, { 100, 100, 200, 120 } },
        { { 1850, 100, 1950, 120 }, monitor, { 1710, 100, 1810, 120 } },
        { { 100, 1030, 200, 1050 }, monitor, { 100, 970, 200, 990 } },
        // A monitor left of another one: its right edge is not the virtual screen's.
        { { 1850, 100, 1950, 120 }, { 0, 0, 1280, 1080 }, { 1850, 100, 1950, 120 } },
    };
    for (const Case& c : cases) {
        const RECT r = CGOCursorWnd::PlaceTip(c.tip, c.monitor, work, virtualScreen);
        EXPECT_EQ(r.left, c.placed.left);
        EXPECT_EQ(r.top, c.placed.top);
        EXPECT_EQ(r.right, c.placed.right);
        EXPECT_EQ(r.bottom, c.placed.bottom);
    }
}

TEST(ReadoutTest, ToolTipSizes)
{
    // A text of 400 × 100 is reshaped to about 16:9 with nearly the same area: 267 × 150 = 40050
    // against 40000.
    const SIZE balanced = CToolTipWnd::BalancedSize(400, 100);
    EXPECT_EQ(balanced.cx, 267);
    EXPECT_EQ(balanced.cy, 150);
    CToolTipWnd one;
    one.Create(L"abc", nullptr, nullptr);
    CToolTipWnd two;
    two.Create(L"abcabc", nullptr, nullptr);
    const SIZE a = one.CalcWindowSize(nullptr);
    const SIZE b = two.CalcWindowSize(nullptr);
    // Margins of 2 and 1 pixels around the text.
    EXPECT_NEAR(b.cx - 4, 2 * (a.cx - 4), 1);
    EXPECT_EQ(a.cy, b.cy);
    EXPECT_GT(a.cy, 2);
}

TEST(KeyCodesTest, QtKeysToVirtualKeys)
{
    // The rows sample the ends of the key ranges, such as F24 and Z as VK_A + 25. Backtab maps to
    // the ordinary Tab key, and a key without a counterpart gives 0.
    struct Case {
        int qt;
        int vk;
    } cases[] = { { Qt::Key_Backtab, VK_TAB }, { Qt::Key_PageUp, VK_PRIOR }, { Qt::Key_F2, VK_F2 },
        { Qt::Key_F24, VK_F24 }, { Qt::Key_Z, VK_A + 25 }, { Qt::Key_5, VK_0 + 5 },
        { Qt::Key_Control, VK_CONTROL }, { Qt::Key_unknown, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qt), c.vk) << c.qt;
}

} // namespace
} // namespace qor
