// The list box: items from a variable's words or a table's entries, the selection and the
// tags to and from the script, the events of the user's clicks and a table another shell holds.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

#include "base/codes/ErrorCode.h"
#include "base/shell/ShellMessages.h"
#include "base/text/TextUtils.h"
#include "runtime/items/ShellTable.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "tests/zelgraph/ItemHeldElsewhere.h"
#include "zelgraph/dialog/controls/SPListBox.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::CItemHeldElsewhere;
using test::SControlEvent;
using test::WithId;

// A plain table (one text field) with these entries, the ones listed in tagged tagged.
CShellTablePtr LinesTable(std::initializer_list<const wchar_t*> lines, std::initializer_list<int> tagged = {})
{
    CShellTablePtr table(new CShellTable(nullptr, 1, 0, 0, 0));
    for (const wchar_t* line : lines) {
        int entry = 0;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and does not
        // compile in a function that returns a table. The call stores the new entry's index in
        // entry, which SetCell then uses.
        EXPECT_TRUE(table->AppendEntries(&entry, 1));
        table->SetCell(entry, 0, line);
    }
    // Puts all tags to 0 first, so that just the listed entries are tagged afterwards.
    table->TagEntries(0);
    for (int entry : tagged)
        table->SetTag(entry, 1);
    return table;
}

QStringList Items(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text());
    return texts;
}

// Walks the rows from the top, so the result is ascending whatever the order of selection was.
std::vector<int> SelectedRows(const QListWidget& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Entry numbers are those the table currently accepts. With ranging on they would count within the
// tagged entries, so the ranged test switches it off before calling this.
std::vector<int> TaggedEntries(const CShellTable& table)
{
    std::vector<int> tagged;
    for (int entry = 0; entry < table.CountEntries(false); ++entry)
        if (table.IsTagged(entry))
            tagged.push_back(entry);
    return tagged;
}

TEST(SPListBoxTest, TheWordsOfTheVariableWithTheNumberedOneSelected)
{
    QWidget dialog;
    CFakeCtrlHost host;
    // The id is what the control's events carry, so host.events can be compared with 1005.
    auto* list = WithId(new CSPListBox(&dialog, host, L"V", L"S", EListSource::Variable, false), 1005);
    // The text as the shell keeps it: the quotes of "b c" are markers.
    host.variables[L"S"] = std::wstring(L"a ") + kMarkQuote + L"b c" + kMarkQuote + L" d";
    host.variables[L"V"] = L"1";
    ASSERT_EQ(list->Put(), 0);
    EXPECT_EQ(Items(*list), QStringList({ "a", "b c", "d" }));
    EXPECT_EQ(SelectedRows(*list), std::vector<int> { 1 });
    EXPECT_TRUE(host.events.empty()) << "filling the list is no user action";

    // Numbers that select nothing: the rebuilt list has no selection.
    for (const wchar_t* value : { L"3", L"-1", L"x", L"" }) {
        // With three items the valid numbers are 0 to 2, so 3 is the first one past the end. Get
        // then replaces the unusable value with -1, the answer for no selection.
        host.variables[L"V"] = value;
        ASSERT_EQ(list->Put(), 0);
        EXPECT_TRUE(SelectedRows(*list).empty()) << QString::fromWCharArray(value).toStdString();
        ASSERT_EQ(list->Get(), 0);
        EXPECT_EQ(host.variables[L"V"], L"-1");
    }
    host.variables[L"V"] = L"2";
    ASSERT_EQ(list->Put(), 0);
    ASSERT_EQ(list->Get(), 0);
    EXPECT_EQ(host.variables[L"V"], L"2");
}

// A list needs both a source and a variable. If either name is missing, Put and Get still return 0
// for success, but no items appear, even where the source has words, and V keeps its value.
TEST(SPListBoxTest, AnUnboundListDoesNothing)
{
    QWidget dialog;
    CFakeCtrlHost host;
    host.variables[L"S"] = L"a b";
    host.variables[L"V"] = L"0";
    auto* noSource = new CSPListBox(&dialog, host, L"V", L"", EListSource::Variable, false);
    auto* noVariable = new CSPListBox(&dialog, host, L"", L"S", EListSource::Variable, false);
    for (CSPListBox* list : { noSource, noVariable }) {
        EXPECT_EQ(list->Put(), 0);
        EXPECT_EQ(list->count(), 0);
        EXPECT_EQ(list->Get(), 0);
    }
    EXPECT_EQ(host.variables[L"V"], L"0");
}

TEST(SPListBoxTest, ClicksReportTheSelectionAndDoubleClicksACommand)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* list = WithId(new CSPListBox(&dialog, host, L"V", L"S", EListSource::Variable, false), 1005);
    // Size and visibility come first, because the item rectangle used for the click depends on a
    // list that has been laid out.
    list->resize(200, 100);
    dialog.show();
    host.variables[L"S"] = L"one two three";
    ASSERT_EQ(list->Put(), 0);
    const QPoint second = list->visualItemRect(list->item(1)).center();
    // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(host.events, std::vector<SControlEvent>({ { UWM_SHELL_UPDATE, 1005, L"" } }));
    ASSERT_EQ(list->Get(), 0);
    EXPECT_EQ(host.variables[L"V"], L"1");
    host.events.clear();
    // The row is selected already, so the double click changes no selection and the command is the
    // one event expected.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(host.events, std::vector<SControlEvent>({ { UWM_SHELL_COMMAND, 1005, L"" } }));
    host.events.clear();
    // Below the last item there is nothing to open.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 2));
    // A click on the empty area may still report a selection update; just the command is ruled
    // out.
    for (const SControlEvent& event : host.events)
        EXPECT_NE(event.message, UWM_SHELL_COMMAND);
}

// An extended list takes its selection from the tags and writes it back to them. The variable
// plays no part in Put, and Get sets it just when a single row is selected.
TEST(SPListBoxTest, AnExtendedListOverATableShowsAndWritesTheTags)
{
    QWidget dialog;
    CFakeCtrlHost host;
    CShellTablePtr table = LinesTable({ L"zero", L"one", L"two", L"three" }, { 0, 2 });
    host.items[L"T"] = table.get();
    auto* list = WithId(new CSPListBox(&dialog, host, L"V", L"T", EListSource::Table, true), 1005);
    host.variables[L"V"] = L"3";
    ASSERT_EQ(list->Put(), 0);
    EXPECT_EQ(Items(*list), QStringList({ "zero", "one", "two", "three" }));
    EXPECT_EQ(SelectedRows(*list), std::vector<int>({ 0, 2 })) << "the tags, not the variable";

    list->item(1)->setSelected(true);
    ASSERT_EQ(list->Get(), 0);
    EXPECT_EQ(TaggedEntries(*table), std::vector<int>({ 0, 1, 2 }));
    // Three rows are selected, which one number cannot express, so V keeps the 3 it had.
    EXPECT_EQ(host.variables[L"V"], L"3");

    list->item(0)->setSelected(false);
    list->item(2)->setSelected(false);
    ASSERT_EQ(list->Get(), 0);
    EXPECT_EQ(TaggedEntries(*table), std::vector<int>({ 1 }));
    EXPECT_EQ(host.variables[L"V"], L"1");
    // A lock left over from Put or Get would keep other shells from the table, so the count has to
    // be back at 0.
    EXPECT_EQ(table->GetLockCount(), 0);
}

// In a ranged table the rows count the tagged entries: row 0 is entry 1 and row 1 is entry 3.
// Removing the tag of entry 1 can shrink the very set the rows are counted in, so Get must still
// match row 1 with entry 3.
TEST(SPListBoxTest, ARangedTableListsAndWritesItsTaggedEntriesOnly)
{
    QWidget dialog;
    CFakeCtrlHost host;
    CShellTablePtr table = LinesTable({ L"zero", L"one", L"two", L"three" }, { 1, 3 });
    table->SetRanged(1);
    host.items[L"T"] = table.get();
    auto* list = WithId(new CSPListBox(&dialog, host, L"V", L"T", EListSource::Table, true), 1005);
    ASSERT_EQ(list->Put(), 0);
    EXPECT_EQ(Items(*list), QStringList({ "one", "three" }));
    EXPECT_EQ(SelectedRows(*list), std::vector<int>({ 0, 1 }));
    // The first addressable entry (1) is deselected, the second (3) stays.
    list->item(0)->setSelected(false);
    ASSERT_EQ(list->Get(), 0);
    // Opens the whole table again, so that the check sees all four entries under their own
    // numbers.
    table->SetRanged(0);
    EXPECT_EQ(TaggedEntries(*table), std::vector<int> { 3 });
    // This is the row number within the list, not the entry number 3.
    EXPECT_EQ(host.variables[L"V"], L"1");
}

// With single selection the variable decides: V is 2, so row 2 is selected although entry 0 has
// the tag. Get then moves the tag, clearing entry 0 and setting entry 2.
TEST(SPListBoxTest, ASingleSelectionListOverATableSelectsFromTheVariable)
{
    QWidget dialog;
    CFakeCtrlHost host;
    CShellTablePtr table = LinesTable({ L"zero", L"one", L"two" }, { 0 });
    host.items[L"T"] = table.get();
    auto* list = WithId(new CSPListBox(&dialog, host, L"V", L"T", EListSource::Table, false), 1005);
    host.variables[L"V"] = L"2";
    ASSERT_EQ(list->Put(), 0);
    EXPECT_EQ(SelectedRows(*list), std::vector<int> { 2 });
    ASSERT_EQ(list->Get(), 0);
    EXPECT_EQ(host.variables[L"V"], L"2");
    EXPECT_EQ(TaggedEntries(*table), std::vector<int> { 2 }) << "the selected entry is the tagged one";
}

TEST(SPListBoxTest, ATableAnotherShellHoldsLeavesTheListAndTheTagsAlone)
{
    QWidget dialog;
    CFakeCtrlHost host;
    CShellTablePtr table = LinesTable({ L"zero", L"one" }, { 1 });
    host.items[L"T"] = table.get();
    auto* list = WithId(new CSPListBox(&dialog, host, L"V", L"T", EListSource::Table, true), 1005);
    ASSERT_EQ(list->Put(), 0);
    // Makes the table differ from the list, so a Put that refilled the list despite failing would
    // show "changed". The extra selected row does the same for Get, which would otherwise add a
    // tag to entry 0.
    table->SetCell(0, 0, L"changed");
    list->item(0)->setSelected(true);
    host.variables[L"V"] = L"unchanged";
    {
        // The block limits how long the table is held: held is destroyed at the closing brace,
        // before the tags are read below.
        CItemHeldElsewhere held(*table);
        EXPECT_EQ(list->Put(), kGuiTransferFailed);
        EXPECT_EQ(Items(*list), QStringList({ "zero", "one" }));
        EXPECT_EQ(SelectedRows(*list), std::vector<int>({ 0, 1 }));
        EXPECT_EQ(list->Get(), kGuiTransferFailed);
    }
    EXPECT_EQ(TaggedEntries(*table), std::vector<int> { 1 });
    EXPECT_EQ(host.variables[L"V"], L"unchanged");
}

TEST(SPListBoxTest, AMissingTableEmptiesTheListAndReadsZero)
{
    QWidget dialog;
    CFakeCtrlHost host;
    CShellTablePtr table = LinesTable({ L"zero", L"one" });
    host.items[L"T"] = table.get();
    auto* list = WithId(new CSPListBox(&dialog, host, L"V", L"T", EListSource::Table, false), 1005);
    ASSERT_EQ(list->Put(), 0);
    ASSERT_EQ(list->count(), 2);
    // Removes the table from the host's names while the local pointer keeps the object itself
    // alive. The list was filled before, so the next Put has rows to clear.
    host.items.clear();
    EXPECT_EQ(list->Put(), 0);
    EXPECT_EQ(list->count(), 0);
    // Starts from a value other than 0, so that the write by Get can be seen. A missing table
    // reads as 0, unlike the -1 of a variable's list without a selection.
    host.variables[L"V"] = L"7";
    EXPECT_EQ(list->Get(), 0);
    EXPECT_EQ(host.variables[L"V"], L"0");
}

TEST(SPListBoxTest, TheHorizontalScrollBarSpansTheWidestItemAndFivePixels)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* list = WithId(new CSPListBox(&dialog, host, L"V", L"S", EListSource::Variable, false), 1005);
    list->resize(60, 80);
    dialog.show();
    // Underscores keep this one item, since spaces separate the words of the variable.
    const QString wide = QStringLiteral("a_rather_long_item_that_needs_scrolling");
    host.variables[L"S"] = L"short " + wide.toStdWString() + L" mid";
    ASSERT_EQ(list->Put(), 0);
    const int extent = QFontMetrics(list->font()).horizontalAdvance(wide) + 5;
    EXPECT_EQ(list->GetHorizontalExtent(), extent);
    // The bar covers the part of the extent that does not fit: with an extent of 300 and a
    // viewport of 50, for example, it would end at 250.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), extent - list->viewport()->width());
    // The extent has to be measured anew on each Put; keeping the largest width so far would leave
    // a bar for an item that is gone.
    host.variables[L"S"] = L"a";
    ASSERT_EQ(list->Put(), 0);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "a narrow list does not scroll";
}

} // namespace
} // namespace qor
