// A graph's selection the whole way: the shell places it with Selection Set, changes its pane
// mask, transparency and text with Selection Settings, and reads it back with Selection List;
// each pane of the graph then draws it or not by its own bit of the mask.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/items/ShellTable.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// The default selection colour, blue, drawn with transparency 0: the fill is opaque.
constexpr QRgb kOpaqueBlue = 0xFF0000FF;

class SelectionWorldTest : public testing::Test {
protected:
    // In a fresh world: display d with graph g of panes 1 to panes (one column), no grid, the
    // views x 0..10 and y -2..2 in every pane. Selection s1 is the box x 2..8, y -1..1; the
    // settings table st sets transparency 0 and the text T1 and, in row 2, a pane mask.
    CSPGraph* MakeGraph(int panes)
    {
        world.reset();
        world = std::make_unique<CDisplayWorld>();
        std::wstring script = L"NEW DISPLAY d C 1\nNEW GRAPH g 1 d\nd ENABLED * 10 10 400 400\n";
        script += panes == 1 ? L"g Splitters 1 /A\n" : L"g Splitters 1 2 /A\n";
        script += L"g Frame * * * Off /A\ng XScale 0 10 /A\ng YScale -2 2 /A\n"
                  L"NEW TABLE poly 2 x y /P\n"
                  L"poly[0,0] := 2\npoly[0,1] := -1\npoly[1,0] := 8\npoly[1,1] := -1\n"
                  L"poly[2,0] := 8\npoly[2,1] := 1\npoly[3,0] := 2\npoly[3,1] := 1\n"
                  L"g Selection Set s1 poly /A\n"
                  L"NEW TABLE st * parameter:String number:Number integer:Integer string:String\n"
                  L"st[0,0] := id\nst[0,3] := s1\n"
                  L"st[1,0] := transparency\nst[1,3] := 0\n"
                  L"st[2,0] := splitters\n"
                  L"st[3,0] := text\nst[3,3] := T1\n"
                  L"NEW TABLE lst * id:String splitters:String text:String";
        EXPECT_EQ(world->Run(script), L"0");
        return world->Find<CSPGraph>(QStringLiteral("graph00"));
    }
    // Selection Settings with the table st and the pane mask; the command's code.
    std::wstring Settings(int mask)
    {
        return world->Run(L"st[2,3] := " + std::to_wstring(mask) + L"\ng Selection Settings st /A");
    }
    // The entries of the table lst after Selection List, as "id splitters text".
    std::vector<std::wstring> List()
    {
        EXPECT_EQ(world->Run(L"g Selection List lst"), L"0");
        std::vector<std::wstring> rows;
        world->OnShell([&](CShell& shell) {
            auto* table = FindItem<CShellTable>(shell, L"lst");
            ASSERT_NE(table, nullptr);
            CShellItemLock hold(*table);
            for (int entry = -1; table->NextEntry(entry);) {
                std::wstring id, splitters, text;
                table->GetText(entry, 0, id);
                table->GetText(entry, 1, splitters);
                table->GetText(entry, 2, text);
                rows.push_back(id + L" " + splitters + L" " + text);
            }
        });
        return rows;
    }
    // The pixel of a data point on a grab of the pane: px = round(x / 10 × (W − 1)),
    // py = H − round((y + 2) / 4 × (H − 1)) − 1.
    static QRgb PixelAt(const QImage& grab, double x, double y)
    {
        const int px = static_cast<int>(std::floor(x / 10 * (grab.width() - 1) + 0.5));
        const int py
            = grab.height() - static_cast<int>(std::floor((y + 2) / 4 * (grab.height() - 1) + 0.5)) - 1;
        return grab.pixel(px, py);
    }

    std::unique_ptr<CDisplayWorld> world;
};

// Each pane holding the selection takes the whole record, also when the new mask leaves it
// out; a pane draws the selection only where its bit is set, and List shows it (once, from
// the first pane that draws it) with the new mask and text.
TEST_F(SelectionWorldTest, SettingsReachEveryPaneAndTheMaskHidesItWhereItsBitIsClear)
{
    const struct {
        int panes;
        std::vector<int> masks; // Settings in this order; the last one counts
    } cases[] = {
        { 1, { 1 } }, // the selection's own pane
        { 1, { 2 } }, // a pane the graph does not have: hidden everywhere
        { 1, { 3 } }, // its own pane and one the graph does not have
        { 2, { 1 } }, // leaves out pane 2
        { 2, { 2 } }, // leaves out pane 1
        { 2, { 3 } }, // both panes
        { 2, { 1, 2 } }, // from pane 1 alone to pane 2 alone
        { 2, { 2, 3 } }, // hidden in pane 1, then shown there again
    };
    for (const auto& c : cases) {
        const int mask = c.masks.back();
        SCOPED_TRACE(testing::Message() << c.panes << " pane(s), final mask " << mask);
        CSPGraph* graph = MakeGraph(c.panes);
        ASSERT_NE(graph, nullptr);
        for (int m : c.masks)
            ASSERT_EQ(Settings(m), L"0");

        std::vector<std::wstring> listed;
        for (int i = 0; i < c.panes; ++i) {
            SCOPED_TRACE(testing::Message() << "pane " << i + 1);
            CGOCursorWnd& pane = *graph->GetPlotArea(i);
            SSPSelectionSettings s;
            s.name = L"s1";
            ASSERT_TRUE(pane.GetSelectionSettings(s));
            EXPECT_EQ(s.paneMask, mask);
            EXPECT_EQ(s.transparency, 0);
            EXPECT_EQ(s.text, L"T1");

            const bool shown = (mask >> i) & 1;
            const QImage grab = pane.grab().toImage();
            ASSERT_FALSE(grab.isNull());
            const QRgb inside = PixelAt(grab, 3, 0.5);
            if (shown) {
                EXPECT_EQ(inside, kOpaqueBlue);
                if (listed.empty())
                    listed.push_back(L"s1 " + std::to_wstring(mask) + L" T1");
            } else {
                EXPECT_EQ(inside, PixelAt(grab, 9.5, 0.5)) << "the pane's background, as outside the box";
                EXPECT_NE(inside, kOpaqueBlue);
            }
        }
        EXPECT_EQ(List(), listed);
    }
}

} // namespace
} // namespace qor::test
