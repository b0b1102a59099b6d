/*
 * Feeds script lines for the DISPLAY item d through the interpreter and compares the return code,
 * the requests that reach the display double, and the layout or settings left behind. Line clears
 * the double's records before it runs a command, so ExpectSent sees only what that command sent.
 * Layout and appearance commands change a copy, which a line with the option /A commits; the live
 * values are therefore read after such a line. Each test builds its own world, but state carries
 * over from line to line within it, so cases depend on their order.
 */
#include "runtime/display/DisplayCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/drawing/PrintSetup.h"
#include "runtime/display/PrintDialogService.h"
#include "tests/runtime/DisplayDouble.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// The display outlives the shell that holds it.
struct SDisplayHolder {
    // As a member of the first base, the display is constructed before SInterpreterWorld and
    // destroyed after it. A plain member of SDisplayCommandWorld would be destroyed before the
    // shell that refers to it.
    CDisplayDouble display;
};

// A shell with the DISPLAY item d on a display of three cells, the middle one a pair.
struct SDisplayCommandWorld : SDisplayHolder, SInterpreterWorld {
    SDisplayCommandWorld()
    {
        SDisplayLayout layout;
        layout.m_nCells = 3;
        // m_dEnd is a running edge and not a height: 0.25, 0.5 and 1.0 give the cells a quarter, a
        // quarter and a half of the display. The pair in cell 1 is split in the middle.
        layout.m_cells[0].m_dEnd = 0.25;
        layout.m_cells[1] = { 0.5, LAYOUTCELL_PAIR, nullptr, 0.5, nullptr, nullptr };
        layout.m_cells[2].m_dEnd = 1.0;
        display.SetLayout(layout);
        shell->AddItem(L"d", static_cast<CSPDisplay*>(&display), MakeItemWord(ITEM_DISPLAY, 0));
    }

    // RC of the line, with the display's records of it.
    std::wstring Line(const wchar_t* line)
    {
        display.ClearRecords();
        return Run(line);
    }
};

struct SSentCase {
    const wchar_t* line;
    const wchar_t* rc;
    // The requests in order: message and leading slots.
    std::vector<std::pair<unsigned, std::vector<std::int64_t>>> sent;
};

// Runs the lines in order. Only the slots listed are compared, so an empty slot list checks the
// message alone, while an empty sent demands that the line sends nothing.
void ExpectSent(SDisplayCommandWorld& w, const std::vector<SSentCase>& cases)
{
    for (const SSentCase& c : cases) {
        EXPECT_EQ(w.Line(c.line), c.rc) << c.line;
        const std::vector<SRequestRecord> records = w.display.Records();
        // A wrong count has to end the function here, since the loop indexes c.sent by the number
        // of records. The remaining cases are then skipped, but the calling test goes on.
        ASSERT_EQ(records.size(), c.sent.size()) << c.line;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].message, c.sent[i].first) << c.line << " #" << i;
            for (std::size_t n = 0; n < c.sent[i].second.size(); ++n)
                EXPECT_EQ(records[i].slots[n], c.sent[i].second[n])
                    << c.line << " #" << i << " argument " << n + 1;
        }
    }
}

TEST(DisplayCommandTest, KeywordWordsAndWindowStates)
{
    // In a SHOW request the second slot is 1 for HIDDEN and ENABLED and 0 for VISIBLE and
    // NOWINDOW; the third turns from -1 to 1 with /F. The numbers after min lead to no placement
    // request.
    SDisplayCommandWorld w;
    ExpectSent(w,
        {
            { L"d /A", L"2", {} }, // options only: no keyword word
            { L"d Nonsense", L"65", {} },
            { L"d 3", L"65", {} }, // keywords are not chosen by number
            { L"d Del", L"0", { { UWM_DISPLAY_DELETE_POPUPS, {} } } }, // DelPopup, not DelToolBar
            { L"d DeletePopup", L"0", { { UWM_DISPLAY_DELETE_POPUPS, {} } } },
            { L"d H", L"0", { { UWM_DISPLAY_SHOW, { 0, 1, -1 } } } }, // HIDDEN, not Height
            // Hidden first, then placed.
            { L"d HIDDEN * 20 20 300 200", L"0",
                { { UWM_DISPLAY_SHOW, { 0, 1, -1 } }, { UWM_DISPLAY_SET_PLACEMENT, { 20, 20, 300, 200 } } } },
            { L"d VISIBLE * 10 10 400 300", L"0",
                { { UWM_DISPLAY_SET_PLACEMENT, { 10, 10, 400, 300 } }, { UWM_DISPLAY_SHOW, { 5, 0, -1 } } } },
            { L"d VISIBLE /F", L"0", { { UWM_DISPLAY_SHOW, { 5, 0, 1 } } } },
            { L"d ENABLED MAX", L"0",
                { { UWM_DISPLAY_SHOW, { 5, 1, -1 } }, { UWM_DISPLAY_SET_SHOW_STATE, { 3 } } } },
            { L"d NOWINDOW min 1 2 /C", L"0",
                { { UWM_DISPLAY_SHOW, { 0, 0, -1 } }, { UWM_DISPLAY_CENTER, {} },
                    { UWM_DISPLAY_SET_SHOW_STATE, { 6 } } } },
            // Full screen without a change of visibility; the commit applies the layout.
            { L"d * /V=F /A", L"0", { { UWM_DISPLAY_BEGIN_LAYOUT, {} }, { UWM_DISPLAY_END_LAYOUT, { 1 } } } },
        });
    EXPECT_EQ(w.display.Layout().m_bFullScreen, 1);
    EXPECT_EQ(w.Line(L"d * /D=Left /V=A /A"), L"0");
    EXPECT_EQ(w.display.Layout().m_nDialogAlign, DIALOGALIGN_LEFT);
    EXPECT_EQ(w.display.Layout().m_bTopMost, 1);
    // /V=W leaves neither topmost nor full screen set, and the lower-case letter in /D=a is
    // accepted.
    EXPECT_EQ(w.Line(L"d * /V=W /D=a /A"), L"0");
    EXPECT_EQ(w.display.Layout().m_bTopMost, 0);
    EXPECT_EQ(w.display.Layout().m_bFullScreen, 0);
    EXPECT_EQ(w.display.Layout().m_nDialogAlign, DIALOGALIGN_TOP);
}

// A print dialog that answers as told; the print setup as it was comes back at the end.
struct SPrintDialogAnswer final : CPrintDialogService {
    // Install returns the service it replaces, which the destructor needs to put it back. The
    // setup is copied first, before a command can change it.
    SPrintDialogAnswer()
        : saved(CopyPrintSetup())
        , previous(Install(this))
    {
    }
    ~SPrintDialogAnswer() override
    {
        Install(previous);
        // The print setup is shared beyond this test, so it is written back under its lock.
        std::lock_guard lock(GetPrintSetupLock());
        *GetPrintSetup() = saved;
    }
    // Leaves the setup as it is, notes the item the dialog was shown for, and returns ok; false
    // plays a cancelled dialog.
    bool ShowPrintDialog(SPrintSetup&, const SReferenceRect&, CItemObject* shownFor) override
    {
        target = shownFor;
        return ok;
    }
    SPrintSetup saved;
    CPrintDialogService* previous;
    bool ok = true;
    CItemObject* target = nullptr;
};

TEST(DisplayCommandTest, PrintCopiesPrintsOrSavesTheDisplay)
{
    // Declared before w and thus destroyed after it, so the replaced dialog service stays
    // installed for as long as the shell lives.
    SPrintDialogAnswer dialog;
    SDisplayCommandWorld w;
    // The colour mode carries over: /P in the first line makes the second print with 1 in its
    // second slot, /S in the third sets it to 0, and /P with out.png turns it back to 1 for the
    // metafile saved below.
    ExpectSent(w,
        {
            // Colour mode (P printer, S screen) and image option (E, B, G) stay in the setup;
            // the option A is not looked at.
            { L"d Print CLIPBOARD /P /A", L"0", { { UWM_DISPLAY_COPY, { 1 } } } },
            { L"d Print printer", L"0", { { UWM_DISPLAY_PRINT, { 0, 1 } } } },
            { L"d Print PRINTER /S", L"0", { { UWM_DISPLAY_PRINT, { 0, 0 } } } },
            { L"d Print out.png /G /P", L"0", { { UWM_DISPLAY_SAVE_IMAGE, {} } } },
            // Without a word the print dialog comes first.
            { L"d Print", L"0", { { UWM_DISPLAY_PRINT, { 0 } } } },
        });
    const std::vector<SRequestRecord> saved = [&] {
        w.Line(L"d Print out.emf /E");
        return w.display.Records();
    }();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].message, UWM_DISPLAY_SAVE_IMAGE);
    EXPECT_EQ(saved[0].slots[1], 1); // printer colours, as chosen before
    EXPECT_EQ(saved[0].slots[2], 0); // E: the metafile
    EXPECT_EQ(CopyPrintSetup().options[3], 0);
    EXPECT_EQ(dialog.target, static_cast<CItemObject*>(&w.display));
    // The dialog cancelled: nothing is printed.
    dialog.ok = false;
    // A cancelled dialog and a failed save both end in 379, but only the save has sent a request
    // by then.
    ExpectSent(w, { { L"d Print", L"379", {} } });
    // A save that wrote nothing fails the command.
    w.display.saveResult = 0;
    ExpectSent(w, { { L"d Print out.png /G", L"379", { { UWM_DISPLAY_SAVE_IMAGE, {} } } } });
}

TEST(DisplayCommandTest, ADialogOnlyDisplayShowsItsDialog)
{
    SDisplayCommandWorld w;
    // With this flag set, ENABLED sends the dialog state before the SHOW request, while HIDDEN
    // sends the SHOW request alone.
    w.display.Update([](SDisplaySnapshot& s) { s.flags = 1; });
    ExpectSent(w,
        {
            { L"d ENABLED", L"0",
                { { UWM_DISPLAY_SET_DIALOG_STATE, { 0, 3 } }, { UWM_DISPLAY_SHOW, { 5, 1, -1 } } } },
            { L"d HIDDEN", L"0", { { UWM_DISPLAY_SHOW, { 0, 1, -1 } } } },
        });
}

TEST(DisplayCommandTest, HeightsOfTheCells)
{
    // The numbers are weights, a missing one counts as 1, and an edge is the running sum divided
    // by the total: 1 1 2 gives 1/4, 2/4 and 1. Expected edges such as 0.2f are floats widened to
    // double, because 0.2 itself would not compare equal. The lines that fail must leave the edges
    // of the last good line. A bad word gives 64 plus its place counted from d as 0, so x in
    // "Height 1 x" gives 67.
    const struct {
        const wchar_t* line;
        const wchar_t* rc;
        std::array<double, 3> ends; // the live edges after the line
    } cases[] = {
        // 1 3 and a missing 1 of 5: 20 %, 60 %, 20 %, each edge in single precision.
        { L"d Height 1 3 /A", L"0", { 0.2f, 0.8f, 1.0 } },
        { L"d Height 1 1 2 /A", L"0", { 0.25, 0.5, 1.0 } },
        { L"d Height 2 2 2 9 /A", L"0", { 1 / 3.0f, 2 / 3.0f, 1.0 } }, // a fourth number is not used
        { L"d Height -1 /A", L"66", { 1 / 3.0f, 2 / 3.0f, 1.0 } },
        { L"d Height 1 x /A", L"67", { 1 / 3.0f, 2 / 3.0f, 1.0 } },
        { L"d Height 0 0 0 /A", L"199", { 1 / 3.0f, 2 / 3.0f, 1.0 } },
    };
    SDisplayCommandWorld w;
    for (const auto& c : cases) {
        EXPECT_EQ(w.Line(c.line), c.rc) << c.line;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(w.display.Layout().m_cells[i].m_dEnd, c.ends[i]) << c.line << " cell " << i;
    }
    // Without the option A the change waits in the display's copy.
    EXPECT_EQ(w.Line(L"d Height 1 1 1"), L"0");
    EXPECT_EQ(w.display.Layout().m_cells[0].m_dEnd, 1 / 3.0f);
    EXPECT_EQ(w.Line(L"d Height 1 3"), L"0");
    // Committing a different command also applies the pending heights: 1 3 with the missing 1 puts
    // the first edge at 1/5.
    EXPECT_EQ(w.Line(L"d Legend On /A"), L"0");
    EXPECT_EQ(w.display.Layout().m_cells[0].m_dEnd, 0.2f);
}

TEST(DisplayCommandTest, WidthsOfThePairs)
{
    // The first argument picks the cell and the next two are weights, a missing one counting as 1:
    // 1 3 gives 1/4 and 2 alone gives 2/3. Cell 1 is the only pair, so the split of cell 0 has to
    // stay 0 even when the line addresses every pair.
    const struct {
        const wchar_t* line;
        const wchar_t* rc;
        double split; // cell 1's split after the line
    } cases[] = {
        { L"d Width 1 1 3 /A", L"0", 0.25 },
        { L"d Width x 1 1 /A", L"0", 0.5 }, // not a number: every pair
        { L"d Width 1 2 /A", L"0", 2 / 3.0f },
        { L"d Width", L"2", 2 / 3.0f },
        { L"d Width 0 /A", L"66", 2 / 3.0f }, // a single cell
        { L"d Width 3 /A", L"66", 2 / 3.0f }, // no such cell
        { L"d Width 1 x /A", L"67", 2 / 3.0f },
        { L"d Width 1 1 x /A", L"68", 2 / 3.0f },
        { L"d Width * 0 0 /A", L"378", 2 / 3.0f },
    };
    SDisplayCommandWorld w;
    for (const auto& c : cases) {
        EXPECT_EQ(w.Line(c.line), c.rc) << c.line;
        EXPECT_EQ(w.display.Layout().m_cells[1].m_dSplit, c.split) << c.line;
        EXPECT_EQ(w.display.Layout().m_cells[0].m_dSplit, 0) << c.line;
    }
}

TEST(DisplayCommandTest, ToolBars)
{
    SDisplayCommandWorld w;
    // A button is given by name or number, and number n has the id 4001 + n, so 2 and stop both
    // mean 4003. In a button request the slots after the id follow /E or /D, /C or /U, and /S or
    // /B, with -1 where neither is given. With /V or /H the number names a tool bar instead.
    // AddToolBar fails on an unknown button, whereas SetToolBar passes over it.
    ExpectSent(w,
        {
            { L"d AddToolBar 1 T * bogus", L"65", {} }, // the second button (position 1)
            { L"d AddToolBar 1 T 3999", L"64", {} }, // button numbers count from 4001
            { L"d AddToolBar 1 T play 4100", L"65", {} },
            { L"d AddToolBar 1 T", L"2", {} },
            { L"d AddToolBar -1 T play", L"66", {} },
            { L"d AddToolBar x T play", L"66", {} },
            { L"d AddToolBar 1 Tools play * stop", L"0", { { UWM_DISPLAY_ADD_TOOLBAR, {} } } },
            { L"d SetToolBar play 2 /E /C", L"0",
                { { UWM_DISPLAY_SET_TOOLBAR_BUTTON, { 4001, 1, 1, -1 } },
                    { UWM_DISPLAY_SET_TOOLBAR_BUTTON, { 4003, 1, 1, -1 } } } },
            { L"d SetToolBar stop nosuch /D /U /S", L"0",
                { { UWM_DISPLAY_SET_TOOLBAR_BUTTON, { 4003, 0, 0, 1 } } } },
            { L"d SetToolBar play /B", L"0", { { UWM_DISPLAY_SET_TOOLBAR_BUTTON, { 4001, -1, -1, 0 } } } },
            { L"d SetToolBar 2 /V", L"0", { { UWM_DISPLAY_SHOW_TOOLBAR, { 2 } } } },
            { L"d SetToolBar 2 /H", L"0", { { UWM_DISPLAY_HIDE_TOOLBAR, { 2 } } } },
            { L"d SetToolBar x /H", L"66", {} },
            { L"d SetToolBar 2", L"0", {} },
            { L"d SetToolBar", L"2", {} },
            { L"d DelToolBar 3", L"0", { { UWM_DISPLAY_DELETE_TOOLBAR, { 3 } } } },
            { L"d DeleteToolBar", L"2", {} },
            { L"d DeleteToolBar -2", L"66", {} },
        });
    EXPECT_EQ(w.Line(L"d AddToolBar 4 Tools play * stop"), L"0");
    const std::vector<SRequestRecord> records = w.display.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].toolBarId, 4);
    EXPECT_EQ(records[0].title, L"Tools");
    // The word * becomes the command 0 between the two button ids.
    EXPECT_EQ(records[0].commands, (std::vector<int> { 4001, 0, 4003 }));

    // A button past the thirtieth that is not found gives the plain code.
    std::wstring line = L"d AddToolBar 1 T";
    // A button that is not found gives 64 plus its position from 0. After thirty times play, bogus
    // has position 30, and the code is 4 instead of 94.
    for (int i = 0; i < 30; ++i)
        line += L" play";
    EXPECT_EQ(w.Line((line + L" bogus").c_str()), L"4");
}

// Button numbers are indices into the button set: one that lies beyond the set, however far,
// is a button that is not found.
TEST(DisplayCommandTest, ButtonNumbersFarBeyondTheSetAreNotFound)
{
    // The id is 4001 plus the number, so 2147479646 reaches 2147483647 exactly and 2147479647
    // would overflow an int. The range therefore has to be checked without forming such a sum. The
    // number 65 is still found, as 4066, and 66 is not.
    SDisplayCommandWorld w;
    ExpectSent(w,
        {
            { L"d AddToolBar 0 'ttl' 2147483647", L"64", {} },
            { L"d SetToolBar 2147483647 /E", L"0", {} },
            { L"d AddToolBar 0 T play 2147483647", L"65", {} },
            { L"d AddToolBar 0 T 2147479647", L"64", {} }, // the first number past the id range
            { L"d AddToolBar 0 T 2147479646", L"64", {} }, // the id 2147483647, which has no button
            { L"d AddToolBar 0 T 66", L"64", {} },
            { L"d AddToolBar 0 T -2147483648", L"64", {} },
            { L"d SetToolBar 2147479647 -2147483648 /D /C /S", L"0", {} },
            { L"d AddToolBar 0 T 65", L"0", { { UWM_DISPLAY_ADD_TOOLBAR, {} } } },
            { L"d SetToolBar 2147483647 65 /E", L"0",
                { { UWM_DISPLAY_SET_TOOLBAR_BUTTON, { 4066, 1, -1, -1 } } } },
        });
}

TEST(DisplayCommandTest, PopupsFromWordsAndTables)
{
    SDisplayCommandWorld w;
    w.AddPlainTable(L"tab", { L"One", L"Two" });
    // AddPopup needs at least one item after the title. SetPopup passes over the word x and sends
    // one request for each number, with 0 for /D and -1 for the state not given.
    ExpectSent(w,
        {
            { L"d AddPopup File", L"2", {} },
            { L"d AddPopup File nosuch /T", L"67", {} },
            { L"d SetPopup", L"2", {} },
            { L"d SetPopup 3 x 103 /D", L"0",
                { { UWM_DISPLAY_SET_POPUP_ITEM, { 3, 0, -1 } },
                    { UWM_DISPLAY_SET_POPUP_ITEM, { 103, 0, -1 } } } },
        });
    EXPECT_EQ(w.Line(L"d AddPopup File Open * >Recent A B < Close"), L"0");
    std::vector<SRequestRecord> records = w.display.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].title, L"File");
    // The marks *, > and < reach the display unchanged as part of the item list; the command does
    // not interpret them.
    EXPECT_EQ(records[0].items,
        (std::vector<std::wstring> { L"Open", L"*", L">Recent", L"A", L"B", L"<", L"Close" }));
    EXPECT_EQ(w.Line(L"d AddPopup Edit tab /T"), L"0");
    records = w.display.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].title, L"Edit");
    EXPECT_EQ(records[0].items, (std::vector<std::wstring> { L"One", L"Two" }));
}

TEST(DisplayCommandTest, ActiveGraph)
{
    SDisplayCommandWorld w;
    CGraphWindow graph;
    w.shell->AddItem(L"g", &graph, MakeItemWord(ITEM_GRAPH, 0));
    // Without a graph name or with *, the command succeeds and sends nothing. A named graph is
    // passed as its address in the first slot.
    ExpectSent(w,
        {
            { L"d Graph nosuch", L"66", {} },
            { L"d Graph *", L"0", {} },
            { L"d Graph", L"0", {} },
            { L"d Graph g", L"0",
                { { UWM_DISPLAY_SET_ACTIVE_GRAPH,
                      { static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&graph)) } },
                    { UWM_DISPLAY_GET_ACTIVE_GRAPH, {} } } },
        });
    // graph is declared after w and is destroyed first, so its item has to leave the shell before
    // that.
    w.shell->GetItems().Remove(w.Item(L"g"));
}

TEST(DisplayCommandTest, TheDefaultAppearanceChangesWithTheCommit)
{
    SDisplayCommandWorld w;
    // Title, font and colour wait for the commit; the window title changes at once.
    EXPECT_EQ(w.Line(L"d Title Off Arial:12:B red Demo"), L"0");
    EXPECT_EQ(w.display.GetSnapshot().title, L"Demo");
    // Still the old value, since the line above had no /A; the Legend line below commits it
    // together with its own change.
    EXPECT_EQ(w.display.Settings().m_bTitle, 1);
    EXPECT_EQ(w.Line(L"d Legend On * 0:255:0 /A"), L"0");
    const SDisplaySettings& s = w.display.Settings();
    EXPECT_EQ(s.m_bTitle, 0);
    // Colours are stored with red in the low byte, and the pair holds the screen colour first and
    // the printer colour second. The font size is stored times ten, so 12 becomes 120.
    EXPECT_EQ(s.m_crTitle, (ColorPair { 0x0000FF, 0x000000 }));
    EXPECT_EQ(std::wstring(s.m_lfTitle.faceName.data()), L"Arial");
    EXPECT_EQ(s.m_lfTitle.height, 120);
    EXPECT_EQ(s.m_bLegend, 1);
    EXPECT_EQ(s.m_crLegend, (ColorPair { 0x00FF00, 0x000000 }));

    // P sets printer colours.
    EXPECT_EQ(w.Line(L"d Bgcolors blue 9 /P /A"), L"0");
    // With /P only the second half of the pair changes; the number 9 yields the same colour as the
    // word blue.
    EXPECT_EQ(s.m_crBack1, (ColorPair { 0x000000, 0xFF0000 }));
    EXPECT_EQ(s.m_crBack2, (ColorPair { 0x000000, 0xFF0000 }));

    // The words fill the first scale's positions, font and colour, then those of the second scale.
    // Positions add up: Above is 1 and Below 4, so B for both is 5. A * leaves its value alone.
    EXPECT_EQ(w.Line(L"d Axis Below Right * red B * * 7 Off 1 3 4 /G=12 /A"), L"0");
    EXPECT_EQ(s.m_nLabelPosX1, 4);
    EXPECT_EQ(s.m_nLabelPosY1, 8);
    EXPECT_EQ(s.m_crScale1, (ColorPair { 0x0000FF, 0x000000 }));
    EXPECT_EQ(s.m_nLabelPosX2, 5);
    EXPECT_EQ(s.m_nLabelPosY2, 10);
    EXPECT_EQ(s.m_crScale2, (ColorPair { 0x000000, 0x000000 }));
    EXPECT_EQ(s.m_bScaleOn1, 0);
    EXPECT_EQ(s.m_bScaleOn2, 1);
    EXPECT_EQ(s.m_nAxisOption1, 3);
    EXPECT_EQ(s.m_nAxisOption2, 4);
    EXPECT_EQ(s.m_nAxisGrid, 12);
    EXPECT_EQ(w.Line(L"d Axis /G=1e12 /A"), L"0"); // beyond the int range: kept
    EXPECT_EQ(s.m_nAxisGrid, 12);
    EXPECT_EQ(w.Line(L"d Axis /G=x /A"), L"0");
    // A text that is no number sets the grid to -1, unlike the number out of range before it,
    // which changed nothing.
    EXPECT_EQ(s.m_nAxisGrid, -1);

    // B selects the grid lines, 15 for both directions, and 9 is the grid colour. The width 32 is
    // taken, but 33 is not, and the second width reads 2.
    EXPECT_EQ(w.Line(L"d Frame Above Both white B 9 32 33 6 /A"), L"0");
    EXPECT_EQ(s.m_nFramePosX, 1);
    EXPECT_EQ(s.m_nFramePosY, 10);
    EXPECT_EQ(s.m_penFrame.color, 0xFFFFFFu);
    EXPECT_EQ(s.m_nGridLines, 15);
    EXPECT_EQ(s.m_penGrid.color, 0xFF0000u);
    EXPECT_EQ(s.m_nFrameWidth1, 32);
    EXPECT_EQ(s.m_nFrameWidth2, 2);
    EXPECT_EQ(s.m_nFrameOption1, 6);
    EXPECT_EQ(s.m_nFrameOption2, 3);
    // With /P the two colours go to the printer fields, so the white frame pen stays. The choice
    // of grid lines is not split that way: X changes it to 5.
    EXPECT_EQ(w.Line(L"d Frame * * red X red /P /A"), L"0");
    EXPECT_EQ(s.m_crFramePrint, 0x0000FFu);
    EXPECT_EQ(s.m_crGridPrint, 0x0000FFu);
    EXPECT_EQ(s.m_penFrame.color, 0xFFFFFFu);
    EXPECT_EQ(s.m_nGridLines, 5);

    // Off applies to markers 1 and 3 and On to marker 2. Arial:9 and lime each serve markers 1 and
    // 2, * keeps the third font at 100, and the last three colours go to markers 3 to 5. 1:2:3 is
    // red, green, blue and is stored as 0x030201.
    EXPECT_EQ(w.Line(L"d Markers Off On Arial:9 lime * 1:2:3 navy white /A"), L"0");
    EXPECT_EQ(s.m_bMarkers1, 0);
    EXPECT_EQ(s.m_bMarkers3, 0);
    EXPECT_EQ(s.m_bMarkers2, 1);
    EXPECT_EQ(s.m_lfMarker1.height, 90);
    EXPECT_EQ(s.m_lfMarker2.height, 90);
    EXPECT_EQ(s.m_lfMarker3.height, 100);
    EXPECT_EQ(s.m_crMarker1[0], 0x00FF00);
    EXPECT_EQ(s.m_crMarker2[0], 0x00FF00);
    EXPECT_EQ(s.m_crMarker3[0], 0x030201);
    EXPECT_EQ(s.m_crMarker4[0], 0x800000);
    EXPECT_EQ(s.m_crMarker5[0], 0xFFFFFF);
}

} // namespace
} // namespace qor::test
