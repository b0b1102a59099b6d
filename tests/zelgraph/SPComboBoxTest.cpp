// The combo box: items brought in line with a variable's words or tokens or a table's entries,
// the selection or the typed text to and from the script, the user's events and a table
// another shell holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "base/codes/ErrorCode.h"
#include "base/shell/ShellMessages.h"
#include "runtime/items/ShellTable.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "tests/zelgraph/ItemHeldElsewhere.h"
#include "zelgraph/dialog/controls/SPComboBox.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::CItemHeldElsewhere;
using test::SControlEvent;
using test::WithId;

// Checks a combo box from its sources to the screen and back. The host supplies a list, as a
// delimited variable or a table, and a second variable that holds the selected index, or the text
// if the box is editable. Put brings the items in line with the list and then applies the second
// variable; Get writes the selection or the text back. User actions must reach the host as events,
// while filling the box must stay silent.
QStringList Items(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts.push_back(box.itemText(i));
    return texts;
}

// Appends one entry per line and puts the text in its first column. AppendEntries stores the new
// entry's index in `entry`, which SetCell then uses. The check is an EXPECT because googletest's
// ASSERT macros work only in functions returning void.
CShellTablePtr LinesTable(std::initializer_list<const wchar_t*> lines)
{
    CShellTablePtr table(new CShellTable(nullptr, 1, 0, 0, 0));
    for (const wchar_t* line : lines) {
        int entry = 0;
        EXPECT_TRUE(table->AppendEntries(&entry, 1));
        table->SetCell(entry, 0, line);
    }
    return table;
}

TEST(SPComboBoxTest, TheItemsOfEachSource)
{
    const struct {
        // Delimiters in a row, or at either end, yield no empty items: "x;;y" gives two. A space
        // is kept inside an item when the delimiter is another character, as in "a b".
        wchar_t delimiter;
        const wchar_t* text;
        QStringList items;
    } cases[] = {
        { L' ', L"x y  z", { "x", "y", "z" } },
        { L';', L"x;;y", { "x", "y" } },
        { L';', L";a b;c;", { "a b", "c" } },
        { L';', L"", {} },
        { L'|', L"one", { "one" } },
    };
    for (const auto& c : cases) {
        QWidget dialog;
        CFakeCtrlHost host;
        auto* box = WithId(
            new CSPComboBox(&dialog, host, L"V", L"S", EListSource::Variable, c.delimiter, false), 1004);
        host.variables[L"S"] = c.text;
        ASSERT_EQ(box->Put(), 0);
        EXPECT_EQ(Items(*box), c.items) << QString::fromWCharArray(c.text).toStdString();
    }
}

TEST(SPComboBoxTest, ItemsComeInLineWithoutClearing)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* box = WithId(new CSPComboBox(&dialog, host, L"V", L"S", EListSource::Variable, L' ', false), 1004);
    host.variables[L"S"] = L"a b c d e";
    // Without an editable field the variable holds an index from 0, so 1 selects "b".
    host.variables[L"V"] = L"1";
    ASSERT_EQ(box->Put(), 0);
    ASSERT_EQ(box->count(), 5);
    EXPECT_EQ(box->currentIndex(), 1);

    // Connected after the first fill, so only later changes count. The lambdas count signals, not
    // rows: four removals below mean that b, c, d and e went one at a time.
    int inserted = 0;
    int removed = 0;
    QObject::connect(box->model(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(box->model(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    // Only the selection changes here, so a second Put with the same list must not touch the
    // model.
    host.variables[L"V"] = L"3";
    ASSERT_EQ(box->Put(), 0);
    EXPECT_EQ(inserted + removed, 0) << "matching items stay untouched";
    EXPECT_EQ(box->currentIndex(), 3);

    host.variables[L"S"] = L"a x";
    ASSERT_EQ(box->Put(), 0);
    EXPECT_EQ(Items(*box), QStringList({ "a", "x" }));
    EXPECT_EQ(removed, 4) << "b is replaced, c to e go";
    EXPECT_EQ(inserted, 1);
    EXPECT_TRUE(host.events.empty()) << "filling the box is no user action";

    // A number that selects nothing leaves the selection.
    const int before = box->currentIndex();
    // The box now has two items: 2 is one past the last index, -1 lies below the first, and x is
    // no number. Put still returns 0 for each.
    for (const wchar_t* value : { L"2", L"-1", L"x" }) {
        host.variables[L"V"] = value;
        ASSERT_EQ(box->Put(), 0);
        EXPECT_EQ(box->currentIndex(), before) << QString::fromWCharArray(value).toStdString();
    }
    // The variable still holds "x" from the loop, so the "1" read below comes from Get.
    box->setCurrentIndex(1);
    host.events.clear();
    ASSERT_EQ(box->Get(), 0);
    EXPECT_EQ(host.variables[L"V"], L"1");
}

TEST(SPComboBoxTest, AnEditableBoxShowsAndWritesItsText)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* box = WithId(new CSPComboBox(&dialog, host, L"V", L"S", EListSource::Variable, L' ', true), 1004);
    dialog.show();
    host.variables[L"S"] = L"red green";
    // An editable box takes the variable as text, not as an index.
    host.variables[L"V"] = L"green";
    ASSERT_EQ(box->Put(), 0);
    EXPECT_EQ(box->currentText(), "green");
    EXPECT_EQ(box->lineEdit()->text(), "green");

    // Emptied first, or the typed letters would join the "green" left by Put.
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), "blue");
    ASSERT_EQ(box->Get(), 0);
    EXPECT_EQ(host.variables[L"V"], L"blue") << "a text that matches no item";
    // A typed text is not added to the items.
    EXPECT_EQ(Items(*box), QStringList({ "red", "green" }));

    // New items keep what the field shows until the variable's text replaces it.
    host.variables[L"S"] = L"cyan magenta";
    host.variables[L"V"] = L"teal";
    ASSERT_EQ(box->Put(), 0);
    // "teal" is in neither list, so the field need not match an item after Put either.
    EXPECT_EQ(box->currentText(), "teal");
}

TEST(SPComboBoxTest, TheUsersChoicesAndAFocusLossReport)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* fixed
        = WithId(new CSPComboBox(&dialog, host, L"V", L"S", EListSource::Variable, L' ', false), 1004);
    auto* editable
        = WithId(new CSPComboBox(&dialog, host, L"W", L"S", EListSource::Variable, L' ', true), 1005);
    fixed->move(0, 0);
    editable->move(0, 40);
    dialog.resize(200, 100);
    dialog.show();
    // Widgets get the keyboard focus only in the active window, and the focus checks below depend
    // on it.
    QApplication::setActiveWindow(&dialog);
    host.variables[L"S"] = L"a b c";
    host.variables[L"V"] = L"0";
    // Both boxes read the same list but have variables of their own, V and W.
    ASSERT_EQ(fixed->Put(), 0);
    ASSERT_EQ(editable->Put(), 0);
    ASSERT_TRUE(host.events.empty());

    fixed->setFocus();
    // The key moves the selection from 0 to 1, which is a user's change and is reported as an
    // update.
    QTest::keyClick(fixed, Qt::Key_Down);
    EXPECT_EQ(fixed->currentIndex(), 1);
    EXPECT_EQ(host.events, std::vector<SControlEvent>({ { UWM_SHELL_UPDATE, 1004, L"" } }));
    host.events.clear();
    // 0x0D is the Enter key, handed straight to the key hook. It is reported as a command, not as
    // an update.
    fixed->PreTranslateKey(0x0D, 0);
    EXPECT_EQ(host.events, std::vector<SControlEvent>({ { UWM_SHELL_COMMAND, 1004, L"" } }));
    host.events.clear();

    editable->setFocus();
    // The focus may arrive only after further event processing, so the test waits for it before
    // moving it on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editable->hasFocus(); }));
    fixed->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixed->hasFocus(); }));
    // The focus left the fixed box first and the editable one second. One event with the id 1005
    // covers both moves.
    EXPECT_EQ(host.events, std::vector<SControlEvent>({ { UWM_SHELL_UPDATE, 1005, L"" } }))
        << "only the editable box reports its focus loss";
}

TEST(SPComboBoxTest, ATableSourceAndATableAnotherShellHolds)
{
    QWidget dialog;
    CFakeCtrlHost host;
    CShellTablePtr table = LinesTable({ L"zero", L"one", L"two" });
    // The host gets a plain pointer, while `table` keeps holding the object during the test.
    host.items[L"T"] = table.get();
    auto* box = WithId(new CSPComboBox(&dialog, host, L"V", L"T", EListSource::Table, L' ', false), 1004);
    host.variables[L"V"] = L"2";
    ASSERT_EQ(box->Put(), 0);
    EXPECT_EQ(Items(*box), QStringList({ "zero", "one", "two" }));
    EXPECT_EQ(box->currentIndex(), 2);

    // Table and variable both change before the lock fails, so an update of either the items or
    // the selection alone would be seen.
    table->SetCell(0, 0, L"changed");
    host.variables[L"V"] = L"0";
    {
        // The table is held elsewhere only within this block, so Put fails inside it.
        CItemHeldElsewhere held(*table);
        EXPECT_EQ(box->Put(), kGuiTransferFailed);
    }
    EXPECT_EQ(Items(*box), QStringList({ "zero", "one", "two" }));
    EXPECT_EQ(box->currentIndex(), 2) << "nothing changes after the failed lock";

    // A missing table leaves the items; the selection still follows the variable.
    host.items.clear();
    // V still holds "0" from above, so the selection now moves from 2 to 0. A missing table is no
    // failure, unlike one that cannot be locked.
    EXPECT_EQ(box->Put(), 0);
    EXPECT_EQ(Items(*box), QStringList({ "zero", "one", "two" }));
    EXPECT_EQ(box->currentIndex(), 0);
}

} // namespace
} // namespace qor
