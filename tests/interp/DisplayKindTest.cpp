/*
 * Drives display and graph items with interpreter commands and checks both sides: the codes,
 * results and items the shell holds, and the start parameters, requests and shell registrations
 * that the service and display doubles record. Commands go in through Command or Run, then the
 * tests read the doubles, where displays and graphs stand in the order of their creation. A
 * graph's place is a row cell and, in a split cell, the left or right half. Creating displays and
 * graphs leaves records too, so tests that count later requests clear them first.
 */
#include "runtime/display/DisplayKind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/DisplayDouble.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// The service and the displays it starts outlive the shell.
struct SServiceHolder {
    CDisplayServiceDouble service;
};

// Bases are built in the order listed and destroyed in reverse, and members go before bases. The
// service therefore has to sit in a base ahead of SInterpreterWorld: as a member it would be gone
// while the ending shell still tells its displays to forget it.
struct SDisplayKindWorld : SServiceHolder, SInterpreterWorld {
    explicit SDisplayKindWorld(std::wstring_view source = {})
        : SInterpreterWorld(source)
    {
    }

    // The index is the start order in this world, not tied to item names. at() checks the range,
    // so a display that was not started fails the test instead of giving a stray reference.
    CDisplayDouble& Display(std::size_t i) { return *service.displays.at(i); }
    // Gives the item's raw pointer, or null when there is no such item. As it is a void*, the
    // expected object must be cast to the base type that was stored, CSPDisplay or CGraphWindow,
    // before the comparison; another base of the same object may have a different address.
    void* Object(std::wstring_view name) const
    {
        const SIdNode* node = Item(name);
        return node ? node->data : nullptr;
    }
    std::wstring Attribute(std::wstring_view item, std::vector<std::wstring> words)
    {
        // The placeholder equals none of the expected texts, so a GetItemAttribute that leaves the
        // text alone shows up even where the expected text is empty, as for !NOSUCH.
        std::wstring text = L"(untouched)";
        shell->GetItemAttribute(item, words, text);
        return text;
    }
};

// A dialog that knows nothing but its display. MENU items point to it, and its GetDisplay answer
// is what ties such an item to a display. The tests keep dialogs on the stack, so an item must
// leave the shell's list before its dialog goes out of scope.
class CTestDialog final : public CSPDialog {
public:
    explicit CTestDialog(CSPDisplay* display)
        : m_display(display)
    {
    }
    CSPDisplay* GetDisplay() const override { return m_display; }

private:
    CSPDisplay* m_display;
};

TEST(DisplayKindTest, NewDisplayStartsAWindowAndGivesItItsCells)
{
    SDisplayKindWorld w;
    // After the title come the number of rows and then the number of cells across in each row: 2 1
    // 2 is two rows, the first undivided and the second split in two.
    const auto outcome = w.Command(L"NEW DISPLAY d Demo 2 1 2");
    ASSERT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.result, L"d");
    ASSERT_EQ(w.service.started.size(), 1u);
    const SDisplayStartParams& params = w.service.started[0];
    EXPECT_EQ(params.title, L"Demo");
    EXPECT_EQ(params.flags, 0);
    EXPECT_EQ(params.dialogStyle, 0);
    EXPECT_EQ(params.kind, 0);
    EXPECT_EQ(params.parent, nullptr);
    EXPECT_FALSE(params.modal);
    CDisplayDouble& d = w.Display(0);
    EXPECT_EQ(w.Object(L"d"), static_cast<CSPDisplay*>(&d));
    EXPECT_EQ(ItemKindOf(w.Item(L"d")->value), ITEM_DISPLAY);
    // The double lists the shells it was given in order. One entry means one registration; a null
    // entry follows when the display is told to forget the shell.
    EXPECT_EQ(d.Shells(), (std::vector<CShell*> { w.shell }));
    // Two cells, each half the height; the second split in the middle; committed.
    EXPECT_EQ(d.Messages(), (std::vector<unsigned> { UWM_DISPLAY_BEGIN_LAYOUT, UWM_DISPLAY_END_LAYOUT }));
    EXPECT_EQ(d.Records()[1].Arg(1), 1);
    // m_dEnd is a running edge, not a height: row i of n equal rows ends at (i + 1) / n, here 1/2
    // and then 2/2.
    const SDisplayLayout& layout = d.Layout();
    EXPECT_EQ(layout.m_nCells, 2);
    EXPECT_EQ(layout.m_cells[0].m_dEnd, 0.5);
    EXPECT_EQ(layout.m_cells[0].m_nKind, LAYOUTCELL_SINGLE);
    EXPECT_EQ(layout.m_cells[1].m_dEnd, 1.0);
    EXPECT_EQ(layout.m_cells[1].m_nKind, LAYOUTCELL_PAIR);
    EXPECT_EQ(layout.m_cells[1].m_dSplit, 0.5);

    // Three rows end at a third and two thirds in single precision.
    ASSERT_EQ(w.Command(L"NEW DISPLAY e Three 3").code, 0);
    const SDisplayLayout& three = w.Display(1).Layout();
    EXPECT_EQ(three.m_nCells, 3);
    // The float quotient is about 0.33333334 and differs from the double 1.0 / 3.0, so the
    // expected value has to be computed in single precision too for the exact comparison to hold.
    EXPECT_EQ(three.m_cells[0].m_dEnd, 1.0f / 3.0f);
    EXPECT_EQ(three.m_cells[1].m_dEnd, 2.0f / 3.0f);
    EXPECT_EQ(three.m_cells[2].m_dEnd, 1.0);
}

TEST(DisplayKindTest, NewDisplayOptions)
{
    SDisplayKindWorld w;
    ASSERT_EQ(w.Command(L"NEW DISPLAY d Dialog 1 /S=dialog /J /R /D=left /F /I=Wave").code, 0);
    // /O names the owner by its item, so d must exist before this line. The parent handed to the
    // service is then the first started display.
    ASSERT_EQ(w.Command(L"NEW DISPLAY e Modal 1 /O=d /M /I=3").code, 0);
    ASSERT_EQ(w.Command(L"NEW DISPLAY f Plain 1 /M /S=p /D /I=nosuch").code, 0);
    ASSERT_EQ(w.Command(L"NEW DISPLAY g Docked 0 /D=A").code, 0);
    ASSERT_EQ(w.service.started.size(), 4u);
    // The start records follow the commands: s[0] is d, s[1] is e, s[2] is f and s[3] is g.
    const auto& s = w.service.started;
    EXPECT_EQ(s[0].flags, 0x51);
    EXPECT_EQ(s[0].dialogStyle, 0x23);
    EXPECT_EQ(s[0].kind, 2);
    EXPECT_EQ(s[1].parent, static_cast<CSPDisplay*>(&w.Display(0)));
    EXPECT_TRUE(s[1].modal);
    EXPECT_EQ(s[1].kind, 3);
    EXPECT_EQ(s[2].parent, nullptr);
    EXPECT_FALSE(s[2].modal); // M only with an owner
    EXPECT_EQ(s[2].flags, 4);
    EXPECT_EQ(s[2].dialogStyle, 0x11);
    // /I takes a name (Wave gives 2) or a number (3). The unknown name nosuch gives 0, the value
    // of a display without /I, and does not stop the display from starting.
    EXPECT_EQ(s[2].kind, 0);
    EXPECT_EQ(s[3].dialogStyle, 0x01);
    // Zero is a valid row count: the display starts with a layout of no cells.
    EXPECT_EQ(w.Display(3).Layout().m_nCells, 0);
}

TEST(DisplayKindTest, NewDisplayWithoutAWindowGives324)
{
    SDisplayKindWorld w;
    // With refuse set the service starts no display. The command must then report the failure and
    // add no item, because an item without a display behind it would be found by later commands.
    w.service.refuse = true;
    const auto outcome = w.Command(L"NEW DISPLAY d Demo 1");
    EXPECT_EQ(outcome.code, 324);
    EXPECT_EQ(outcome.result, L"*");
    EXPECT_EQ(w.Item(L"d"), nullptr);
}

// The words are the graph's name, the number of its Y inputs, the display, the row and the half.
// Refused lines are tried first, on a display that must stay untouched; then three graphs fill the
// three places of the layout.
TEST(DisplayKindTest, NewGraphMakesAGraphInACell)
{
    SDisplayKindWorld w;
    ASSERT_EQ(w.Command(L"NEW DISPLAY d Demo 2 1 2").code, 0);
    CDisplayDouble& d = w.Display(0);
    // The codes tell the broken rule. Rows here are 0 and 1, so 2 and -1 give 467. The halves of
    // row 1 are 0 and 1, so 2 and -1 give 468, as does half 1 of the undivided row 0.
    const struct {
        const wchar_t* line;
        int code;
    } refusals[] = {
        { L"NEW GRAPH g 0 d", 469 },
        { L"NEW GRAPH g 1 nosuch", 67 },
        { L"NEW GRAPH g 1 d x", 68 },
        { L"NEW GRAPH g 1 d 0 x", 69 },
        { L"NEW GRAPH g 1 d 2", 467 },
        { L"NEW GRAPH g 1 d -1", 467 },
        { L"NEW GRAPH g 1 d 0 1", 468 }, // a single cell
        { L"NEW GRAPH g 1 d 1 2", 468 },
        { L"NEW GRAPH g 1 d 1 -1", 468 },
        { L"NEW GRAPH g 1 d 0 0 /B=maybe", 5 },
        { L"NEW GRAPH g 1 d 0 0 /C=", 5 },
    };
    // Drops the layout messages of NEW DISPLAY, so that the empty check after the loop shows that
    // the refused lines were turned down before the display got a request.
    d.ClearRecords();
    for (const auto& r : refusals)
        EXPECT_EQ(w.Command(r.line).code, r.code) << r.line;
    EXPECT_TRUE(d.Records().empty());

    ASSERT_EQ(w.Command(L"NEW GRAPH g1 1 d 0").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH g2 1 d 1 0 /N").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH g3 3 d 1 1 /S /N /O /B=off /C=OF").code, 0);
    ASSERT_EQ(d.Graphs().size(), 3u);
    // Each item holds the graph the display made, found in its cell.
    EXPECT_EQ(w.Object(L"g1"), static_cast<CGraphWindow*>(d.Graphs()[0].get()));
    EXPECT_EQ(w.Object(L"g2"), static_cast<CGraphWindow*>(d.Graphs()[1].get()));
    EXPECT_EQ(w.Object(L"g3"), static_cast<CGraphWindow*>(d.Graphs()[2].get()));
    EXPECT_EQ(d.Layout().m_cells[0].m_pGraph, w.Object(L"g1"));
    EXPECT_EQ(d.Layout().m_cells[1].m_pLeft, w.Object(L"g2"));
    EXPECT_EQ(d.Layout().m_cells[1].m_pRight, w.Object(L"g3"));
    EXPECT_EQ(ItemKindOf(w.Item(L"g3")->value), ITEM_GRAPH);
    const std::vector<SRequestRecord> records = d.Records();
    ASSERT_EQ(records.size(), 3u);
    // The columns are the row, the half and the combined option bits. g2 with /N has 4; the
    // options of g3 add up to 15.
    const std::int64_t expected[3][3] = { { 0, 0, 0 }, { 1, 0, 4 }, { 1, 1, 5 + 8 + 2 } };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].message, UWM_DISPLAY_CREATE_GRAPH);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(records[i].Arg(n), expected[i][n - 1]) << "graph " << i + 1 << " argument " << n;
    }
    // A new graph gets two requests of its own: the names of its inputs, X and then Y0 to Y2 for
    // the count 3, and after them one that carries option S.
    const std::vector<SRequestRecord> setup = d.Graphs()[2]->Records();
    ASSERT_EQ(setup.size(), 2u);
    EXPECT_EQ(setup[0].names, (std::vector<std::wstring> { L"X", L"Y0", L"Y1", L"Y2" }));
    EXPECT_EQ(setup[1].Arg(1), 1); // option S
    EXPECT_EQ(d.Graphs()[0]->Records()[1].Arg(1), 0);

    // The GRAPH command edits the graph's settings through its proxy: the edit is ended
    // without commit unless the command commits it.
    const std::size_t before = d.Graphs()[0]->Records().size();
    EXPECT_EQ(w.Run(L"g1 Orientation 90 1"), L"0");
    EXPECT_EQ(w.Run(L"g1 Splitters 2 /A"), L"0");
    const std::vector<SRequestRecord> edits = d.Graphs()[0]->Records();
    // One command is one pair of begin and end, so two commands add four records to those left by
    // the graph's setup.
    ASSERT_EQ(edits.size(), before + 4);
    const unsigned kinds[4] = { UWM_GRAPH_BEGIN_SETTINGS, UWM_GRAPH_END_SETTINGS, UWM_GRAPH_BEGIN_SETTINGS,
        UWM_GRAPH_END_SETTINGS };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(edits[before + i].message, kinds[i]) << i;
    // /A makes the difference: the first command ends its edit with 0, the second with 1. The
    // settings checked below hold the values of both edits.
    EXPECT_EQ(edits[before + 1].Arg(1), 0);
    EXPECT_EQ(edits[before + 3].Arg(1), 1);
    EXPECT_EQ(d.Graphs()[0]->settings.orientation, 90);
    EXPECT_EQ(d.Graphs()[0]->settings.mirroring, 1);
    EXPECT_EQ(d.Graphs()[0]->settings.paneMask, 2);
    // A graph without inputs has no X to connect.
    EXPECT_EQ(w.Run(L"g1 X 1"), L"370");

    // A display whose window has gone takes no graph.
    d.Update([](SDisplaySnapshot& s) {
        s.hasWindow = false;
        s.windowState = WINDOWSTATE_NOWINDOW;
    });
    // The item d still exists here. The code is the one for an unknown display, so a display
    // without a window counts as none.
    EXPECT_EQ(w.Command(L"NEW GRAPH g4 1 d 0").code, 67);
}

TEST(DisplayKindTest, Attributes)
{
    SDisplayKindWorld w;
    ASSERT_EQ(w.Command(L"NEW DISPLAY d Demo 2 1 2").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH g1 1 d 0").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH g3 1 d 1 1").code, 0);
    CDisplayDouble& d = w.Display(0);
    d.Update([](SDisplaySnapshot& s) { s.placement = { 10, 10, 400, 300 }; });
    // Lists put a blank behind each number, the last included; single values have none. An absent
    // active graph or dialog reads *, but a graph index past the end reads as empty text. The word
    // 5 picks !NCOLS, which is number 5 when this table is counted from 0.
    const struct {
        std::vector<std::wstring> words;
        std::wstring text;
    } cases[] = {
        { { L"!MODE" }, L"HIDDEN" },
        { { L"!STYLE" }, L"RESTORED" },
        { { L"!WINDOW" }, L"10 10 400 300" },
        { { L"!TITLE" }, L"Demo" },
        { { L"!NROWS" }, L"2" },
        { { L"!NCOLS" }, L"1 2 " },
        { { L"!HROWS" }, L"0.5 0.5 " },
        { { L"!WCOLS" }, L"0 0.5 " },
        { { L"!GRAPHS" }, L"2" },
        { { L"!GRAPHS", L"0" }, L"g1 0 0" },
        { { L"!GRAPHS", L"1" }, L"g3 1 1" },
        { { L"!GRAPHS", L"2" }, L"" },
        { { L"!ACTIVEGRAPH" }, L"*" },
        { { L"!FULLSCREEN" }, L"0" },
        { { L"!ONTOP" }, L"0" },
        { { L"!DIALOGITEM" }, L"*" },
        { { L"!DIALOGALIGN" }, L"Below" },
        { { L"!FOREGROUND" }, L"0" },
        { { L"5" }, L"1 2 " }, // by index
        { { L"!NOSUCH" }, L"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.Attribute(L"d", c.words), c.text) << c.words[0];

    ASSERT_EQ(w.Run(L"d Graph g3"), L"0");
    EXPECT_EQ(w.Attribute(L"d", { L"!ACTIVEGRAPH" }), L"g3");
    ASSERT_EQ(w.Run(L"d * /V=F /D=R /A"), L"0");
    EXPECT_EQ(w.Attribute(L"d", { L"!FULLSCREEN" }), L"1");
    EXPECT_EQ(w.Attribute(L"d", { L"!DIALOGALIGN" }), L"Right");
    // Row heights come from the graphs' heights once the window has laid them out.
    d.Update([](SDisplaySnapshot& s) { s.cellHeights = { 100, 300 }; });
    // 100 and 300 out of 400 give 0.25 and 0.75, in place of the layout's two halves.
    EXPECT_EQ(w.Attribute(L"d", { L"!HROWS" }), L"0.25 0.75 ");
    // The numbers are proportions: 1 to 2 puts the first edge at a third. The window's heights are
    // then emptied, so that !HROWS falls back to the layout.
    ASSERT_EQ(w.Run(L"d Height 1 2 /A"), L"0");
    d.Update([](SDisplaySnapshot& s) { s.cellHeights = {}; });
    // The second height is the last edge 1.0 minus the single-precision third, so it is not the
    // same number as 2.0f / 3.0f, and 20 digits show the difference.
    EXPECT_EQ(w.Attribute(L"d", { L"!HROWS" }),
        FormatW(L"%.20lg %.20lg ", static_cast<double>(1.0f / 3.0f), 1.0 - static_cast<double>(1.0f / 3.0f)));

    std::wstring description;
    w.shell->DescribeItem(*w.Item(L"d"), description);
    EXPECT_EQ(description,
        L"mode=HIDDEN, style=RESTORED, window=10 10 400 300, caption=\"Demo\", graphs=2, active=g3, "
        L"dialog=none");

    d.Update([](SDisplaySnapshot& s) {
        s.hasWindow = false;
        s.windowState = WINDOWSTATE_NOWINDOW;
    });
    // Without a window the attributes still answer, with values that stand for none, rather than
    // failing.
    EXPECT_EQ(w.Attribute(L"d", { L"!MODE" }), L"NOWINDOW");
    EXPECT_EQ(w.Attribute(L"d", { L"!WINDOW" }), L"-1 -1 -1 -1");
    EXPECT_EQ(w.Attribute(L"d", { L"!TITLE" }), L"*");
}

TEST(DisplayKindTest, DeleteGraphTakesItOutOfItsDisplay)
{
    SDisplayKindWorld w;
    ASSERT_EQ(w.Command(L"NEW DISPLAY d Demo 2 1 2").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH g1 1 d 0").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH g2 1 d 1 0").code, 0);
    CDisplayDouble& d = w.Display(0);
    // Taken before the DELETE, since the item is gone afterwards. The pointer serves for
    // comparison and is not followed.
    void* g2 = w.Object(L"g2");
    d.ClearRecords();
    ASSERT_EQ(w.Run(L"DELETE g2"), L"0");
    EXPECT_EQ(w.Item(L"g2"), nullptr);
    const std::vector<SRequestRecord> records = d.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_DELETE_GRAPH);
    // The display is told which graph by its address. It clears the half the graph stood in and is
    // not ended itself.
    EXPECT_EQ(records[0].pointer, g2);
    EXPECT_EQ(d.Layout().m_cells[1].m_pLeft, nullptr);
    EXPECT_NE(w.Item(L"g1"), nullptr);
    EXPECT_TRUE(w.service.ended.empty());
}

TEST(DisplayKindTest, DeleteDisplayTakesItsGraphsAndDialogsAlong)
{
    SDisplayKindWorld w;
    ASSERT_EQ(w.Command(L"NEW DISPLAY d Demo 2 1 2").code, 0);
    ASSERT_EQ(w.Command(L"NEW DISPLAY e Other 1").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH g1 1 d 0").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH g2 1 d 1 1").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH h 1 e 0").code, 0);
    CDisplayDouble& d = w.Display(0);
    CTestDialog dialog(&d);
    CTestDialog otherDialog(&w.Display(1));
    // m hangs on a dialog of d, n on one of e. Nothing but GetDisplay tells them apart, so this
    // checks that the deletion asks each dialog for its display.
    w.shell->AddItem(L"m", &dialog, MakeItemWord(ITEM_MENU, 0));
    w.shell->AddItem(L"n", &otherDialog, MakeItemWord(ITEM_MENU, 0));
    d.ClearRecords();

    ASSERT_EQ(w.Run(L"DELETE d"), L"0");
    for (const wchar_t* gone : { L"d", L"g1", L"g2", L"m" })
        EXPECT_EQ(w.Item(gone), nullptr) << gone;
    for (const wchar_t* stays : { L"e", L"h", L"n" })
        EXPECT_NE(w.Item(stays), nullptr) << stays;
    // The display forgot the shell before it was ended; it got no request.
    EXPECT_EQ(d.Shells(), (std::vector<CShell*> { w.shell, nullptr }));
    EXPECT_EQ(w.service.ended, (std::vector<CSPDisplay*> { &d }));
    EXPECT_TRUE(d.Records().empty());
    // n still points to otherDialog, which is destroyed before w because it was declared later.
    // Unlinking the item here keeps the ending shell from meeting a dead dialog.
    w.shell->GetItems().Remove(w.Item(L"n"));
}

// Temporary items leave at the end of a level below theirs; the display's graph, which
// follows the display in the item list, goes with the display in the same walk.
TEST(DisplayKindTest, TemporaryDisplayAndGraphLeaveTogether)
{
    SDisplayKindWorld w;
    CShell& s = *w.shell;
    const int depth = s.GetDepth();
    // Items made from here on carry the deeper level. Once the depth is set back, they lie below
    // the current level and the release may take them.
    s.SetDepth(depth + 1);
    ASSERT_EQ(w.Command(L"NEW DISPLAY t Temp 1 /G").code, 0);
    ASSERT_EQ(w.Command(L"NEW GRAPH tg 1 t 0 /G").code, 0);
    ASSERT_EQ(w.Command(L"NEW TABLE keep /G").code, 0);
    s.SetDepth(depth);
    EXPECT_TRUE(s.ReleaseLevelItems(nullptr, false, nullptr, nullptr, false));
    EXPECT_EQ(w.Item(L"t"), nullptr);
    EXPECT_EQ(w.Item(L"tg"), nullptr);
    // In spite of its name this table has to go too. It was made after the graph, so it shows that
    // the walk finds its way on after the display took a second item along.
    EXPECT_EQ(w.Item(L"keep"), nullptr);
    ASSERT_EQ(w.service.ended.size(), 1u);
    EXPECT_EQ(w.service.ended[0], static_cast<CSPDisplay*>(&w.Display(0)));
    // The graph went with its display: no request to delete it.
    for (const SRequestRecord& r : w.Display(0).Records())
        EXPECT_NE(r.message, UWM_DISPLAY_DELETE_GRAPH);
}

TEST(DisplayKindTest, TheLastMenuItemClosesItsDialogOrEndsItsDialogDisplay)
{
    SDisplayKindWorld w;
    ASSERT_EQ(w.Command(L"NEW DISPLAY d Graphs 1").code, 0);
    // /S=d makes e a dialog display. That is why deleting its last MENU item ends e, while d
    // survives the loss of its dialog.
    ASSERT_EQ(w.Command(L"NEW DISPLAY e Dialog 1 /S=d").code, 0);
    CDisplayDouble& d = w.Display(0);
    CDisplayDouble& e = w.Display(1);
    CTestDialog onGraphs(&d);
    CTestDialog onDialogDisplay(&e);
    w.shell->AddItem(L"m1", &onGraphs, MakeItemWord(ITEM_MENU, 0));
    w.shell->AddItem(L"m2", &onGraphs, MakeItemWord(ITEM_MENU, 0));
    w.shell->AddItem(L"m3", &onDialogDisplay, MakeItemWord(ITEM_MENU, 0));
    d.ClearRecords();

    // Another MENU item still has the dialog.
    ASSERT_EQ(w.Run(L"DELETE m1"), L"0");
    EXPECT_TRUE(d.Records().empty());
    // The last one closes it (force 1, hidden).
    ASSERT_EQ(w.Run(L"DELETE m2"), L"0");
    const std::vector<SRequestRecord> records = d.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_SET_DIALOG_STATE);
    EXPECT_EQ(records[0].Arg(1), 1);
    EXPECT_EQ(records[0].Arg(2), 1);
    EXPECT_NE(w.Item(L"d"), nullptr);
    // A display that exists for its dialog ends with it.
    ASSERT_EQ(w.Run(L"DELETE m3"), L"0");
    EXPECT_EQ(w.Item(L"e"), nullptr);
    EXPECT_EQ(w.service.ended, (std::vector<CSPDisplay*> { &e }));
    EXPECT_EQ(e.Shells().back(), nullptr);
}

TEST(DisplayKindTest, ADisplayForgetsAShellThatEnds)
{
    // Declared outside the inner scope, so the shell ends while the display is still there to
    // record it.
    CDisplayServiceDouble service;
    {
        SInterpreterWorld w;
        ASSERT_EQ(w.Command(L"NEW DISPLAY d Demo 1").code, 0);
    }
    ASSERT_EQ(service.displays.size(), 1u);
    const std::vector<CShell*> shells = service.displays[0]->Shells();
    // One entry from NEW DISPLAY and one null from the shell's end. The first pointer is stale by
    // now and may only be compared.
    ASSERT_EQ(shells.size(), 2u);
    EXPECT_NE(shells[0], nullptr);
    EXPECT_EQ(shells[1], nullptr);
}

} // namespace
} // namespace qor::test
