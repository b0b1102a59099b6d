// A pane paints a moving cursor's bands from the picture under its cursors, and everything
// again where anything else asked for a repaint.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "zelgraph/cursors/PaneCursor.h"
#include "zelgraph/functions/GraphDataFactory.h"
#include "zelgraph/window/GOCursorWnd.h"

namespace qor {
namespace {

// A filled rectangle of one colour in client pixels.
class ColourBlock : public CGraphObject {
public:
    int OnDraw(CGdiDC& dc, const RECT&, int) override
    {
        dc.FillRect(block, color);
        return 0;
    }
    RECT block { 20, 20, 80, 80 };
    COLORREF color = 0x00FF00;
};

class PaneCursorPaintTest : public ::testing::Test {
protected:
    PaneCursorPaintTest() { previous = CGraphClassFactory::Install(&factory); }
    ~PaneCursorPaintTest() override { CGraphClassFactory::Install(previous); }

    // A shown pane of 101 × 101 over 0..100, black, with the block under a vertical bar at
    // x = 30 (column 30), cursor 1 selected.
    void SetUp() override
    {
        pane = std::make_unique<CGOCursorWnd>(nullptr, true);
        pane->Create(L"splitter 1", 0, RECT { 0, 0, 101, 101 }, 0x000000, 0xFFFFFF, &parent, 1);
        pane->SetVisible(true);
        pane->SetView(kAxisX, 0, 100, 0, 100);
        pane->SetView(kAxisY, 0, 100, 0, 100);
        block.SetVisible(1);
        pane->AddObject(&block, true);
        CCursorPair& pair = *pane->GetCursorPair();
        pair.SetPairMode(3);
        pair.SetCursorsEnabled(true, false);
        pane->WithPairContext([&](CGdiDC& dc) { return pair.SetCursorPosition(1, dc, 30, 50); });
        pair.SelectCursor(1);
        parent.resize(101, 101);
        parent.show();
        Flush();
    }
    void TearDown() override { pane->RemoveObject(&block, false); }
    static void Flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    bool Move(double x)
    {
        CCursorPair& pair = *pane->GetCursorPair();
        return pane->WithPairContext([&](CGdiDC& dc) { return pair.SetCursorPosition(1, dc, x, 50); });
    }

    CGraphDataFactory factory;
    CGraphClassFactory* previous = nullptr;
    QWidget parent;
    std::unique_ptr<CGOCursorWnd> pane;
    ColourBlock block;
};

TEST_F(PaneCursorPaintTest, ACursorMoveRepaintsItsBandsAsAFullPaintWould)
{
    ASSERT_TRUE(pane->HasBackBuffer());
    ASSERT_TRUE(Move(60));
    Flush();
    const QImage moved = pane->GetBackBuffer();
    EXPECT_EQ(moved.pixel(30, 50), qRgb(0, 255, 0)) << "the block again where the bar was";
    // The factory's selected colour RGB(128, 0, 0) inverted into the block.
    EXPECT_EQ(moved.pixel(60, 50), qRgb(128, 255, 0)) << "the selected bar over the block";
    EXPECT_EQ(moved, pane->grab().toImage());
}

TEST_F(PaneCursorPaintTest, AnObjectChangedInsideTheBandsIsPaintedAgain)
{
    // The block changes colour where the bar leaves and asks for that column only.
    block.color = 0xFF0000;
    const RECT column { 30, 20, 31, 80 };
    block.InvalidateRect(column, false);
    ASSERT_TRUE(Move(60));
    Flush();
    const QImage moved = pane->GetBackBuffer();
    EXPECT_EQ(moved.pixel(30, 50), qRgb(0, 0, 255)) << "the block's new colour";
    // The rest of the block keeps its old pixels until it asks for them.
    EXPECT_EQ(moved.pixel(40, 50), qRgb(0, 255, 0));
    pane->InvalidateWindow(false);
    Flush();
    const QImage whole = pane->GetBackBuffer();
    EXPECT_EQ(whole.pixel(40, 50), qRgb(0, 0, 255));
    EXPECT_EQ(whole, pane->grab().toImage());
}

TEST_F(PaneCursorPaintTest, TheConnectingLineFollowsAMoveAsAFullPaintWould)
{
    CCursorPair& pair = *pane->GetCursorPair();
    pair.SetPairMode(0);
    pair.SetCursorsEnabled(true, true);
    pair.SetConnected(true);
    Flush();
    const QImage before = pane->GetBackBuffer();
    ASSERT_TRUE(Move(70));
    Flush();
    const QImage moved = pane->GetBackBuffer(); // a copy: a grab paints the buffer anew
    EXPECT_NE(moved, before);
    EXPECT_EQ(moved, pane->grab().toImage());
}

} // namespace
} // namespace qor
