// The table list: columns and rows from the table's fields and entries, the selection and the
// variable both ways, the value lists, the cell editors and their events, the keys, and the
// refusals of a table another shell holds.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "base/codes/ErrorCode.h"
#include "base/shell/ShellMessages.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/TableEntry.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "tests/zelgraph/ItemHeldElsewhere.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::SControlEvent;
using test::WithId;

// Without LVS_SINGLESEL a list can hold several selected rows. The selection is then exchanged
// through the tags of the table's entries, and the variable carries the caret row.
constexpr std::uint32_t kMultiStyle = LVS_EDITLABELS;
// With LVS_SINGLESEL the variable itself names the selected row, counted from 0.
constexpr std::uint32_t kSingleStyle = LVS_SINGLESEL | LVS_EDITLABELS;

// Builds a table of string fields only, one for each name. A row may be shorter than names, and
// its remaining cells are then never set. A longer row would address a field that was never
// defined.
CShellTablePtr MakeTable(
    const std::vector<std::wstring>& names, const std::vector<std::vector<std::wstring>>& rows)
{
    CShellTablePtr table(new CShellTable(nullptr, static_cast<int>(names.size()), 0, 0, 0));
    for (std::size_t f = 0; f < names.size(); ++f)
        table->DefineField(false, nullptr, static_cast<int>(f), TFIELD_STRING, names[f]);
    // The entries are appended in one call and filled afterwards. The table is new, so entry e of
    // the table is row e of the argument.
    int first = 0;
    table->AppendEntries(&first, static_cast<int>(rows.size()));
    for (std::size_t e = 0; e < rows.size(); ++e)
        for (std::size_t f = 0; f < rows[e].size(); ++f)
            table->SetCell(static_cast<int>(e), static_cast<int>(f), rows[e][f]);
    return table;
}

// A field's header, width in units, alignment, sortable and editable flags.
void SetHeader(
    CShellTable& table, int field, const wchar_t* header, double width, int align, int sortable, int editable)
{
    // The setter takes the header by address, so the text lives in a local that outlasts the call.
    // A null header is passed on as null, which is not the same as an empty text.
    const std::wstring text = header ? header : L"";
    // A failed ASSERT leaves only this helper. The test that called it goes on, with the failure
    // recorded.
    ASSERT_TRUE(table.SetFieldHeader(field, header ? &text : nullptr, width, align, sortable, editable));
}

// The table list under test with its notifications reachable.
class CTestList : public CSPListCtrl {
public:
    using CSPListCtrl::CSPListCtrl;
    using CSPListCtrl::OnColumnClick;
};

// Each test binds its tables in the host by name, makes a list that refers to them by those names,
// and calls Put to load. List2TableCol is the way back, for cells, tags, widths, the sort and the
// variable. Events of the list end up in host.events.
class SPListCtrlTest : public testing::Test {
protected:
    // The id 1011 matters: events carry it either as their own id or as the first number of their
    // text, and the tests compare both forms. The style decides between one and several selected
    // rows.
    CTestList* MakeList(std::uint32_t style, int options = LISTOPT_EDITABLE, const wchar_t* table = L"tab")
    {
        auto* list = WithId(new CTestList(&dialog, host, L"SEL", table, options, style), 1011);
        list->setGeometry(0, 0, 400, 300);
        return list;
    }
    // The address of the test's own table is bound, so a change made on the table after Bind is
    // what the next Put finds.
    void Bind(const wchar_t* name, CShellTable& table) { host.items[name] = &table; }
    // Returns what was reported since the last call and leaves the host empty. Tests also call it
    // only to drop events that a preparation step caused.
    std::vector<SControlEvent> TakeEvents()
    {
        // Some notifications are posted rather than sent. Without this they would still be queued
        // and would turn up in a later check.
        QCoreApplication::processEvents();
        std::vector<SControlEvent> events = std::move(host.events);
        // A vector that was moved from is valid but its content is unspecified, so it is emptied
        // explicitly.
        host.events.clear();
        return events;
    }
    // Compares the message alone. The id and the text of the event are not looked at, so tests
    // that care about them compare whole events.
    static int Count(const std::vector<SControlEvent>& events, std::uint32_t message)
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
            [message](const SControlEvent& e) { return e.message == message; }));
    }

    QWidget dialog;
    CFakeCtrlHost host;
};

TEST_F(SPListCtrlTest, ColumnsAreTheVisibleFieldsWithHeadersAndWidthsInUnitsOfA)
{
    // The middle field is taken out by the next call, so that column numbers and field numbers
    // differ: column 1 stands for field 2.
    CShellTablePtr table = MakeTable({ L"name", L"hidden", L"num" }, { { L"x", L"y", L"1" } });
    table->SetFieldFormat(1, 0, -1, 0, L"", -1, nullptr, 0);
    SetHeader(*table, 0, L"N", 10, 1, 0, 0);
    SetHeader(*table, 2, L"A header wider than ten units of A", 10, 1, 0, 0);
    Bind(L"tab", *table);
    CTestList* list = MakeList(kSingleStyle);
    host.variables[L"SEL"] = L"0";
    ASSERT_EQ(list->Put(), 0);
    ASSERT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetColumnField(0, false), 0);
    EXPECT_EQ(list->GetColumnField(1, false), 2);
    // Two columns exist, so column 2 is the first number beyond them and gives -1 rather than a
    // field.
    EXPECT_EQ(list->GetColumnField(2, false), -1);
    // The arguments are column first, then row. Because of this trailing blank, tests that read
    // unedited cells compare only the first character.
    EXPECT_EQ(list->GetItemText(1, 0), L"1 ") << "the default format ends with a blank";
    // The expected widths are measured with the list's own font, so the checks hold whichever font
    // the platform supplies.
    const QFontMetrics metrics(list->GetCellFont());
    const int unit = metrics.horizontalAdvance(QStringLiteral("A"));
    EXPECT_EQ(list->GetColumnWidth(0), 10 * unit) << "a narrow header leaves WIDTH × unit";
    // Ten units are too few for this header, so the width of the header text plus 8 pixels wins
    // over the stored width.
    EXPECT_EQ(list->GetColumnWidth(1),
        metrics.horizontalAdvance(QStringLiteral("A header wider than ten units of A")) + 8);
    // Both fields were given the same alignment, 1. Only the column in first place departs from
    // it.
    const auto& columns = list->GetColumns();
    EXPECT_EQ(columns.at(0).align, EColumnAlign::Left) << "a right-aligned first field is shown left aligned";
    EXPECT_EQ(columns.at(1).align, EColumnAlign::Right);
    EXPECT_EQ(columns.at(1).title, L"A header wider than ten units of A");
}

TEST_F(SPListCtrlTest, TheUnitWidthIsMeasuredInEachListsOwnFont)
{
    CShellTablePtr table = MakeTable({ L"a" }, { { L"x" } });
    SetHeader(*table, 0, L"h", 10, 0, 0, 0);
    Bind(L"tab", *table);
    // Two sizes far apart, so a unit measured once and shared between lists would fail for one of
    // them.
    for (int points : { 8, 20 }) {
        QWidget parent;
        QFont font = parent.font();
        font.setPointSize(points);
        // The font has to be set before the list is created below, since the list takes it from
        // its parent.
        parent.setFont(font);
        auto* list = WithId(new CTestList(&parent, host, L"SEL", L"tab", 0, LVS_SINGLESEL), 1011);
        ASSERT_EQ(list->Put(), 0);
        const int unit = QFontMetrics(list->GetCellFont()).horizontalAdvance(QStringLiteral("A"));
        EXPECT_EQ(list->GetColumnWidth(0), 10 * unit) << points;
        // Nothing changed, so nothing is written back.
        ASSERT_EQ(list->List2TableCol(), 0);
        // WIDTH is kept in units, not pixels. The column is 10 units of pixels wide on the screen,
        // and the stored text must still be 10 after the way there and back, at either font size.
        std::wstring width;
        table->GetFieldSetting(0, L"WIDTH", width);
        EXPECT_EQ(width, L"10") << points;
    }
}

TEST_F(SPListCtrlTest, ValueListsComeFromTheValueTablesField)
{
    // The second entry is empty in field v but not in field w. The same table therefore gives two
    // values to a column that reads field 0 and three to one that reads field 1.
    CShellTablePtr values = MakeTable({ L"v", L"w" }, { { L"a", L"1" }, { L"", L"2" }, { L"b", L"3" } });
    CShellTablePtr table = MakeTable({ L"plain", L"pick", L"free", L"user" }, { { L"", L"", L"", L"" } });
    for (int f = 0; f < 4; ++f)
        SetHeader(*table, f, nullptr, 5, 0, 0, 1);
    const std::wstring vals = L"vals";
    // The three flags after the field number are, in order: only listed values are accepted, the
    // first value is the default, the user's last entry is the default. The checks below show each
    // of them on the column that has it set.
    table->SetFieldValueTable(1, &vals, 0, true, true, false);
    table->SetFieldValueTable(2, &vals, 1, false, false, false);
    table->SetFieldValueTable(3, nullptr, 0, false, false, true);
    Bind(L"tab", *table);
    Bind(L"vals", *values);
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);
    ASSERT_EQ(list->GetColumnCount(), 4);
    // A column without a value table has an empty list, which is no error.
    EXPECT_EQ(list->GetColumnRecord(0)->strValues, L"");
    EXPECT_EQ(list->GetColumnRecord(1)->strValues, L"a|b") << "empty values are left out";
    EXPECT_EQ(list->GetColumnRecord(2)->strValues, L"1|2|3");
    EXPECT_FALSE(list->AcceptsFreeText(1));
    EXPECT_TRUE(list->AcceptsFreeText(2));
    std::wstring text;
    EXPECT_TRUE(list->GetDefaultValue(1, text));
    EXPECT_EQ(text, L"a");
    // Column 2 has values too, but neither default flag, so having a list does not by itself
    // supply a default.
    EXPECT_FALSE(list->GetDefaultValue(2, text));
    EXPECT_TRUE(list->GetColumnRecord(3)->bUserDefault) << "VUSERDEFAULT without a value table";
    // The flag and the text are separate: the flag is set from the table at Put, while the text
    // exists only after the user has entered something.
    EXPECT_FALSE(list->GetUserDefault(3, text)) << "nothing entered yet";
}

// Both separators count alike and may be mixed in one list. Empty pieces are dropped wherever they
// stand, so a||b$$c| gives three tokens and a text of separators alone gives none.
TEST(ListColumnsTest, ValueListsSplitAtBothSeparators)
{
    const struct {
        const wchar_t* values;
        std::vector<std::wstring> tokens;
    } cases[] = {
        { L"a$b|c", { L"a", L"b", L"c" } },
        { L"a||b$$c|", { L"a", L"b", L"c" } },
        { L"", {} },
        { L"$|", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitValueList(c.values), c.tokens) << QString::fromWCharArray(c.values).toStdString();
}

// An empty cell takes the user's entry if there is one and its flag is set, otherwise the first
// value if that flag is set. A filled cell keeps its text, except when it holds just the first
// value and the user's entry may replace it: with a|b and the entry x, the cell a opens as x, but
// b stays b.
TEST(ListColumnsTest, EditorsOpenWithTheDefaultsOfTheirColumn)
{
    const struct {
        bool first;
        bool user;
        const wchar_t* entered;
        const wchar_t* cell;
        const wchar_t* shown;
    } cases[] = {
        { true, false, L"", L"", L"a" },
        { true, true, L"x", L"", L"x" },
        { true, true, L"x", L"a", L"x" }, // the first value gives way to the user's
        { true, true, L"x", L"b", L"b" },
        { false, true, L"", L"", L"" },
        { false, false, L"x", L"", L"" },
    };
    for (const auto& c : cases) {
        // A fresh record for each case, so no default is carried over from the one before.
        SColProperties record;
        record.bEditable = true;
        record.strValues = L"a|b";
        record.bDefaultFirst = c.first;
        record.bUserDefault = c.user;
        record.strUserValue = c.entered;
        EXPECT_EQ(ApplyCellDefaults(record, c.cell), c.shown) << c.first << c.user << c.cell;
    }
}

// A refused transfer must leave the columns as they were and must not use up the table's change
// flags. The test holds first the value table and then the table itself, each for the length of a
// block.
TEST_F(SPListCtrlTest, ATableHeldElsewhereGives350AndChangesNothing)
{
    CShellTablePtr values = MakeTable({ L"v" }, { { L"a" } });
    CShellTablePtr table = MakeTable({ L"x", L"y" }, { { L"1", L"2" } });
    SetHeader(*table, 1, nullptr, 5, 0, 0, 1);
    const std::wstring vals = L"vals";
    table->SetFieldValueTable(1, &vals, 0, true, false, false);
    Bind(L"tab", *table);
    Bind(L"vals", *values);
    CTestList* list = MakeList(kMultiStyle);
    ASSERT_EQ(list->Put(), 0);
    ASSERT_EQ(list->GetColumnCount(), 2);
    // The fields changed: the columns are to be rebuilt, and their value table is held.
    values->SetCell(0, 0, L"q");
    // Without this flag Put would have no reason to rebuild the columns, and so no reason to reach
    // for the held value table.
    table->SetChanged(CShellTable::CHANGED_DEFINITIONS);
    {
        // The table counts as held by another shell until the end of this block. Put then fails
        // while reading the values, after the table itself could be opened.
        const test::CItemHeldElsewhere other(*values);
        EXPECT_EQ(list->Put(), kGuiTransferFailed);
        EXPECT_EQ(list->GetColumnCount(), 2);
        EXPECT_EQ(list->GetColumnRecord(1)->strValues, L"a");
    }
    // No flag is set again before this call. That the column now shows q instead of a proves that
    // the failed Put left the flag standing.
    EXPECT_EQ(list->Put(), 0) << "the change flags were kept for the next Put";
    EXPECT_EQ(list->GetColumnRecord(1)->strValues, L"q");
    {
        // Now the table itself is held, which stops both directions, the loading and the writing
        // back.
        const test::CItemHeldElsewhere other(*table);
        EXPECT_EQ(list->Put(), kGuiTransferFailed);
        EXPECT_EQ(list->List2TableCol(), kGuiTransferFailed);
    }
    // A list without a variable name is refused with the same code, although nobody holds the
    // table any more.
    CTestList* unbound = WithId(new CTestList(&dialog, host, L"", L"tab", 0, kMultiStyle), 1012);
    EXPECT_EQ(unbound->Put(), kGuiTransferFailed) << "an empty variable name";
    EXPECT_EQ(unbound->List2TableCol(), kGuiTransferFailed);
}

// The five entries are rows 0 to 4. A number outside them, such as 7 or -1, and a text that is no
// number both select row 0. The last case leaves row 4 selected, and the steps after the loop
// build on that.
TEST_F(SPListCtrlTest, SingleSelectionFollowsTheVariable)
{
    CShellTablePtr table = MakeTable({ L"a" }, { { L"0" }, { L"1" }, { L"2" }, { L"3" }, { L"4" } });
    Bind(L"tab", *table);
    CTestList* list = MakeList(kSingleStyle);
    const struct {
        const wchar_t* variable;
        int selected;
    } cases[] = { { L"7", 0 }, { L"2", 2 }, { L"oops", 0 }, { L"-1", 0 }, { L"4", 4 } };
    for (const auto& c : cases) {
        host.variables[L"SEL"] = c.variable;
        // Put moves the selection only if the table has changed, so each case has to mark the
        // entries as changed.
        table->SetChanged(CShellTable::CHANGED_ENTRIES);
        ASSERT_EQ(list->Put(), 0);
        EXPECT_EQ(list->GetFirstSelectedRow(), c.selected)
            << QString::fromWCharArray(c.variable).toStdString();
    }
    // Without a change in the table only the caret follows the variable.
    host.variables[L"SEL"] = L"1";
    // The table is unchanged this time, so the caret goes to row 1 while row 4 stays selected.
    ASSERT_EQ(list->Put(), 0);
    EXPECT_EQ(list->GetFirstSelectedRow(), 4);
    EXPECT_EQ(list->GetCaretRow(), 1);
    ASSERT_EQ(list->List2TableCol(), 0);
    // The selected row 4 is written, not the caret row 1, and it replaces the 1 that the variable
    // held.
    EXPECT_EQ(host.variables[L"SEL"], L"4");
}

// Tags become the selection at Put and the selection becomes tags at List2TableCol. Between the
// two calls the list and the table may differ.
TEST_F(SPListCtrlTest, MultipleSelectionIsTheTaggedEntries)
{
    CShellTablePtr table = MakeTable({ L"a" }, { { L"0" }, { L"1" }, { L"2" }, { L"3" } });
    table->SetTag(0, 1);
    table->SetTag(2, 1);
    Bind(L"tab", *table);
    CTestList* list = MakeList(kMultiStyle);
    host.variables[L"SEL"] = L"x";
    ASSERT_EQ(list->Put(), 0);
    EXPECT_TRUE(list->IsRowSelected(0));
    EXPECT_FALSE(list->IsRowSelected(1));
    EXPECT_TRUE(list->IsRowSelected(2));
    EXPECT_EQ(list->GetCaretRow(), 0) << "the variable is no row: the first tagged one";
    // The selection changes from rows 0 and 2 to rows 2 and 3. Entry 0 must lose its tag, entry 3
    // must gain one, and entry 2 must keep the one it has.
    list->SelectRow(3, true);
    list->DeselectRow(0, true);
    list->SetCaretRow(3);
    ASSERT_EQ(list->List2TableCol(), 0);
    EXPECT_FALSE(table->IsTagged(0));
    EXPECT_FALSE(table->IsTagged(1));
    EXPECT_TRUE(table->IsTagged(2));
    EXPECT_TRUE(table->IsTagged(3));
    // The caret row is written here. The first selected row would have given 2.
    EXPECT_EQ(host.variables[L"SEL"], L"3");
}

// The first click on a column sorts in its stored direction, and a further click on the same
// column turns that round. Column 0 stands at descending when column 1 is clicked, so coming back
// to it gives cba again, and only the click after that gives abc.
TEST_F(SPListCtrlTest, HeaderClicksSortTheStoredWayThenTheOther)
{
    // The cells of the second field are never filled, so a click on that column has nothing to
    // order by and the rows stay as they are.
    CShellTablePtr table = MakeTable({ L"k", L"other" }, { { L"b" }, { L"c" }, { L"a" } });
    SetHeader(*table, 0, nullptr, 5, 0, 1, 0);
    Bind(L"tab", *table);
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);
    const struct {
        int column;
        const wchar_t* order;
    } clicks[] = { { 0, L"abc" }, { 0, L"cba" }, { 1, L"cba" }, { 0, L"cba" }, { 0, L"abc" } };
    for (const auto& click : clicks) {
        list->OnColumnClick(click.column);
        // The click leaves the sort pending, so the order is read only after this call.
        ASSERT_EQ(list->List2TableCol(), 0);
        std::wstring order;
        for (int row = 0; row < 3; ++row)
            order += list->GetItemText(0, row).substr(0, 1);
        EXPECT_EQ(order, click.order) << click.column;
    }
    // One event for each of the five clicks, including the one on column 1 that left the order
    // alone.
    EXPECT_EQ(Count(TakeEvents(), UWM_SHELL_LISTSORTED), 5);
}

// Row 1 is changed from c to z and a sort is requested before the edit has reached the table. The
// edit has to be written first: sorting b, c, a beforehand would put z over whichever entry had
// moved to place 1, giving a, z, c.
TEST_F(SPListCtrlTest, AnEditSurvivesAPendingSort)
{
    CShellTablePtr table = MakeTable({ L"k" }, { { L"b" }, { L"c" }, { L"a" } });
    SetHeader(*table, 0, nullptr, 5, 0, 1, 1);
    Bind(L"tab", *table);
    dialog.show();
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);
    ASSERT_EQ(list->StartEdit(0, 1), 0);
    // Selecting the old text makes the typed z replace it instead of being added to it.
    list->GetTextEditor()->selectAll();
    QTest::keyClicks(list->GetTextEditor(), QStringLiteral("z"));
    QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
    list->OnColumnClick(0);
    ASSERT_EQ(list->List2TableCol(), 0);
    std::wstring order;
    std::wstring text;
    for (int e = 0; e < 3; ++e) {
        // GetText returns the stored text without the blank that the display format adds, so the
        // three texts join up to exactly abz.
        table->GetText(e, 0, text);
        order += text;
    }
    EXPECT_EQ(order, L"abz") << "the edited entry is sorted with its new text";
    EXPECT_EQ(list->GetItemText(0, 2).substr(0, 1), L"z");
}

TEST_F(SPListCtrlTest, TypeAheadFindsTheNextRowByItsFirstLetter)
{
    CShellTablePtr table = MakeTable({ L"a" }, { { L"apple" }, { L"Banana" }, { L"cherry" } });
    Bind(L"tab", *table);
    CTestList* list = MakeList(kSingleStyle);
    host.variables[L"SEL"] = L"0";
    ASSERT_EQ(list->Put(), 0);
    // Drops whatever the loading reported, so the next check sees only what the key causes.
    TakeEvents();
    // The key comes without Shift while the row begins with a capital B, so the comparison ignores
    // case.
    QTest::keyClick(list, Qt::Key_B);
    EXPECT_EQ(list->GetFirstSelectedRow(), 1);
    EXPECT_TRUE(TakeEvents().empty()) << "a found row sends nothing";
    QTest::keyClick(list, Qt::Key_X);
    // No row begins with x. The failed search is reported as an update of the list, and that is
    // the only event.
    EXPECT_EQ(TakeEvents(), (std::vector<SControlEvent> { { UWM_SHELL_UPDATE, 1011, L"" } }));
    // With no row selected every row is examined, the last one too.
    list->ClearSelection(true);
    QTest::keyClick(list, Qt::Key_C);
    EXPECT_EQ(list->GetFirstSelectedRow(), 2);
}

// Each case starts from rows 2 to 4 selected. With Shift, moving the caret into the block drops
// the row it leaves, and moving out adds the row it enters: from 4 up leaves 2 and 3, from 4 down
// gives 2 to 5. Ctrl moves the caret alone, and a plain key selects just the new row.
TEST_F(SPListCtrlTest, ShiftWithUpAndDownMovesTheEdgeOfTheSelection)
{
    CShellTablePtr table
        = MakeTable({ L"a" }, { { L"0" }, { L"1" }, { L"2" }, { L"3" }, { L"4" }, { L"5" } });
    Bind(L"tab", *table);
    CTestList* list = MakeList(kMultiStyle);
    ASSERT_EQ(list->Put(), 0);
    const struct {
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int newCaret;
        std::vector<bool> selected;
    } cases[] = {
        { 4, Qt::Key_Up, Qt::ShiftModifier, 3, { false, false, true, true, false, false } },
        { 2, Qt::Key_Down, Qt::ShiftModifier, 3, { false, false, false, true, true, false } },
        { 4, Qt::Key_Down, Qt::ShiftModifier, 5, { false, false, true, true, true, true } },
        { 2, Qt::Key_Up, Qt::ShiftModifier, 1, { false, true, true, true, true, false } },
        { 4, Qt::Key_Down, Qt::ControlModifier, 5, { false, false, true, true, true, false } },
        { 4, Qt::Key_Down, Qt::NoModifier, 5, { false, false, false, false, false, true } },
    };
    for (const auto& c : cases) {
        // The cases share one list, so selection and caret are set up anew for each of them.
        list->ClearSelection(true);
        for (int row = 2; row <= 4; ++row)
            list->SelectRow(row, true);
        list->SetCaretRow(c.caret);
        QTest::keyClick(list, c.key, c.modifiers);
        EXPECT_EQ(list->GetCaretRow(), c.newCaret) << c.caret;
        std::vector<bool> selected;
        for (int row = 0; row < 6; ++row)
            selected.push_back(list->IsRowSelected(row));
        EXPECT_EQ(selected, c.selected) << c.caret << " " << c.key;
        // The command is posted, so it arrives only through the event processing in TakeEvents.
        // One is sent for the Ctrl case too, where no row changes its state.
        EXPECT_EQ(Count(TakeEvents(), UWM_SHELL_UPDATE), 1) << "the posted selection command";
    }
    // Home on row 0 and End on the last row do nothing at all.
    list->SetCaretRow(0);
    QTest::keyClick(list, Qt::Key_Home);
    list->SetCaretRow(5);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_TRUE(TakeEvents().empty());
}

// The option bits decide which kinds of key an open editor reports, and an empty result means no
// report. Bit 0x020 lets F5 through but not a letter, 0x010 a plain letter but not the same one
// with Ctrl. A letter with Ctrl needs 0x100 and is reported with 0x10000 added: S is 0x53, so the
// code is 0x10053.
TEST(ListEditorsTest, KeyReportsFollowTheListsOptions)
{
    const struct {
        int options;
        int vk;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> code;
    } cases[] = {
        { 0x020, 0x74, Qt::NoModifier, 116 }, // F5
        { 0x100, 'S', Qt::ControlModifier, 0x10053 },
        { 0x020, 'S', Qt::NoModifier, std::nullopt },
        { 0x010, 'S', Qt::NoModifier, 'S' },
        { 0x010, 'S', Qt::ControlModifier, std::nullopt },
        { 0x040, 0x28, Qt::NoModifier, 0x28 }, // Down
        { 0x000, 0x74, Qt::NoModifier, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorKeyReport(c.options, c.vk, c.modifiers), c.code) << c.options << " " << c.vk;
}

// Arguments are column, then row. With both out of bounds, as in the first call, the column's
// error is the one returned. Whether the field may be edited is asked only of a cell that exists.
TEST_F(SPListCtrlTest, StartEditChecksTheColumnBeforeTheRow)
{
    CShellTablePtr table = MakeTable({ L"a", L"b", L"c" }, { { L"x", L"y", L"z" } });
    SetHeader(*table, 2, nullptr, 5, 0, 0, 1);
    Bind(L"tab", *table);
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);
    EXPECT_EQ(list->StartEdit(5, 9), kTableColumnOutOfBounds);
    EXPECT_EQ(list->StartEdit(2, 9), kTableRowOutOfBounds);
    // This field never had its editable flag set, so the call is refused and no editor is left
    // open.
    EXPECT_EQ(list->StartEdit(0, 0), kFieldNotEditable);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->StartEdit(2, 0), 0);
    ASSERT_NE(list->GetTextEditor(), nullptr);
    // The editor shows the text without the blank that the display format adds.
    EXPECT_EQ(list->GetTextEditor()->toPlainText(), QStringLiteral("z"));
}

// The cases run one after another on the same cell, so each starts from what the last one left.
// Escape keeps abc, Return therefore reports abc as the old text, and the Tab cases report a b as
// both old and new.
TEST_F(SPListCtrlTest, TheTextEditorsEndsBecomeCellEvents)
{
    // Five rows make the edited cell row 4, column 2. With unequal numbers, an event that swapped
    // them would not match.
    std::vector<std::vector<std::wstring>> rows(5, { L"", L"", L"" });
    rows[4][2] = L"abc";
    CShellTablePtr table = MakeTable({ L"a", L"b", L"c" }, rows);
    SetHeader(*table, 2, nullptr, 10, 0, 0, 1);
    Bind(L"tab", *table);
    dialog.show();
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        SControlEvent event;
        const wchar_t* cell;
    } cases[] = {
        { Qt::Key_Escape, Qt::NoModifier, { UWM_SHELL_CELLCANCELLED, 0, L"1011 4 2" }, L"abc" },
        { Qt::Key_Return, Qt::NoModifier, { UWM_SHELL_CELLEDITED, 0, L"1011 4 2 3 a b 3 abc" }, L"a b" },
        { Qt::Key_Tab, Qt::NoModifier, { UWM_SHELL_CELLEDITEDTAB, 0, L"1011 4 2 3 a b 3 a b" }, L"a b" },
        { Qt::Key_Backtab, Qt::ShiftModifier, { UWM_SHELL_CELLEDITEDBACKTAB, 0, L"1011 4 2 3 a b 3 a b" },
            L"a b" },
    };
    for (const auto& c : cases) {
        // The call takes column 2 and row 4, while the event names the row first.
        ASSERT_EQ(list->StartEdit(2, 4), 0);
        CInPlaceEdit* editor = list->GetTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("a b"));
        // Opening the editor and typing may have reported something. It is dropped here, so that
        // only the closing key is judged.
        TakeEvents();
        QTest::keyClick(editor, c.key, c.modifiers);
        const std::vector<SControlEvent> events = TakeEvents();
        EXPECT_EQ(Count(events, c.event.message), 1) << c.key;
        // Closing may bring further events as well. Only the one with the expected message is
        // compared in full.
        for (const SControlEvent& e : events) {
            if (e.message == c.event.message) {
                EXPECT_EQ(e, c.event);
            }
        }
        EXPECT_EQ(list->GetItemText(2, 4), c.cell);
        EXPECT_FALSE(list->IsEditing());
    }
    // The edits so far live in the list only. This call takes them to the table, where the entry
    // comes before the field.
    ASSERT_EQ(list->List2TableCol(), 0);
    std::wstring text;
    table->GetText(4, 2, text);
    EXPECT_EQ(text, L"a b");
}

// Both columns draw on the same values, of which the empty one is left out. The first accepts
// listed values only, the second free text, and the cell text zz is in neither list.
TEST_F(SPListCtrlTest, TheDropDownEditorOffersTheValuesAndWritesBack)
{
    CShellTablePtr values = MakeTable({ L"v" }, { { L"a" }, { L"" }, { L"b" } });
    CShellTablePtr table = MakeTable({ L"only", L"free" }, { { L"zz", L"zz" } });
    SetHeader(*table, 0, nullptr, 10, 0, 0, 1);
    SetHeader(*table, 1, nullptr, 10, 0, 0, 1);
    const std::wstring vals = L"vals";
    table->SetFieldValueTable(0, &vals, 0, true, false, false);
    table->SetFieldValueTable(1, &vals, 0, false, false, false);
    Bind(L"tab", *table);
    Bind(L"vals", *values);
    dialog.show();
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);

    ASSERT_EQ(list->StartEdit(0, 0), 0);
    CComboBoxExt* combo = list->GetComboEditor();
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), -1) << "a text that is no item selects none";
    // Item 1 is b: the empty value between a and b takes no place in the drop-down.
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetItemText(0, 0), L"b");

    ASSERT_EQ(list->StartEdit(1, 0), 0);
    // Return closed the first editor, so the pointer has to be fetched again for the second one.
    combo = list->GetComboEditor();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    // The items are a, b and the cell's own zz, so opening the editor does not lose the text.
    ASSERT_EQ(combo->count(), 3) << "free text that is no item becomes one";
    EXPECT_EQ(combo->currentText(), QStringLiteral("zz"));
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(list->GetItemText(1, 0), L"zz") << "trimmed when the editor opened";

    // An edit made only through the drop-down editor reaches the table.
    ASSERT_EQ(list->List2TableCol(), 0);
    std::wstring text;
    table->GetText(0, 0, text);
    EXPECT_EQ(text, L"b");
    table->GetText(0, 1, text);
    EXPECT_EQ(text, L"zz");
}

// The first column shows a number rounded by its format. Writing back the whole row would turn
// 1.234 into 1.2, so only the cell edited in the other column may be written.
TEST_F(SPListCtrlTest, OnlyEditedCellsGoBackToTheTable)
{
    // Built by hand because MakeTable defines string fields only, and this test needs a numeric
    // one.
    CShellTablePtr table(new CShellTable(nullptr, 2, 0, 0, 0));
    table->DefineField(false, nullptr, 0, TFIELD_NUMBER, L"n");
    table->DefineField(false, nullptr, 1, TFIELD_STRING, L"s");
    table->SetFieldFormat(0, -1, -1, 0, L"%.1f", -1, nullptr, 0);
    int first = 0;
    table->AppendEntries(&first, 1);
    table->SetCell(0, 0, L"1.234");
    SetHeader(*table, 1, nullptr, 10, 0, 0, 1);
    Bind(L"tab", *table);
    dialog.show();
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);
    ASSERT_EQ(list->StartEdit(1, 0), 0);
    QTest::keyClicks(list->GetTextEditor(), QStringLiteral("q"));
    QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
    ASSERT_EQ(list->List2TableCol(), 0);
    double number = 0;
    ASSERT_TRUE(table->GetNumber(0, 0, number));
    EXPECT_EQ(number, 1.234) << "the shown text 1.2 is not written over the number";
    std::wstring text;
    table->GetText(0, 1, text);
    EXPECT_EQ(text, L"q");
}

// The tip depends on the width of the column at the moment of the call. It appears for a long text
// in a column of 2 units and goes away over an empty cell or once the column is wide enough.
TEST_F(SPListCtrlTest, ACellTooNarrowForItsTextShowsItInATip)
{
    CShellTablePtr table = MakeTable({ L"a" }, { { L"Supercalifragilistic" }, { L"" } });
    SetHeader(*table, 0, nullptr, 2, 0, 0, 0);
    Bind(L"tab", *table);
    dialog.show();
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);
    // The points are taken while the column is narrow. Widening leaves its left edge in place, so
    // the same point still lies in the cell at the last check.
    const QPoint word = list->GetCellRect(0, 0).center();
    const QPoint empty = list->GetCellRect(0, 1).center();
    list->UpdateToolTip(word);
    ASSERT_NE(list->GetToolTip(), nullptr);
    EXPECT_TRUE(list->GetToolTip()->isVisible());
    EXPECT_EQ(list->GetToolTipText(), L"Supercalifragilistic");
    list->UpdateToolTip(empty);
    EXPECT_EQ(list->GetToolTip(), nullptr) << "an empty cell has none";
    const int needed
        = QFontMetrics(list->GetCellFont()).horizontalAdvance(QStringLiteral("Supercalifragilistic"));
    // The 10 pixels beyond the bare text leave room for the space around it in the cell.
    list->SetColumnWidth(0, needed + 10, false);
    list->UpdateToolTip(word);
    EXPECT_EQ(list->GetToolTip(), nullptr) << "the text fits";
}

TEST_F(SPListCtrlTest, TheWheelRestsWhileAnEditorIsOpen)
{
    // Far more rows than fit into a height of 300 pixels, so the list does have somewhere to
    // scroll.
    std::vector<std::vector<std::wstring>> rows(200, { L"row" });
    CShellTablePtr table = MakeTable({ L"a" }, rows);
    SetHeader(*table, 0, nullptr, 10, 0, 0, 1);
    Bind(L"tab", *table);
    dialog.show();
    CTestList* list = MakeList(kSingleStyle);
    ASSERT_EQ(list->Put(), 0);
    const auto wheel = [list] {
        const QPointF at(10, 10);
        // One notch is 120, so -360 is three notches, and the negative sign scrolls towards the
        // end of the list.
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent, not posted: the event has been handled when the call returns, and the position can
        // be read at once.
        QApplication::sendEvent(list->viewport(), &event);
    };
    ASSERT_EQ(list->StartEdit(0, 0), 0);
    ASSERT_TRUE(list->IsEditing());
    wheel();
    EXPECT_EQ(list->GetScrollY(), 0);
    // Closing the editor is the only difference between the two wheel events, so it alone accounts
    // for the second one scrolling.
    QTest::keyClick(list->GetTextEditor(), Qt::Key_Escape);
    wheel();
    EXPECT_EQ(list->GetScrollY(), list->GetRowHeight(0)) << "three notches are one row";
}

} // namespace
} // namespace qor
