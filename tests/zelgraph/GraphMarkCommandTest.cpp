// The GRAPH keywords of cursors, the context menu, markers, meta segments, marker maps and
// selections, run by script lines on the world's shell: their codes, what they write into the
// graph's settings and records, and what a user's click or menu choice then reports.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include "FunctionDoubles.h"
#include "interp/shell/Shell.h"
#include "runtime/display/GraphCommand.h"
#include "runtime/display/settings/MetaSegmentInfo.h"
#include "runtime/items/ShellTable.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// Colours as the graph stores them: red + 256 green + 65536 blue.
constexpr int kRed = 0x0000FF;
// The blue component sits in the top byte here, the reverse of a QRgb, so these constants compare
// with stored settings and records but not with the pixels of a picture.
constexpr int kBlue = 0xFF0000;
constexpr int kLime = 0x00FF00;

// Gives each test a fresh world holding display d with one graph g, which the tests drive by
// script lines and then inspect through the graph pointer. The factory goes in before the script
// that creates the graph, and the one it displaced goes back in TearDown, so the global setting
// does not keep pointing at a member of a finished fixture.
class GraphMarkCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        previous = CGraphClassFactory::Install(&factory);
        // Run hands back the return code as text, so a script of several lines is compared with
        // the string "0".
        ASSERT_EQ(world.Run(L"NEW DISPLAY d Graphs 1\nNEW GRAPH g 1 d 0\nd ENABLED * 10 10 400 300"), L"0");
        graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use graph
        // without checking it again. TearDown still runs and restores the factory.
        ASSERT_NE(graph, nullptr);
    }
    void TearDown() override { CGraphClassFactory::Install(previous); }
    // Turns the code's text into a number for comparison. std::stoi throws when the text does not
    // start with a number, which ends the test as a failure rather than passing for code 0.
    int Run(const std::wstring& line) { return std::stoi(world.Run(line)); }
    // Returns a reference to the applied settings, not a copy, so a test can keep it and read what
    // later commands commit. Edits that still wait are seen through GetEditableSettings instead.
    const SSPGraphSettings& Current() const { return *graph->GetSettings(); }
    // The graph's record of a meta segment; null when there is none.
    const SMetaSegmentInfo* Record(const std::wstring& id) const
    {
        // Look the record up again after a command that may change the records, as the tests do,
        // rather than relying on a pointer from before it.
        return graph->GetMetaSegmentRecord(graph->FindMetaSegmentIndex(id));
    }
    // The numbers of a table's first two fields, entry by entry, read on the shell's thread.
    std::vector<std::pair<double, double>> Points(const std::wstring& name)
    {
        std::vector<std::pair<double, double>> points;
        // The ASSERT inside the lambda leaves only the lambda. With an unknown table the test is
        // marked as failed, but Points still returns, with an empty list.
        world.OnShell([&](CShell& shell) {
            auto* table = FindItem<CShellTable>(shell, name);
            ASSERT_NE(table, nullptr);
            // Holds the table's lock until the lambda ends, so the whole loop reads one consistent
            // state.
            CShellItemLock hold(*table);
            // NextEntry moves entry forward in place. The start is -1 because 0 is itself a valid
            // entry and would otherwise be passed over.
            for (int entry = -1; table->NextEntry(entry);) {
                // Both start at 0 in each round, so a field that yields no number cannot show the
                // value of the entry before.
                double x = 0, y = 0;
                table->GetNumber(entry, 0, x);
                table->GetNumber(entry, 1, y);
                points.emplace_back(x, y);
            }
        });
        return points;
    }
    // The pixel of a data point in pane 0 over the default ranges (x 0 to 20, y -1 to 1).
    QPoint PixelOf(double x, double y) const
    {
        // The range spans width - 1 steps, so x 0 falls on column 0 and x 20 on the last column.
        // Rows count downwards, hence 1 - y: y 1 is row 0 and y -1 the last row. In a pane of 201
        // by 101 pixels the point (5, 0) becomes (50, 50). A test that changes the ranges cannot
        // use this.
        const CGOCursorWnd& pane = *graph->GetPlotArea(0);
        return QPoint(static_cast<int>(std::lround(x / 20 * (pane.width() - 1))),
            static_cast<int>(std::lround((1 - y) / 2 * (pane.height() - 1))));
    }

    CDisplayWorld world;
    PlainFunctionFactory factory;
    CGraphClassFactory* previous = nullptr;
    // Belongs to the world's display, so the fixture does not delete it.
    CSPGraph* graph = nullptr;
};

// Runs one line per case and compares its code. The lines share one graph and run in order, and
// the closing count shows that no meta segment slipped through, so a line that creates one must
// not be added to the first table.
TEST_F(GraphMarkCommandTest, CodesOfTheKeywords)
{
    // Each table is shaped for particular refusals: plain has a single field, poly has the right
    // fields but no entries, noid lacks an id row, circle and odd carry a style and a parameter
    // name that are refused, bounds has one entry against the two of classes, and sel names a
    // selection that does not exist.
    ASSERT_EQ(world.Run(L"NEW TABLE plain 1\n"
                        L"NEW TABLE poly 2 x y /P\n"
                        L"NEW TABLE noid * parameter:String number:Number string:String\n"
                        L"noid[0,0] := xmin\n"
                        L"noid[0,1] := 1\n"
                        L"NEW TABLE circle * parameter:String number:Number string:String\n"
                        L"circle[0,0] := id\n"
                        L"circle[0,2] := c\n"
                        L"circle[1,0] := xmin\n"
                        L"circle[1,1] := 1\n"
                        L"circle[2,0] := style\n"
                        L"circle[2,2] := circle\n"
                        L"NEW TABLE odd * parameter:String number:Number string:String\n"
                        L"odd[0,0] := id\n"
                        L"odd[0,2] := c\n"
                        L"odd[1,0] := colour\n"
                        L"NEW TABLE classes 1 v /P\n"
                        L"classes[0,0] := 1\n"
                        L"classes[1,0] := 2\n"
                        L"NEW TABLE colors 3 r g b /P\n"
                        L"colors[0,0] := 1\n"
                        L"NEW TABLE bounds 4 a b c d /P\n"
                        L"bounds[0,0] := 1\n"
                        L"NEW TABLE settings * parameter:String number:Number string:String\n"
                        L"NEW TABLE sel * parameter:String number:Number integer:Integer string:String\n"
                        L"sel[0,0] := id\n"
                        L"sel[0,3] := nosuch"),
        L"0");
    const struct {
        const wchar_t* line;
        int code;
    } cases[] = {
        { L"g CursorPosition 3 0", 64 },
        { L"g CursorPosition 1", 2 },
        { L"g CursorPosition 1 x", 65 },
        { L"g CursorPosition 1 1 y", 65 },
        { L"g CursorPosition 1 1 0.5 /S /D", 0 },
        { L"g AddMarker a 1", 67 },
        { L"g AddMarker", 67 },
        { L"g AddMarker a x 2", 67 },
        { L"g AddMarker a 1 y", 68 },
        { L"g AddMarker a 1 y 3", 68 },
        { L"g AddMarker a 2 1 3", 68 },
        { L"g AddMarker a 1 2 v", 69 },
        { L"g AddMarker m * 2 2 -1 1 /X", 321 },
        { L"g AddMarker m * 2 2 -1 1 /X /I", 321 },
        { L"g AddMarker m * 1 2 0 0 /X", 322 },
        { L"g AddMarker /X", 2 },
        { L"g AddMarker /X /R", 0 },
        { L"g AddMarker noid", 394 },
        { L"g AddMarker noid /I", 394 },
        // The row of "style circle" is entry 2.
        { L"g AddMarker circle", 66 },
        { L"g AddMarker odd", 65 },
        { L"g AddPopup", 2 },
        { L"g AddPopup a /N /C", 471 },
        { L"g DelPopup /N /C", 471 },
        { L"g DeletePopup /C /N", 471 },
        { L"g AddPopup nosuch /T", 347 },
        { L"g SetPopup 1 2", 0 },
        { L"g MarkerMap c 0 classes", 2 },
        { L"g MarkerMap c -1 classes colors", 67 },
        { L"g MarkerMap c x classes colors", 67 },
        { L"g MarkerMap c 0 plain colors", 68 },
        { L"g MarkerMap c 0 nosuch colors", 68 },
        { L"g MarkerMap c 0 classes settings", 69 },
        { L"g MarkerMap c 0 classes colors bounds", 70 },
        { L"g MarkerMap c 0 classes colors bounds /I", 70 },
        { L"g Selection", 2 },
        { L"g Selection Nope", 66 },
        { L"g Selection Get s", 2 },
        { L"g Selection Get s plain", 68 },
        { L"g Selection Set s noid", 68 },
        { L"g Selection Settings", 2 },
        { L"g Selection Settings settings", 67 },
        { L"g Selection Settings sel", 67 },
        { L"g Selection List", 68 },
        { L"g Selection List poly", 0 },
    };
    // EXPECT rather than ASSERT lets the remaining lines run after a wrong code. The message
    // narrows the line character by character, which loses nothing as long as the lines are plain
    // ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.line), c.code) << std::string(c.line, c.line + std::wcslen(c.line));
    // RC shows a code without its warning bit; the command gives it with option I.
    const struct {
        // The words begin with the graph's name, as in a script line, while the options travel
        // separately as bare letters without the slash. The warning bit is 0x8000, so 321 becomes
        // 321 + 32768 = 33089. The lower case i of one row must work like I.
        std::vector<const wchar_t*> words;
        std::vector<wchar_t> options;
        int code;
    } warnings[] = {
        { { L"g", L"AddMarker", L"m", L"*", L"2", L"2", L"-1", L"1" }, { L'X', L'I' }, 33089 },
        { { L"g", L"AddMarker", L"m", L"*", L"2", L"2", L"-1", L"1" }, { L'X' }, 321 },
        { { L"g", L"AddMarker", L"noid" }, { L'i' }, 394 | 0x8000 },
        { { L"g", L"MarkerMap", L"c", L"0", L"classes", L"colors", L"bounds" }, { L'I' }, 70 | 0x8000 },
    };
    for (const auto& w : warnings) {
        std::vector<tARGV_EX> words;
        for (const wchar_t* text : w.words)
            words.emplace_back().text = text;
        // A word goes into the text member and an option letter into marker. Both lists are built
        // before the call so that the lambda can pass them by reference.
        std::vector<tARGV_EX> options;
        for (wchar_t letter : w.options)
            options.emplace_back().marker = letter;
        // No row expects -1, so the comparison also fails if the command was not run.
        int code = -1;
        world.OnShell([&](CShell& shell) { code = GraphCommand(shell, words, options, graph); });
        EXPECT_EQ(code, w.code) << w.code;
    }
    // None of the refused meta segments reached the graph.
    EXPECT_EQ(graph->GetMetaSegmentCount(), 0);
}

// Follows an edit from the words of a line into the settings. CursorMode is checked through the
// committed settings, and PlayCursor also through the pane's cursor, which moves even without
// option A.
TEST_F(GraphMarkCommandTest, CursorModeAndPlayCursorWriteTheSettings)
{
    // The words fill the settings in the order of the checks below: Both shows both cursors, VBar
    // gives pair mode 3, then come Off, function 1, Off, On, the two colours, Range as style 1 and
    // Off for the pane option. Option B sets the key mode to 1.
    ASSERT_EQ(Run(L"g CursorMode Both VBar Off 1 Off On red blue Range Off /B /A"), 0);
    const SSPGraphSettings& s = Current();
    EXPECT_EQ(s.cursor1Shown, 1);
    EXPECT_EQ(s.cursor2Shown, 1);
    EXPECT_EQ(s.cursorPairMode, 3);
    EXPECT_FALSE(s.cursorFlag);
    EXPECT_EQ(s.cursorFunction, 1);
    EXPECT_EQ(s.coupledCursors, 0);
    EXPECT_EQ(s.cursorPairOption, 1);
    // Index 0 holds the screen colour and index 1 the printer colour, which option P selects. The
    // next line changes index 1 to lime and must leave the red of index 0 alone.
    EXPECT_EQ(s.cursorColor[0], kRed);
    EXPECT_EQ(s.cursorSecondColor[0], kBlue);
    EXPECT_EQ(s.cursorStyle, 1);
    EXPECT_EQ(s.paneCursorOption, 0);
    EXPECT_EQ(s.paneKeyMode, 1);
    // Keep marks and invalid words keep; P writes the printer colours; S is read-out mode 2.
    ASSERT_EQ(Run(L"g CursorMode 2 nonsense * x * * lime * None /P /S /A"), 0);
    EXPECT_EQ(s.cursor1Shown, 0);
    EXPECT_EQ(s.cursor2Shown, 1);
    EXPECT_EQ(s.cursorPairMode, 3);
    EXPECT_EQ(s.cursorFunction, 1);
    EXPECT_EQ(s.cursorColor[0], kRed);
    EXPECT_EQ(s.cursorColor[1], kLime);
    EXPECT_EQ(s.cursorStyle, 0);
    EXPECT_EQ(s.paneKeyMode, 2);
    // Without option A the edit waits for a command that commits.
    ASSERT_EQ(Run(L"g CursorMode Off"), 0);
    // Still 1 from the line before, because the edit has not been applied. The Frame command below
    // has no words of its own, so its option A commits just the waiting edit.
    EXPECT_EQ(s.cursor2Shown, 1);
    ASSERT_EQ(Run(L"g Frame /A"), 0);
    EXPECT_EQ(s.cursor2Shown, 0);

    // The play cursor: x and y in single precision (float(1.1) and float(0.3), as
    // numpy.float32 gives them), shown in the middle of the y range until it follows y.
    const CCursor* play = graph->GetPlotArea(0)->GetPlayCursor();
    ASSERT_NE(play, nullptr);
    // The y of 0.3 is accepted but has no effect yet: playCursorFollowsY is off, so the cursor
    // stays at 0, the middle of -1 to 1. Once it is on, the same 0.3 arrives in the cursor.
    ASSERT_EQ(Run(L"g PlayCursor On 1.1 0.3"), 0);
    EXPECT_EQ(play->GetX(), 1.10000002384185791015625);
    EXPECT_EQ(play->GetY(), 0);
    EXPECT_TRUE(play->IsVisible());
    // The three marks keep the visibility and position, so this line changes the style, the
    // following of y and the colour.
    ASSERT_EQ(Run(L"g PlayCursor * * * HBar On lime /A"), 0);
    EXPECT_EQ(s.playCursorStyle, 1);
    EXPECT_EQ(s.playCursorFollowsY, 1);
    EXPECT_EQ(s.playCursorColor, kLime);
    ASSERT_EQ(Run(L"g PlayCursor On 2 0.3"), 0);
    EXPECT_EQ(play->GetX(), 2);
    EXPECT_EQ(play->GetY(), 0.300000011920928955078125);
    ASSERT_EQ(Run(L"g PlayCursor Off"), 0);
    EXPECT_FALSE(play->IsVisible());
}

// The cases build on each other and must keep their order. S wins when S and D stand together, a
// line with neither keeps the selection of the case before, D alone clears it, and S sets it
// again.
TEST_F(GraphMarkCommandTest, CursorPositionMovesAndSelectsWithSBeforeD)
{
    ASSERT_EQ(Run(L"g CursorMode Both VBar /A"), 0);
    CCursorPair* pair = graph->GetPlotArea(0)->GetCursorPair();
    ASSERT_NE(pair, nullptr);
    const struct {
        const wchar_t* line;
        double x, y;
        bool selected;
    } cases[] = {
        { L"g CursorPosition 1 7 0.25 /S /D", 7, 0.25, true },
        { L"g CursorPosition 1 8", 8, 0, true },
        { L"g CursorPosition 1 8 0.5 /D", 8, 0.5, false },
        { L"g CursorPosition 1 2*3 -0.5 /S", 6, -0.5, true },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(c.line), 0);
        world.Settle();
        const CCursor* cursor = pair->GetCursor(1);
        EXPECT_EQ(cursor->GetX(), c.x) << std::string(c.line, c.line + std::wcslen(c.line));
        EXPECT_EQ(cursor->GetY(), c.y);
        EXPECT_EQ(cursor->IsSelected(), c.selected);
    }
}

// Opens the context menu three times, each time after a change of the script's items, and reads
// the actions the user would see. The menu is fetched again after each event, as an opening may
// bring a different menu object.
TEST_F(GraphMarkCommandTest, TheScriptMenuReportsItsItemsAndMayLeaveOutCopyPrint)
{
    // The words '>More' and '<' take no item number: x counts as 0 and y as 1, which is the number
    // the event reports below.
    ASSERT_EQ(Run(L"g AddPopup * '>More' x '<' y"), 0);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const QPoint at(20, 20);
    QContextMenuEvent first(QContextMenuEvent::Mouse, at, pane.mapToGlobal(at));
    // sendEvent delivers the event before it returns, so the menu can be fetched right after it. A
    // posted event would first need the event loop.
    QApplication::sendEvent(&pane, &first);
    QMenu* menu = graph->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* y = nullptr;
    bool copyPrint = false;
    // actions() lists the top level alone, so finding y here also shows that the '<' before it
    // closed the submenu.
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("y"))
            y = action;
        copyPrint |= action->text() == QStringLiteral("Copy/Print...");
    }
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(copyPrint);
    // Triggers the action directly, which emits its signal as a user's choice would, without
    // depending on where the menu was drawn.
    y->trigger();
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g CMITEM*"), L"GRAPH g CMITEM 1");
    menu->hide();

    // The new list replaces the earlier one, so x, y and the submenu are gone and, with N, a
    // single action remains. The size is asserted before the element is read.
    ASSERT_EQ(Run(L"g AddPopup a /N"), 0);
    QContextMenuEvent second(QContextMenuEvent::Mouse, at, pane.mapToGlobal(at));
    QApplication::sendEvent(&pane, &second);
    menu = graph->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("a"));
    menu->hide();
    // C brings it back; DelPopup leaves it alone and removes the script's items.
    ASSERT_EQ(Run(L"g DelPopup /C"), 0);
    QContextMenuEvent third(QContextMenuEvent::Mouse, at, pane.mapToGlobal(at));
    QApplication::sendEvent(&pane, &third);
    menu = graph->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy/Print..."));
    menu->hide();
}

// Follows a button from its script line through a mouse click to the event the shell receives,
// then checks which records DelMarker takes away with and without option X.
TEST_F(GraphMarkCommandTest, AMetaSegmentButtonReportsItsClickAndDelMarkerRemovesIt)
{
    // After the id come the caption, the x range 2 to 8, the y range -0.5 to 0.5 and the mode. The
    // line width of 1 and the inverting are not in the line, so the checks below pin down the
    // defaults.
    ASSERT_EQ(Run(L"g AddMarker m1 Box 2 8 -0.5 0.5 Button /X"), 0);
    const SMetaSegmentInfo* record = Record(L"m1");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->caption, L"Box");
    EXPECT_EQ(record->mode, MS_MODE_BUTTON);
    EXPECT_EQ(record->lineWidth, 1);
    EXPECT_TRUE(record->invertWhenActive);
    world.Settle();
    // The pane knows what lies under the mouse from its moves.
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    // The middle of the box: x (2 + 8) / 2 = 5 and y 0, well away from its edges so that rounding
    // to a pixel cannot miss it.
    const QPointF inside = PixelOf(5, 0);
    // This move has to come before the click. Without it the pane would not yet know that the
    // button lies under the mouse.
    QMouseEvent move(QEvent::MouseMove, inside, pane.mapToGlobal(inside), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&pane, &move);
    QTest::mouseClick(&pane, Qt::LeftButton, {}, inside.toPoint());
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g MS*"), L"GRAPH g MSSELECT 0");
    world.Run(L"#n := SET g[!SEGMENTS]");
    EXPECT_EQ(world.Variable(L"#n"), L"1");
    // The pane that was clicked is the active one, as the display's snapshot tells the shell.
    world.Run(L"#a := SET g[!ACTIVESPLITTER]");
    EXPECT_EQ(world.Variable(L"#a"), L"0");

    // Without X segments go and markers stay; with X the meta segment goes.
    ASSERT_EQ(Run(L"g AddMarker m 3 4"), 0);
    ASSERT_EQ(Run(L"g AddMarker s 1 2 0.5"), 0);
    for (int i = 0; i < kMaxPanes; ++i) {
        ASSERT_EQ(graph->GetPaneMarkers(i).GetMarkers().size(), 1u);
        ASSERT_EQ(graph->GetPaneSegments(i).GetSegments().size(), 1u);
    }
    ASSERT_EQ(Run(L"g DelMarker"), 0);
    EXPECT_EQ(graph->GetPaneMarkers(0).GetMarkers().size(), 1u);
    EXPECT_EQ(graph->GetPaneSegments(0).GetSegments().size(), 0u);
    EXPECT_EQ(graph->GetMetaSegmentCount(), 1);
    ASSERT_EQ(Run(L"g DelMarker m1 /X"), 0);
    EXPECT_EQ(graph->GetMetaSegmentCount(), 0);
}

TEST_F(GraphMarkCommandTest, AMetaSegmentFromAParameterTable)
{
    // Each entry gives a parameter's name in field 0 and its value in field 1 for numbers or field
    // 2 for text. Both pairs of bounds are given the wrong way round on purpose, so xmin 3 and
    // xmax 1 must come out as x0 1 and x1 3.
    ASSERT_EQ(world.Run(L"NEW TABLE am * parameter:String number:Number string:String\n"
                        L"am[0,0] := ID\n"
                        L"am[0,2] := m2\n"
                        L"am[1,0] := xmin\n"
                        L"am[1,1] := 3\n"
                        L"am[2,0] := xmax\n"
                        L"am[2,1] := 1\n"
                        L"am[3,0] := ymin\n"
                        L"am[3,1] := 0.5\n"
                        L"am[4,0] := ymax\n"
                        L"am[4,1] := -0.5\n"
                        L"am[5,0] := caption\n"
                        L"am[5,2] := Hello\n"
                        L"am[6,0] := style\n"
                        L"am[6,2] := bar\n"
                        L"am[8,0] := fillmode\n"
                        L"am[8,2] := Filled\n"
                        L"am[9,0] := halign\n"
                        L"am[9,2] := Right\n"
                        L"am[10,0] := mean\n"
                        L"am[10,1] := 0.25\n"
                        L"am[11,0] := modifyKeys\n"
                        L"am[11,2] := 'Shift'\n"
                        L"am[12,0] := mode\n"
                        L"am[12,2] := VWindow\n"
                        L"am[13,0] := splitters\n"
                        L"am[13,2] := '2 4 9'\n"
                        L"am[14,0] := linewidth\n"
                        L"am[14,1] := 3.7"),
        L"0");
    // The pane list starts empty with C; entry 7 has no name and is skipped.
    ASSERT_EQ(Run(L"g AddMarker am /C /S"), 0);
    const SMetaSegmentInfo* r = Record(L"m2");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x0, 1);
    EXPECT_EQ(r->x1, 3);
    // The upper edge is the y maximum.
    EXPECT_EQ(r->y0, 0.5);
    EXPECT_EQ(r->y1, -0.5);
    EXPECT_EQ(r->caption, L"Hello");
    // The exact comparison also catches flags that should not be there. MS_LOCK_X has no row of
    // its own in the table; it comes along with the other choices.
    EXPECT_EQ(r->flags, MS_STYLE_BAR | MS_FILLED | MS_TEXT_RIGHT | MS_STAT_MEAN | MS_LOCK_X);
    // The mean has a flag that says it is present and its value in slot 2; the two must agree.
    EXPECT_EQ(r->statistics[2], 0.25);
    EXPECT_EQ(r->modifyKeys, MK_SHIFT_KEY);
    EXPECT_EQ(r->mode, MS_MODE_RESIZABLE);
    // Pane numbers in the table count from 1 and bits from 0, so '2 4 9' sets bits 1 and 3, and 9
    // leaves no bit.
    EXPECT_EQ(r->paneMask, 0b1010u);
    // The fraction is cut off, not rounded: 3.7 becomes 3.
    EXPECT_EQ(r->lineWidth, 3);
    EXPECT_TRUE(r->activated);

    // U fetches the stored record: a new caption alone keeps its bounds, D deactivates it.
    ASSERT_EQ(world.Run(L"NEW TABLE up * parameter:String number:Number string:String\n"
                        L"up[0,0] := id\n"
                        L"up[0,2] := m2\n"
                        L"up[1,0] := caption\n"
                        L"up[1,2] := Again"),
        L"0");
    ASSERT_EQ(Run(L"g AddMarker up /U /D"), 0);
    // The record is fetched anew, since the pointer from before the update need not still be
    // valid.
    r = Record(L"m2");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->caption, L"Again");
    EXPECT_EQ(r->x0, 1);
    EXPECT_EQ(r->x1, 3);
    EXPECT_FALSE(r->activated);
    // Without U the same table starts a fresh record whose bounds have no width.
    EXPECT_EQ(Run(L"g AddMarker up"), 321);
}

// Runs the same classes and colours first without bounds, which may only recolour existing
// segments, and then with them, which may also move and create segments. The order matters: the
// count of 2 holds only before the second run.
TEST_F(GraphMarkCommandTest, MarkerMapColoursByClassAndMakesSegmentsOnlyWithBounds)
{
    // Entry n of classes belongs to the segment named by the prefix and n, and its value picks an
    // entry of colors. A colour field left unset counts as 0, so entry 1 is pure green. The
    // colours of entry 4 lie outside 0 to 255 to show the limiting: 300 becomes 255 and -5 becomes
    // 0.
    ASSERT_EQ(world.Run(L"g AddMarker c0 * 1 2 -1 1 /X\n"
                        L"g AddMarker c1 * 3 4 -1 1 /X\n"
                        L"NEW TABLE classes 1 v /P\n"
                        L"classes[0,0] := 7\n"
                        L"classes[1,0] := -2\n"
                        L"classes[2,0] := 1\n"
                        L"NEW TABLE colors 3 r g b /P\n"
                        L"colors[0,0] := 1\n"
                        L"colors[0,1] := 2\n"
                        L"colors[0,2] := 3\n"
                        L"colors[1,1] := 255\n"
                        L"colors[2,0] := 9\n"
                        L"colors[3,0] := 9\n"
                        L"colors[4,0] := 300\n"
                        L"colors[4,1] := -5\n"
                        L"colors[4,2] := 128\n"
                        L"NEW TABLE bounds 4 a b c d /P\n"
                        L"bounds[0,0] := 1\n"
                        L"bounds[0,1] := 2\n"
                        L"bounds[0,2] := -1\n"
                        L"bounds[0,3] := 1\n"
                        L"bounds[1,0] := 3\n"
                        L"bounds[1,1] := 4\n"
                        L"bounds[1,2] := 0\n"
                        L"bounds[1,3] := 1\n"
                        L"bounds[2,0] := 5\n"
                        L"bounds[2,1] := 6\n"
                        L"bounds[2,2] := -0.5\n"
                        L"bounds[2,3] := 0.5"),
        L"0");
    // Class 7 of five colours is the last colour (255, 0, 128 after limiting), -2 the first
    // (1, 2, 3); c2 does not exist and is not made.
    ASSERT_EQ(Run(L"g MarkerMap c 0 classes colors"), 0);
    ASSERT_EQ(graph->GetMetaSegmentCount(), 2);
    EXPECT_EQ(Record(L"c0")->fillColor, 255 + 128 * 65536);
    EXPECT_EQ(Record(L"c0")->lineColor, 255 + 128 * 65536);
    EXPECT_EQ(Record(L"c1")->fillColor, 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(Record(L"c0")->x0, 1);
    // With bounds every class gets its segment: the new one static and filled.
    ASSERT_EQ(Run(L"g MarkerMap c 0 classes colors bounds"), 0);
    ASSERT_EQ(graph->GetMetaSegmentCount(), 3);
    const SMetaSegmentInfo* made = Record(L"c2");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mode, MS_MODE_STATIC);
    EXPECT_EQ(made->flags & MS_FILLED, MS_FILLED);
    // Class 1 lies within the five colours and picks entry 1 directly, so the green of 255 lands
    // in the middle byte.
    EXPECT_EQ(made->fillColor, 255 * 256);
    EXPECT_EQ(made->x0, 5);
    // The bounds table gives the lower y before the upper, here -0.5 and 0.5, while the record
    // keeps the upper edge in y0 and the lower in y1.
    EXPECT_EQ(made->y0, 0.5);
    EXPECT_EQ(made->y1, -0.5);
    // Shows that bounds also move a segment that already existed: c1 was made with a lower edge of
    // -1, and entry 1 of bounds gives 0.
    EXPECT_EQ(Record(L"c1")->y1, 0);
    // A start number shifts the names: d5 and on.
    ASSERT_EQ(Run(L"g MarkerMap d 5 classes colors bounds"), 0);
    EXPECT_NE(Record(L"d7"), nullptr);
}

TEST_F(GraphMarkCommandTest, SelectionsRoundTripThroughParameterTables)
{
    // The four entries are the corners of a rectangle in drawing order. The table back starts with
    // a 99 that must be gone after Get, which shows that Get replaces the contents and does not
    // append.
    ASSERT_EQ(world.Run(L"NEW TABLE poly 2 x y /P\n"
                        L"poly[0,0] := 2\n"
                        L"poly[0,1] := -0.5\n"
                        L"poly[1,0] := 8\n"
                        L"poly[1,1] := -0.5\n"
                        L"poly[2,0] := 8\n"
                        L"poly[2,1] := 0.5\n"
                        L"poly[3,0] := 2\n"
                        L"poly[3,1] := 0.5\n"
                        L"NEW TABLE back 2 x y /P\n"
                        L"back[0,0] := 99"),
        L"0");
    ASSERT_EQ(Run(L"g Selection Set s1 poly"), 0);
    ASSERT_EQ(Run(L"g Selection Get s1 back"), 0);
    const std::vector<std::pair<double, double>> corners { { 2, -0.5 }, { 8, -0.5 }, { 8, 0.5 }, { 2, 0.5 } };
    EXPECT_EQ(Points(L"back"), corners);
    // By number: sub-keyword 5 is Activate.
    ASSERT_EQ(Run(L"g Selection 5 s1"), 0);
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g SELECTION*"), L"GRAPH g SELECTIONACTIVATED s1");
    ASSERT_EQ(Run(L"g Selection Activate s1 Off"), 0);
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g SELECTION*"), L"GRAPH g SELECTIONDEACTIVATED s1 0");
    // An unknown name empties the table.
    ASSERT_EQ(Run(L"g Selection Get nosuch back"), 0);
    EXPECT_TRUE(Points(L"back").empty());

    // Settings with a name change that selection and send it at once; with an empty id they
    // change only the defaults of the edit, and nothing reaches the graph.
    ASSERT_EQ(world.Run(L"NEW TABLE st * parameter:String number:Number integer:Integer string:String\n"
                        L"st[0,0] := id\n"
                        L"st[0,3] := s1\n"
                        L"st[1,0] := text\n"
                        L"st[1,3] := hello\n"
                        L"st[2,0] := activecolor\n"
                        L"st[2,3] := lime\n"
                        L"st[3,0] := transparency\n"
                        L"st[3,3] := 20"),
        L"0");
    ASSERT_EQ(Run(L"g Selection Settings st"), 0);
    // The name goes in first because it tells GetSelectionSettings which selection to read; the
    // call then fills in the other members.
    SSPSelectionSettings s1;
    s1.name = L"s1";
    ASSERT_TRUE(graph->GetPlotArea(0)->GetSelectionSettings(s1));
    EXPECT_EQ(s1.text, L"hello");
    EXPECT_EQ(s1.activeColor, kLime);
    // The table gives 20 in its string field, and it still arrives as a number.
    EXPECT_EQ(s1.transparency, 20);
    // Changes two entries in place and keeps the rest, so the same command now runs with an empty
    // id and a different text.
    ASSERT_EQ(world.Run(L"st[0,3] := ''\nst[1,3] := defaults"), L"0");
    // Counted before the command, so the later comparison shows that an empty id does not create a
    // selection.
    const std::size_t selections = graph->GetPlotArea(0)->GetSelections().size();
    ASSERT_EQ(Run(L"g Selection Settings st"), 0);
    // The new text is in the settings being edited but not in the applied ones, since the line has
    // no option A. The selection s1 keeps its hello.
    EXPECT_EQ(graph->GetEditableSettings()->selection.text, L"defaults");
    EXPECT_NE(Current().selection.text, L"defaults");
    EXPECT_EQ(graph->GetPlotArea(0)->GetSelections().size(), selections);
    ASSERT_TRUE(graph->GetPlotArea(0)->GetSelectionSettings(s1));
    EXPECT_EQ(s1.text, L"hello");
}

} // namespace
} // namespace qor::test
