// List boxes and combo boxes of script dialogs made and driven by script lines on the world's
// shell, the user working them with QTest: items from variables and tables, the selection and
// the tags back to the script, and a table another shell holds.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "runtime/items/ShellTable.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "tests/zelgraph/ItemHeldElsewhere.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor::test {
namespace {

// Gives the tests a display world with a shell, and helpers that reach its widgets by control
// number and its tables under their lock.
class ListBoxWorldTest : public testing::Test {
protected:
    // The number is 1000 more than that of the script's menu item: "m 1" is found as 1001. It
    // serves as the widget's object name.
    template <class T> T* Control(int controlId) { return world.Find<T>(QString::number(controlId)); }
    void Expect(const wchar_t* pattern)
    {
        // A missing event is recorded as a failure but does not end the test, so the lines after
        // it still run.
        const std::optional<std::wstring> event = world.WaitForEvent(pattern);
        EXPECT_TRUE(event) << "no event " << QString::fromWCharArray(pattern).toStdString();
    }
    // A plain table of the shell with these entries, the ones in tagged tagged.
    void MakeTable(const std::wstring& name, std::initializer_list<const wchar_t*> lines,
        std::initializer_list<int> tagged)
    {
        ASSERT_EQ(world.Run(L"NEW TABLE " + name), L"0");
        // An ASSERT in the lambda leaves just the lambda, and one in MakeTable leaves just
        // MakeTable. The test itself goes on after such a failure.
        world.OnShell([&](CShell& shell) {
            auto* table = FindItem<CShellTable>(shell, name);
            ASSERT_NE(table, nullptr);
            CShellItemLock lock(*table);
            for (const wchar_t* line : lines) {
                int entry = 0;
                // The call writes the index of the new entry into the variable, and the text then
                // goes to that index.
                ASSERT_TRUE(table->AppendEntries(&entry, 1));
                table->SetCell(entry, 0, line);
            }
            // The tags are reset before the given ones are set; the other way round they would be
            // wiped out again.
            table->TagEntries(0);
            for (int entry : tagged)
                table->SetTag(entry, 1);
        });
    }
    std::vector<int> TaggedEntries(const std::wstring& name)
    {
        std::vector<int> tagged;
        // The result is filled through a reference, so this relies on the shell having run the
        // lambda before the function returns. The entries come in ascending order, which the
        // comparisons with fixed lists need.
        world.OnShell([&](CShell& shell) {
            auto* table = FindItem<CShellTable>(shell, name);
            ASSERT_NE(table, nullptr);
            CShellItemLock lock(*table);
            for (int entry = 0; entry < table->CountEntries(false); ++entry)
                if (table->IsTagged(entry))
                    tagged.push_back(entry);
        });
        return tagged;
    }
    // The pointer is null if the shell has no such table. It is handed out without a lock, so
    // whoever reads or changes the table through it must lock it first.
    CShellTable* Table(const std::wstring& name)
    {
        CShellTable* table = nullptr;
        world.OnShell([&](CShell& shell) { table = FindItem<CShellTable>(shell, name); });
        return table;
    }

    CDisplayWorld world;
};

QStringList Items(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text());
    return texts;
}

QStringList Items(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts.push_back(box.itemText(i));
    return texts;
}

TEST_F(ListBoxWorldTest, ListBoxesOverAVariableAndATable)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Lists 0 /S=D /D=A\nNEW MENU m d"), L"0");
    // Three words, the second quoted with a blank inside.
    ASSERT_EQ(world.Run(L"WORDS := QUOTE /E a 'b c' d\nPICK := 1"), L"0");
    MakeTable(L"tab", { L"zero", L"one", L"two" }, { 0, 2 });
    // The variables and the table have to exist by now, since the boxes are filled from them. PICK
    // holds an index counted from 0, so 1 selects "b c"; in the second box the tagged entries 0
    // and 2 are the selection.
    ASSERT_EQ(world.Run(L"m 1 LISTBOX 1 1 Words PICK 12 5 WORDS\n"
                        L"m 2 LISTBOX 1 7 Rows N 12 5 tab /X\n"
                        L"m ENABLED /W"),
        L"0");
    auto* words = Control<QListWidget>(1001);
    auto* rows = Control<QListWidget>(1002);
    ASSERT_TRUE(words && rows);
    EXPECT_EQ(Items(*words), QStringList({ "a", "b c", "d" }));
    ASSERT_EQ(words->selectedItems().size(), 1);
    EXPECT_EQ(words->selectedItems().front()->text(), "b c");
    EXPECT_EQ(Items(*rows), QStringList({ "zero", "one", "two" }));
    EXPECT_TRUE(rows->item(0)->isSelected() && !rows->item(1)->isSelected() && rows->item(2)->isSelected());

    // The user adds entry 1 with Ctrl and a click.
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, Qt::ControlModifier, rows->visualItemRect(rows->item(1)).center());
    // Waiting for the event makes sure that the click has been handled before the script reads the
    // box.
    Expect(L"MENU m UPDATE 2");
    // Reading the item back writes the selection to the table's tags and the number of selected
    // entries to N, hence 3.
    ASSERT_EQ(world.Run(L"m 2 /R"), L"0");
    EXPECT_EQ(TaggedEntries(L"tab"), std::vector<int>({ 0, 1, 2 }));
    EXPECT_EQ(world.Variable(L"N"), L"3");

    QTest::mouseDClick(words->viewport(), Qt::LeftButton, {}, words->visualItemRect(words->item(2)).center());
    Expect(L"MENU m COMMAND 1");
    // The double click also selected its item, so reading back turns PICK from 1 into 2.
    ASSERT_EQ(world.Run(L"m 1 /R"), L"0");
    EXPECT_EQ(world.Variable(L"PICK"), L"2");
}

TEST_F(ListBoxWorldTest, ComboBoxesOverVariablesAndTheirEvents)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Combos 0 /S=D /D=A\nNEW MENU m d"), L"0");
    ASSERT_EQ(world.Run(L"SRC := 'x;;y'\nFIVE := 'a b c d e'\nTYPED := start\nC1 := 0\nC2 := 4"), L"0");
    // With ";" as the delimiter, "x;;y" gives two items: the empty piece between the delimiters
    // makes none. The third box is editable and takes its text, not an index, from TYPED.
    ASSERT_EQ(world.Run(L"m 1 COMBOBOX 1 1 Pick C1 10 * SRC /D=;\n"
                        L"m 2 COMBOBOX 1 3 Five C2 10 * FIVE\n"
                        L"m 3 COMBOBOX 1 5 Free TYPED 10 * FIVE /E\n"
                        L"m ENABLED /W"),
        L"0");
    auto* pick = Control<QComboBox>(1001);
    auto* five = Control<QComboBox>(1002);
    auto* free = Control<QComboBox>(1003);
    ASSERT_TRUE(pick && five && free);
    EXPECT_EQ(Items(*pick), QStringList({ "x", "y" }));
    EXPECT_EQ(five->count(), 5);
    EXPECT_EQ(five->currentIndex(), 4);
    EXPECT_EQ(free->currentText(), "start");
    // The widget is the selection field, however tall the item's rectangle with its list.
    EXPECT_LT(five->height(), 3 * five->fontMetrics().height());

    // Writing the item again loads the changed variable into the open box, whose five items become
    // two.
    ASSERT_EQ(world.Run(L"FIVE := 'p q'\nm 2 /W"), L"0");
    EXPECT_EQ(Items(*five), QStringList({ "p", "q" }));

    // The user's choice, then Enter in the closed box: UPDATE, COMMAND and the dialog's OKAY.
    pick->setFocus();
    // C1 was 0, so Down moves the choice from "x" to "y", and reading back must give 1.
    QTest::keyClick(pick, Qt::Key_Down);
    Expect(L"MENU m UPDATE 1");
    QTest::keyClick(pick, Qt::Key_Return);
    Expect(L"MENU m COMMAND 1");
    Expect(L"MENU m OKAY -1");
    ASSERT_EQ(world.Run(L"m 1 /R"), L"0");
    EXPECT_EQ(world.Variable(L"C1"), L"1");

    // Typed text goes back as it is; leaving the editable box reports it.
    free->setFocus();
    // Selecting the old text first makes the typing replace "start"; otherwise the new letters
    // would be added to it.
    free->lineEdit()->selectAll();
    QTest::keyClicks(free->lineEdit(), "zzz");
    pick->setFocus();
    Expect(L"MENU m UPDATE 3");
    ASSERT_EQ(world.Run(L"m 3 /R"), L"0");
    EXPECT_EQ(world.Variable(L"TYPED"), L"zzz");

    // Keys in the dropped list are the list's: Down and Enter choose an item, and the dialog
    // neither reports them nor takes Enter for itself.
    ASSERT_EQ(world.Run(L"C2 := 0\nm 2 /W"), L"0");
    ASSERT_EQ(five->currentIndex(), 0);
    five->setFocus();
    five->showPopup();
    // The keys must go to the list's view, not to the box, or they would be the closed box's keys
    // again.
    QWidget* dropped = five->view();
    ASSERT_TRUE(world.PumpUntil([&] { return dropped->isVisible(); }));
    world.Settle();
    world.Events();
    QTest::keyClick(dropped, Qt::Key_Down);
    QTest::keyClick(dropped, Qt::Key_Return);
    Expect(L"MENU m UPDATE 2");
    EXPECT_EQ(five->currentIndex(), 1);
    EXPECT_TRUE(world.PumpUntil([&] { return !dropped->isVisible(); }));
    // That something did not happen can be checked only once late events have had their chance to
    // arrive.
    world.Settle();
    for (const std::wstring& event : world.Events())
        EXPECT_TRUE(event.find(L"OKAY") == std::wstring::npos && event.find(L"KEY") == std::wstring::npos)
            << QString::fromStdWString(event).toStdString();
}

// While the table is locked, a command on a box must report that it failed and leave the widget as
// it was; a refresh that emptied the box before trying the lock would show up here.
TEST_F(ListBoxWorldTest, ABoxWhoseTableAnotherShellHoldsKeepsItsItems)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Busy 0 /S=D /D=A\nNEW MENU m d"), L"0");
    MakeTable(L"tab", { L"zero", L"one" }, {});
    ASSERT_EQ(world.Run(L"S := 0\nC := 1\n"
                        L"m 5 LISTBOX 1 1 Rows S 12 5 tab /T\n"
                        L"m 6 COMBOBOX 1 7 Rows C 12 * tab /T\n"
                        L"m ENABLED /W"),
        L"0");
    auto* list = Control<QListWidget>(1005);
    auto* box = Control<QComboBox>(1006);
    ASSERT_TRUE(list && box);
    ASSERT_EQ(Items(*list), QStringList({ "zero", "one" }));
    ASSERT_EQ(Items(*box), QStringList({ "zero", "one" }));
    CShellTable* table = Table(L"tab");
    ASSERT_NE(table, nullptr);
    {
        // The constructor returns once the other thread has the lock, so the commands below are
        // sure to meet a held table. The end of the block releases it and joins the thread.
        CItemHeldElsewhere held(*table);
        // Writing and reading back both end with 350 instead of the 0 of a successful command.
        EXPECT_EQ(world.Run(L"m 5 /W"), L"350");
        EXPECT_EQ(world.Run(L"m 6 /W"), L"350");
        EXPECT_EQ(world.Run(L"m 5 /R"), L"350");
    }
    EXPECT_EQ(Items(*list), QStringList({ "zero", "one" }));
    EXPECT_EQ(Items(*box), QStringList({ "zero", "one" }));
    // The selections also survive: row 0 from S and index 1 from C.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(box->currentIndex(), 1);
}

} // namespace
} // namespace qor::test
