/*
 * Tests the commands of a MENU item, from the command line down to the requests that reach the
 * display and the calls that reach the dialog. SMenuWorld joins an interpreter with doubles of the
 * display and its dialog. A test runs a line with Code, which gives the result code, then reads
 * the display's requests with Take and the dialog's calls from dialog.calls. Both lists grow until
 * they are emptied, so a test clears them before a step whose exact output it compares. The last
 * tests call the proxy CShellDialog and the packing functions directly.
 */
#include "runtime/display/MenuCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/DialogKind.h"
#include "runtime/display/ShellDialog.h"
#include "tests/runtime/DialogDouble.h"
#include "tests/runtime/DisplayDouble.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// Holds the service in a base class for the sake of order. SMenuWorld lists this base first, so
// the service exists before SInterpreterWorld is built and outlives it; as a member of SMenuWorld
// it would be built after the interpreter and destroyed before it.
struct SServiceHolder {
    CDisplayServiceDouble service;
};

// A display with a dialog double: "d" (one graph cell, so the dialog docks beside it) or,
// with dialogOnly, a dialog display; the MENU item "m" holds its dialog.
struct SMenuWorld : SServiceHolder, SInterpreterWorld {
    // The order matters: the display must exist before the dialog can be tied to it, and the
    // dialog must be in place before NEW MENU, which otherwise fails with 109. The records are
    // cleared last, so tests do not see the requests of this setup.
    explicit SMenuWorld(bool dialogOnly = false)
    {
        const auto outcome
            = Command(dialogOnly ? L"NEW DISPLAY d Form 0 /S=D /D=A" : L"NEW DISPLAY d Form 1");
        EXPECT_EQ(outcome.code, 0);
        dialog.SetDisplay(&Display());
        Display().dialog = &dialog;
        EXPECT_EQ(Command(L"NEW MENU m d").code, 0);
        Display().ClearRecords();
    }
    // The dialog is a member and is destroyed before the bases, while the display lives on in the
    // service. Without this line the display would keep a pointer to a destroyed dialog while the
    // interpreter shuts down.
    ~SMenuWorld() { Display().dialog = nullptr; }

    // The first display made; at() throws if NEW DISPLAY failed and there is none.
    CDisplayDouble& Display() { return *service.displays.at(0); }
    // NEW goes through its command row, item commands through the statement.
    int Code(const std::wstring& line)
    {
        // The test is on the exact capitals and the blank, so a NEW in another case would take the
        // item path below.
        if (line.starts_with(L"NEW "))
            return Command(line).code;
        // Run gives the code as text. A text that does not begin with a number makes stoi throw,
        // which ends the test as a failure.
        return std::stoi(Run(line));
    }
    // The requests of the last command.
    std::vector<SRequestRecord> Take()
    {
        std::vector<SRequestRecord> records = Display().Records();
        Display().ClearRecords();
        return records;
    }
    // Reads an attribute of "m". The marker text shows when a call left the result alone.
    std::wstring Attribute(std::vector<std::wstring> words)
    {
        std::wstring text = L"(untouched)";
        shell->GetItemAttribute(L"m", words, text);
        return text;
    }

    CDialogDouble dialog;
};

TEST(MenuCommandTest, NewMenuGivesTheItemTheDisplaysDialog)
{
    SMenuWorld w;
    EXPECT_EQ(w.Item(L"m")->data, static_cast<CItemObject*>(&w.dialog));
    EXPECT_EQ(ItemKindOf(w.Item(L"m")->value), ITEM_MENU);
    // DIALOG makes the same kind, over the same dialog.
    ASSERT_EQ(w.Code(L"NEW DIALOG n d"), 0);
    EXPECT_EQ(w.Item(L"n")->data, static_cast<CItemObject*>(&w.dialog));
    // A display without its dialog object gives no item.
    w.Display().dialog = nullptr;
    // The dialog pointer is needed at the moment of NEW, and the failed command leaves no
    // half-made item behind.
    EXPECT_EQ(w.Code(L"NEW MENU o d"), 109);
    EXPECT_EQ(w.Item(L"o"), nullptr);
    w.Display().dialog = &w.dialog;
}

TEST(MenuCommandTest, AnItemDefinitionFillsTheRecord)
{
    SMenuWorld w;
    // The words after the kind are x, y, text, variable, width, height, source, text colour and
    // background. A "*" skips a word: the height stays 0.0 here.
    ASSERT_EQ(w.Code(L"m 4 SLIDER 1 5 Level LEVELVAR 10 * LEVELRANGE RED 0:255:0 /S=B /W=xH /A"), 0);
    std::vector<SRequestRecord> records = w.Take();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].message, UWM_DISPLAY_CREATE_DIALOG_ITEM);
    ASSERT_TRUE(records[0].item.has_value());
    const SDialogItemInfo& info = *records[0].item;
    EXPECT_EQ(info.m_nId, 4);
    EXPECT_EQ(info.m_nKind, DIALOGITEM_SLIDER);
    EXPECT_EQ(info.m_x, 1.0);
    EXPECT_EQ(info.m_y, 5.0);
    EXPECT_EQ(info.m_pszText, L"Level");
    EXPECT_EQ(info.m_pVariable, L"LEVELVAR");
    EXPECT_EQ(info.m_cx, 10.0);
    EXPECT_EQ(info.m_cy, 0.0);
    EXPECT_EQ(info.m_pSource, L"LEVELRANGE");
    // "Below" (S=B: list order, not length), horizontal.
    EXPECT_EQ(info.m_options, 0x2u | 0x40u);
    // A: label above.
    EXPECT_EQ(info.m_placement, 4u);
    // x: half the growth (bits 2-3 = 1); H: all of it for the height (bits 4-5 = 2).
    EXPECT_EQ(info.m_anchor, 0x04 | 0x20);
    EXPECT_EQ(info.m_colorFlags, 3u);
    // The colour 0:255:0 is red, green, blue, and green is the middle byte of the value.
    EXPECT_EQ(info.m_backColor, 0x00FF00u);
    // Without a group range the first id is -1, which cannot be mistaken for an item id.
    EXPECT_EQ(info.m_nGroupFirst, -1);
    EXPECT_EQ(info.m_delimiter, L' ');
    EXPECT_EQ(w.dialog.items.size(), 1u);
}

TEST(MenuCommandTest, OptionsOfTheKinds)
{
    struct SCase {
        const wchar_t* line;
        std::uint32_t options;
        std::uint32_t placement;
        std::uint8_t anchor;
    };
    // The same option letter means different things by kind: /V gives 0x80 for a slider, 0x4000
    // for a tree view and placement bit 0x20 for a static text. A spin control starts vertical
    // (0x80) and needs /H for 0x40, while a slider starts horizontal. /S=bo reaches style 3, where
    // a plain B stops at 2. The anchor holds four two-bit fields: /W=bB gives 0x66, which reads 2,
    // 1, 2, 1 from the low bits up, and /W=1a2f gives 0xA7, which reads 3, 1, 2, 2.
    const SCase cases[] = {
        { L"m 1 STATIC 0 0 Text * /S /C /V", 0x1, 1 | 0x10 | 0x20, 0 },
        { L"m 1 BUTTON 0 0 Go /D /R", 0x400, 2, 0 },
        { L"m 1 CHECKBOX 0 0 On V /3 /B", 0x100, 8, 0 },
        { L"m 1 SLIDER 0 0 * V /V /2 /S=bo", 0x80 | 0x200 | 0x3, 1, 0 },
        { L"m 1 SLIDER 0 0 * V /S=n", 0x40, 1, 0 },
        { L"m 1 SLIDER 0 0 * V /S=a", 0x40 | 0x1, 1, 0 },
        { L"m 1 PROGRESS 0 0 * V /V /S", 0x80 | 0x4000, 1, 0 },
        { L"m 1 SPIN 0 0 * V", 0x80, 1, 0 },
        { L"m 1 SPIN 0 0 * V /H", 0x40, 1, 0 },
        { L"m 1 RADIOBUTTON 0 0 A V /W=bB", 0, 1, 0x04 | 0x40 | 0x02 | 0x20 },
        { L"m 1 BUTTON 0 0 Go /W=1a2f", 0, 1, 0x04 | 0x03 | 0x80 | 0x20 },
        { L"m 1 LISTVIEW 0 0 * V * * SRC /X /S /G /E", 0x10000 | 0x8000 | 0xC0 | 0x100 | 0x800, 1, 0 },
        { L"m 1 TREEVIEW 0 0 * V * * doc", 0, 1, 0 },
        { L"m 1 TREEVIEW 0 0 * V * * doc /X /E /V", 0x10000 | 0x8000 | 0x4000, 1, 0 },
    };
    for (const SCase& c : cases) {
        // Each case gets a new world, since all of them define item 1 and the check expects
        // exactly one item.
        SMenuWorld w;
        ASSERT_EQ(w.Code(c.line), 0) << c.line;
        ASSERT_EQ(w.dialog.items.size(), 1u) << c.line;
        const SDialogItemInfo& info = w.dialog.items[0];
        EXPECT_EQ(info.m_options, c.options) << c.line;
        EXPECT_EQ(info.m_placement, c.placement) << c.line;
        EXPECT_EQ(info.m_anchor, c.anchor) << c.line;
    }
}

TEST(MenuCommandTest, GroupBoxRange)
{
    SMenuWorld w;
    // The seven "*" words hold the places between the text and the range, so 3 and 5 are read as
    // the first and last id of the group.
    ASSERT_EQ(w.Code(L"m 9 GROUPBOX 0.5 0.5 Box * * * * * * * 3 5"), 0);
    ASSERT_EQ(w.dialog.items.size(), 1u);
    EXPECT_EQ(w.dialog.items[0].m_nGroupFirst, 3);
    EXPECT_EQ(w.dialog.items[0].m_nGroupLast, 5);
    EXPECT_EQ(w.Code(L"m 8 GROUPBOX 0 0 Box * * * * * * * -1 5"), 64);
    // A reversed range has its own code, 65, while a negative first id gives 64. Neither adds an
    // item, so the count stays at 1.
    EXPECT_EQ(w.Code(L"m 8 GROUPBOX 0 0 Box * * * * * * * 5 3"), 65);
    EXPECT_EQ(w.dialog.items.size(), 1u);
}

// Each line fails with its code, and no item is made.
TEST(MenuCommandTest, RefusedDefinitions)
{
    struct SCase {
        const wchar_t* line;
        int code;
    };
    // The code tells which word failed: a bad x gives 64 and a bad y gives 65. Too few words give
    // 2, a missing variable or source 188. For options, 315 means that the value is empty, while
    // 316 and 317 mean that it is not usable. Positions are held in hundredths in a signed 16-bit
    // field: 327.68 would be 32768, one more than fits, and a size of 500 would be 50000.
    const SCase cases[] = {
        { L"m 1 BUTTON 1", 2 },
        { L"m 1 BUTTON x 1 Go", 64 },
        { L"m 1 BUTTON -1 1 Go", 64 },
        { L"m 1 BUTTON 1 -2 Go", 65 },
        { L"m 1 EDIT 1 1 Name *", 188 },
        { L"m 1 CHECKBOX 1 1 On", 188 },
        { L"m 1 SLIDER 1 1 Level *", 188 },
        { L"m 1 COMBOBOX 1 1 Pick VAR", 188 },
        // a tree view needs its source as the other list kinds do
        { L"m 1 TREEVIEW 1 1 Tree VAR", 188 },
        { L"m 1 BUTTON 1 1 Go /W=x", 5 },
        { L"m 1 BUTTON 1 1 Go /W=xyz", 5 },
        { L"m 1 SLIDER 1 1 L V /S=", 315 },
        { L"m 1 SLIDER 1 1 L V /S=q", 316 },
        { L"m 1 COMBOBOX 1 1 Pick VAR * * SRC /D=", 315 },
        { L"m 1 COMBOBOX 1 1 Pick VAR * * SRC /D=ab", 317 },
        { L"m 1 COMBOBOX 1 1 Pick VAR * * nosuch /T", 73 },
        { L"m 1 EDIT 1 1 Name VAR /N=x", 111 },
        // positions and sizes beyond the template's 16-bit fields
        { L"m 1 BUTTON 400 1 Go", 274 },
        { L"m 1 BUTTON 1 327.68 Go", 274 },
        { L"m 1 BUTTON 1 1 Go * 500", 274 },
        // the dialog refuses: an id beyond 999
        { L"m 1000 BUTTON 1 1 Go", 274 },
        { L"m 1 NOSUCHWORD 1 1 Go", 66 },
    };
    for (const SCase& c : cases) {
        SMenuWorld w;
        EXPECT_EQ(w.Code(c.line), c.code) << c.line;
        EXPECT_TRUE(w.dialog.items.empty()) << c.line;
    }
    // The largest position that fits.
    SMenuWorld w;
    // 327.67 becomes 32767, the top of the signed 16-bit range.
    EXPECT_EQ(w.Code(L"m 1 BUTTON 327.67 1 Go"), 0);
    // Edit items have their control.
    SMenuWorld edit;
    EXPECT_EQ(edit.Code(L"m 1 EDIT 1 1 Name VAR"), 0);
    EXPECT_EQ(edit.dialog.items.size(), 1u);
}

TEST(MenuCommandTest, TheFormsOfTheWords)
{
    SMenuWorld w;
    // A negative id is no item id: the DISPLAY command answers.
    EXPECT_EQ(w.Code(L"m -1 HIDDEN"), 65);
    // Code 2 means too few words and 3 too many; STARTEDIT takes exactly two numbers.
    EXPECT_EQ(w.Code(L"m 1"), 2);
    EXPECT_EQ(w.Code(L"m 1 STARTEDIT 2"), 2);
    EXPECT_EQ(w.Code(L"m 1 STARTEDIT -1 2"), 181);
    EXPECT_EQ(w.Code(L"m 1 STARTEDIT 1 -2"), 180);
    EXPECT_EQ(w.Code(L"m 1 STARTEDIT 1 2 3"), 3);
    // The display's handler answers for the list edit.
    w.Take();
    EXPECT_EQ(w.Code(L"m 7 STARTEDIT 1 2 /F"), 0);
    std::vector<SRequestRecord> records = w.Take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_START_LIST_EDIT);
    EXPECT_EQ(records[0].Arg(1), 7);
    // The two numbers arrive in reverse order: the line says 1 2, but argument 2 holds the 2 and
    // argument 3 the 1.
    EXPECT_EQ(records[0].Arg(2), 2);
    EXPECT_EQ(records[0].Arg(3), 1);
    // Set by the option F.
    EXPECT_EQ(records[0].Arg(4), 1);
}

TEST(MenuCommandTest, ItemStateTextPlacementAndColours)
{
    SMenuWorld w;
    ASSERT_EQ(w.Code(L"m 3 CHECKBOX 1 3 Loud LOUDVAR"), 0);
    ASSERT_EQ(w.Code(L"m 4 SLIDER 1 5 Level LEVELVAR"), 0);
    w.Take();
    // The two definitions above made dialog calls of their own, which would spoil the exact
    // comparison below.
    w.dialog.calls.clear();

    // Hidden, with a new text, two items from 3; the slider's text goes to its label.
    ASSERT_EQ(w.Code(L"m 3 HIDDEN New /N=2"), 0);
    std::vector<SRequestRecord> records = w.Take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_SET_DIALOG_ITEMS);
    EXPECT_EQ(UnpackDialogItems(static_cast<std::uint32_t>(records[0].Arg(1))).id, 3);
    EXPECT_EQ(UnpackDialogItems(static_cast<std::uint32_t>(records[0].Arg(1))).count, 2);
    EXPECT_EQ(records[0].Arg(2), 1);
    EXPECT_EQ(records[0].text, L"New");
    EXPECT_EQ(records[0].Arg(4), -1);
    // Control ids are 1000 plus the item id and label ids 2000 plus it, so ids up to 999 keep the
    // two ranges apart. /N=2 covers items 3 and 4. The checkbox carries its own text, so it goes
    // to 1003; the slider's text goes to its label 2004 and not to 1004.
    EXPECT_EQ(w.dialog.calls,
        (std::vector<std::wstring> {
            L"show 1003 0 0", L"text 1003 New", L"show 2004 0 0", L"show 1004 0 0", L"text 2004 New" }));

    // Placement with L: the four numbers, a relayout; "*" keeps the text.
    w.dialog.calls.clear();
    // The word x does not evaluate and arrives as -1, the same as the -1 written before it.
    ASSERT_EQ(w.Code(L"m 3 TITLE * * 2 3 -1 x /L"), 0);
    records = w.Take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].text.has_value());
    // Mode 1 marks a request that carries a placement. The numbers follow in doubles 4 to 7.
    EXPECT_EQ(UnpackDialogItems(static_cast<std::uint32_t>(records[0].Arg(1))).mode, 1);
    EXPECT_EQ(records[0].doubles[4], 2.0);
    EXPECT_EQ(records[0].doubles[5], 3.0);
    EXPECT_EQ(records[0].doubles[6], -1.0);
    EXPECT_EQ(records[0].doubles[7], -1.0);
    EXPECT_EQ(w.dialog.calls, (std::vector<std::wstring> { L"position 1003 2003 2 3 -1 -1", L"relayout 0" }));

    // Colours without placement: the text colour given, the background kept.
    w.dialog.calls.clear();
    // Without L the words after the text are read as colours, so the same place in the line that
    // held x above now holds the text colour.
    ASSERT_EQ(w.Code(L"m 4 ENABLED * * BLUE"), 0);
    records = w.Take();
    EXPECT_EQ(records[0].Arg(5), 1);
    EXPECT_EQ(records[0].Arg(7), -1);
    // Blue is the high byte of a colour value, hence FF0000. The -1 before the last number means
    // that no background was given. Label and control are both coloured.
    EXPECT_EQ(w.dialog.calls,
        (std::vector<std::wstring> { L"show 2004 1 1", L"show 1004 1 1", L"colors 2004 1 FF0000 -1 000000",
            L"colors 1004 1 FF0000 -1 000000" }));
}

TEST(MenuCommandTest, ExchangeGivesTheFirstFailure)
{
    SMenuWorld w;
    for (const wchar_t* line :
        { L"m 1 CHECKBOX 1 1 A V1", L"m 2 CHECKBOX 1 2 B V2", L"m 3 CHECKBOX 1 3 C V3" })
        ASSERT_EQ(w.Code(line), 0);
    // Each pair is a control id and the result of its exchange. Items 1 to 3 are exchanged; 1002
    // answers 7, and the later 0 from 1003 must not hide it.
    w.dialog.exchangeResults = { { 1002, 7 }, { 1003, 0 } };
    EXPECT_EQ(w.Code(L"m 1 /R /N=3"), 7);
    // Two items fail here with 9 and 4. The first failure is given, not the last.
    w.dialog.exchangeResults = { { 1001, 0 }, { 1002, 9 }, { 1003, 4 } };
    EXPECT_EQ(w.Code(L"m 1 /W /N=3"), 9);
    // All items: the dialog's own answer.
    w.dialog.calls.clear();
    w.dialog.exchangeAllResult = 0;
    EXPECT_EQ(w.Code(L"m ENABLED /W"), 0);
    // The number at the end is the direction: 1 for option W and 0 for option R.
    EXPECT_EQ(w.dialog.calls.back(), L"exchange all 1");
    // A failed exchange is the command's result.
    w.dialog.exchangeAllResult = 5;
    EXPECT_EQ(w.Code(L"m ENABLED /R"), 5);
    EXPECT_EQ(w.dialog.calls.back(), L"exchange all 0");
}

TEST(MenuCommandTest, DialogStates)
{
    {
        // Beside graphs: the state goes to the display with force 1.
        SMenuWorld w;
        ASSERT_EQ(w.Code(L"m VISIBLE"), 0);
        std::vector<SRequestRecord> records = w.Take();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, UWM_DISPLAY_SET_DIALOG_STATE);
        EXPECT_EQ(records[0].Arg(1), 1);
        // States are passed by number: 0 for NOWINDOW, 2 for VISIBLE and 3 for ENABLED.
        EXPECT_EQ(records[0].Arg(2), 2);
        // No state: nothing but the options' exchange.
        ASSERT_EQ(w.Code(L"m * /R"), 0);
        records = w.Take();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, UWM_DISPLAY_SET_DIALOG_ITEMS);
        EXPECT_EQ(UnpackDialogItems(static_cast<std::uint32_t>(records[0].Arg(1))).id, kAllDialogItems);
        // Argument 4 is the exchange: 0 for R, and -1 when no exchange is asked for, as in the
        // HIDDEN case of the item test.
        EXPECT_EQ(records[0].Arg(4), 0);
        // A reset takes no options.
        ASSERT_EQ(w.Code(L"m NOWINDOW /R"), 0);
        records = w.Take();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].Arg(2), 0);
    }
    {
        // A dialog display: the dialog is shown enabled when hidden (force 0), then the
        // DISPLAY command runs with the same words; the name alone (with options) hands it
        // "*", then the options' exchange follows.
        SMenuWorld w(true);
        ASSERT_EQ(w.Code(L"m /R"), 0);
        std::vector<SRequestRecord> records = w.Take();
        // The DISPLAY command may send requests of its own between the two, so only the first and
        // the last are checked.
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records.front().message, UWM_DISPLAY_SET_DIALOG_STATE);
        EXPECT_EQ(records.front().Arg(1), 0);
        EXPECT_EQ(records.front().Arg(2), 3);
        EXPECT_EQ(records.back().message, UWM_DISPLAY_SET_DIALOG_ITEMS);
        EXPECT_EQ(records.back().Arg(4), 0);
        ASSERT_EQ(w.Code(L"m ENABLED"), 0);
        records = w.Take();
        EXPECT_EQ(records[0].message, UWM_DISPLAY_SET_DIALOG_STATE);
        // The word reaches the display as well: its own window is now enabled, not just the
        // dialog.
        EXPECT_EQ(w.Display().GetWindowState(), WINDOWSTATE_ENABLED);
    }
}

TEST(MenuCommandTest, KeywordForms)
{
    SMenuWorld w;
    ASSERT_EQ(w.Code(L"m TITLE Settings"), 0);
    ASSERT_EQ(w.Code(L"m TITLE"), 0);
    // TITLE without a word sets an empty title instead of failing.
    EXPECT_EQ(w.dialog.calls, (std::vector<std::wstring> { L"title Settings", L"title " }));
    w.Take();

    // The first word is the popup's title and the rest are its entries. The marks "*", ">" and "<"
    // are handed on unchanged, so it is not this command that interprets them.
    ASSERT_EQ(w.Code(L"m ADDPOPUP P A * >S B < C /X"), 0);
    std::vector<SRequestRecord> records = w.Take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_ADD_DIALOG_POPUP);
    EXPECT_EQ(records[0].title, L"P");
    EXPECT_EQ(records[0].items, (std::vector<std::wstring> { L"A", L"*", L">S", L"B", L"<", L"C" }));
    // A title without entries is too few words. With option T the entries come from an item, and a
    // name that does not exist gives 67.
    EXPECT_EQ(w.Code(L"m ADDPOPUP P /X"), 2);
    EXPECT_EQ(w.Code(L"m ADDPOPUP P nosuch /X /T"), 67);
    // Without X the popups belong to the display's menu bar.
    ASSERT_EQ(w.Code(L"m ADDPOPUP Bar A"), 0);
    records = w.Take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_ADD_POPUP);

    // These six commands run without a Take between them, so the records below stand in the order
    // of the commands.
    ASSERT_EQ(w.Code(L"m SETPOPUP 201 /X /U"), 0);
    ASSERT_EQ(w.Code(L"m DELPOPUP /X"), 0);
    ASSERT_EQ(w.Code(L"m CONTEXTMENU"), 0);
    ASSERT_EQ(w.Code(L"m CONTEXTMENU 2"), 0);
    ASSERT_EQ(w.Code(L"m CONTEXTMENU P"), 0);
    ASSERT_EQ(w.Code(L"m FOCUS"), 0);
    records = w.Take();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_SET_DIALOG_POPUP_ITEM);
    EXPECT_EQ(records[0].Arg(1), 201);
    EXPECT_EQ(records[0].Arg(2), -1);
    EXPECT_EQ(records[0].Arg(3), 0);
    EXPECT_EQ(records[1].message, UWM_DISPLAY_DELETE_DIALOG_POPUPS);
    EXPECT_EQ(records[2].message, UWM_DISPLAY_SET_DIALOG_CONTEXT_MENU);
    // Argument 1 tells whether the menu is chosen by name. Without a word both numbers are 0; "2"
    // gives the number in argument 2; "P" sets argument 1 and travels as text.
    EXPECT_EQ(records[2].Arg(1), 0);
    EXPECT_EQ(records[2].Arg(2), 0);
    EXPECT_EQ(records[3].Arg(1), 0);
    EXPECT_EQ(records[3].Arg(2), 2);
    EXPECT_EQ(records[4].Arg(1), 1);
    EXPECT_EQ(records[4].text, L"P");
    EXPECT_EQ(records[5].message, UWM_DISPLAY_SET_DIALOG_FOCUS);
    // No item was named, so the focus request carries -1; "m 5 FOCUS" in the next test carries 5.
    EXPECT_EQ(records[5].Arg(1), -1);

    // LAYOUT: the font, then the margins (a word that does not evaluate keeps its margin).
    ASSERT_EQ(w.Code(L"m LAYOUT Arial:12 1.5 x 2"), 0);
    records = w.Take();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_SET_DIALOG_FONT);
    EXPECT_EQ(records[0].Arg(1), -1);
    ASSERT_TRUE(records[0].font.has_value());
    // The font size 12 is passed in tenths, so the height is 120.
    EXPECT_EQ(records[0].font->height, 120);
    EXPECT_EQ(records[1].message, UWM_DISPLAY_SET_DIALOG_LAYOUT);
    EXPECT_EQ(records[1].doubles[0], 1.5);
    EXPECT_EQ(records[1].doubles[1], -1.0);
    EXPECT_EQ(records[1].doubles[2], 2.0);
    // The fourth margin was not given and gets -1, the same value as the x that did not evaluate.
    EXPECT_EQ(records[1].doubles[3], -1.0);
}

TEST(MenuCommandTest, ItemAttributes)
{
    SMenuWorld w;
    ASSERT_EQ(w.Code(L"m 5 BITMAP pic.bmp 'a tip'"), 0);
    ASSERT_EQ(w.Code(L"m 5 FOCUS"), 0);
    ASSERT_EQ(w.Code(L"m 5 INPUT"), 0);
    EXPECT_EQ(w.Code(L"m 5 INPUT nosuch"), 67);
    w.Display().connectResult = 1;
    // The display refuses the connection here, and the command turns that into 67.
    EXPECT_EQ(w.Code(L"m 5 INPUT"), 67);
    std::vector<SRequestRecord> records = w.Take();
    // Five more commands ran after BITMAP or failed, but only four requests exist: the unknown
    // item name is found before anything is sent, while the refused connection has already been
    // recorded.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].message, UWM_DISPLAY_SET_DIALOG_ITEM_BITMAP);
    EXPECT_EQ(records[0].Arg(1), 5);
    EXPECT_EQ(records[0].Arg(2), 1);
    EXPECT_EQ(records[0].text, L"pic.bmp");
    EXPECT_EQ(records[0].text2, L"a tip");
    EXPECT_EQ(records[1].message, UWM_DISPLAY_SET_DIALOG_FOCUS);
    EXPECT_EQ(records[1].Arg(1), 5);
    EXPECT_EQ(records[2].message, UWM_DISPLAY_CONNECT_DIALOG_ITEM);
    EXPECT_EQ(records[2].Arg(2), 0);
    EXPECT_EQ(records[2].Arg(3), 0);
}

// Word 1 of BITMAP: an artwork of the button set (option B) or of the picture set, else a file.
TEST(MenuCommandTest, BitmapsByArtworkOrFile)
{
    // The expected request for one line. When file is set, the bitmap goes by name and the artwork
    // number is not compared; otherwise the number is.
    struct SCase {
        const wchar_t* line;
        int byName;
        std::int64_t artwork;
        const wchar_t* file;
    };
    // The two sets do not share their names here: "okay" is artwork 4203 in the picture set, but
    // with option B it is not found among the buttons and is taken as a file name.
    const SCase cases[] = {
        { L"m 2 BITMAP play /B", 0, 4001, nullptr },
        { L"m 2 BITMAP okay", 0, 4203, nullptr },
        { L"m 2 BITMAP okay /B", 1, 0, L"okay" },
    };
    for (const SCase& c : cases) {
        SMenuWorld w;
        ASSERT_EQ(w.Code(c.line), 0) << c.line;
        const std::vector<SRequestRecord> records = w.Take();
        ASSERT_EQ(records.size(), 1u) << c.line;
        EXPECT_EQ(records[0].Arg(2), c.byName) << c.line;
        if (c.file)
            EXPECT_EQ(records[0].text, c.file) << c.line;
        else
            EXPECT_EQ(records[0].Arg(3), c.artwork) << c.line;
        EXPECT_FALSE(records[0].text2.has_value()) << c.line;
    }
    SMenuWorld w;
    // A "*" in place of the bitmap succeeds and sends no request.
    ASSERT_EQ(w.Code(L"m 2 BITMAP *"), 0);
    EXPECT_TRUE(w.Take().empty());
}

TEST(MenuCommandTest, OtherWordsGoToTheDisplayCommand)
{
    SMenuWorld w;
    // The unknown word gives 65, the DISPLAY command's answer.
    EXPECT_EQ(w.Code(L"m Nosuchword"), 65);
}

TEST(MenuCommandTest, AttributesAndDescription)
{
    SMenuWorld w;
    w.Display().focusAnswer = 4;
    // These attributes are read from the display's snapshot, so the test sets it directly instead
    // of building eleven controls.
    w.Display().Update([](SDisplaySnapshot& s) {
        s.dialogState = WINDOWSTATE_ENABLED;
        s.dialogItemIds = 11;
        s.dialogWindows = 20;
    });
    EXPECT_EQ(w.Attribute({ L"!MODE" }), L"ENABLED");
    EXPECT_EQ(w.Attribute({ L"!DIALOGMODE" }), L"ENABLED");
    EXPECT_EQ(w.Attribute({ L"!CONTROLS" }), L"11");
    // Free places are counted by windows, not by item ids: the 20 windows leave 235, while
    // CONTROLS above gives the 11 ids.
    EXPECT_EQ(w.Attribute({ L"!NFREE" }), L"235");
    EXPECT_EQ(w.Attribute({ L"!FOCUS" }), L"4");
    EXPECT_EQ(w.Attribute({ L"!DISPLAY" }), L"d");
    EXPECT_EQ(w.Attribute({ L"!DIALOGONLY" }), L"0");
    EXPECT_EQ(w.Attribute({ L"!PARENT" }), L"*");
    EXPECT_EQ(w.Attribute({ L"!EDITING", L"3" }), L"*");
    EXPECT_EQ(w.Attribute({ L"!TITLE" }), L"Form");
    std::wstring text;
    DescribeDialog(*w.shell, text, *w.Item(L"m"));
    // The word controls in the description carries the free count 235, not the 11 of the CONTROLS
    // attribute.
    EXPECT_EQ(text, L"display=d, mode=ENABLED, controls=235, focus=4");
}

TEST(MenuCommandTest, ADetachedProxySendsNothing)
{
    // A proxy without a dialog must answer every call with a failure value and must not follow the
    // null pointer: -1 for the focus, 187 for edit requests and false for a new item.
    CShellDialog none(nullptr);
    EXPECT_FALSE(none.IsAttached());
    EXPECT_EQ(none.GetFocusItem(), -1);
    EXPECT_EQ(none.StartListEdit(1, 0, 0, 0), 187);
    EXPECT_EQ(none.SendEditCommand(1, 1, 0), 187);
    EXPECT_FALSE(none.CreateItem(SDialogItemInfo {}));
    // A dialog without a display is detached too.
    CDialogDouble dialog(nullptr);
    EXPECT_FALSE(CShellDialog(&dialog).IsAttached());
    // The temporary world lives until the end of the full expression, so its shell is valid during
    // the call. The code is the same 109 that NEW MENU gives without a dialog.
    EXPECT_EQ(MenuCommand(*SInterpreterWorld().shell, {}, {}, &dialog), 109);
}

TEST(MenuCommandTest, PackedItemWord)
{
    // The id takes the low 12 bits, the count the next 12 and the mode the top 8: 3, 2 and 1 give
    // 0x003, 0x2000 and 0x01000000.
    EXPECT_EQ(PackDialogItems(3, 2, 1), 0x01002003u);
    // A negative id becomes 0xFFF rather than its own low bits, which would be 0xFFB for -5. With
    // the count 1 above it the word is 0x1FFF.
    EXPECT_EQ(PackDialogItems(-5, 1, 0), 0x00001FFFu);
    // The count is limited to 4095, the most that 12 bits hold; without the limit 5000 would spill
    // into the mode.
    EXPECT_EQ(PackDialogItems(7, 5000, 3), 0x03FFF007u);
    const SDialogItemsWord word = UnpackDialogItems(0x02004005u);
    EXPECT_EQ(word.id, 5);
    EXPECT_EQ(word.count, 4);
    EXPECT_EQ(word.mode, 2);
}

} // namespace
} // namespace qor::test
