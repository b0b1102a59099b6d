// Tree items of script dialogs over XML FILE items, made and driven by script lines on the
// world's shell, the user working the tree with QTest: labels, selections exchanged as
// document positions, the document-type model, multiple selection into a table, and the
// expanded states kept in the document.
#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <thread>

#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/dialog/tree/SPTreeCtrl.h"

namespace qor::test {
namespace {

// A library of two shelves: the labels without a model are the tag and every attribute as
// name="value", in document order (written out by hand below).
constexpr const char* kLibrary
    = "<lib name=\"main\">"
      "<shelf id=\"a\"><book title=\"Alpha\" year=\"1999\"/><book title=\"Beta\"/></shelf>"
      "<shelf id=\"b\"><book title=\"Gamma\"/></shelf>"
      "</lib>";

class SPTreeCtrlWorldTest : public testing::Test {
protected:
    void LoadDocument(const std::string& xml)
    {
        ASSERT_TRUE(folder.IsValid());
        folder.Write("doc.xml", xml);
        ASSERT_EQ(world.Run(L"NEW FILE doc /X '" + folder.File("doc.xml") + L"'"), L"0");
    }
    // The dialog with the tree definition, written to the screen.
    CSPTreeCtrl* MakeTree(const std::wstring& definition)
    {
        EXPECT_EQ(world.Run(L"NEW DISPLAY d Tree 0 /S=D /D=A\nNEW MENU m d\n"), L"0");
        EXPECT_EQ(world.Run(definition), L"0");
        EXPECT_EQ(world.Run(L"m ENABLED /W"), L"0");
        return world.Find<CSPTreeCtrl>(QStringLiteral("1012"));
    }
    static std::vector<QTreeWidgetItem*> Items(QTreeWidget* tree)
    {
        std::vector<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            items.push_back(*it);
        return items;
    }
    static std::vector<std::wstring> Labels(QTreeWidget* tree)
    {
        std::vector<std::wstring> labels;
        for (QTreeWidgetItem* item : Items(tree))
            labels.push_back(item->text(0).toStdWString());
        return labels;
    }
    void Click(QTreeWidget* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = {})
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualItemRect(item).center());
    }
    void Expect(const wchar_t* pattern)
    {
        EXPECT_TRUE(world.WaitForEvent(pattern))
            << "no event " << QString::fromWCharArray(pattern).toStdString();
    }
    // The attribute of the element a position names, read by the document's own commands;
    // "no position" when the document does not know the name.
    std::wstring AttributeAt(const std::wstring& position, const std::wstring& attribute)
    {
        if (world.Run(L"doc POSITION " + position + L" /G") != L"0")
            return L"no position";
        world.Run(L"ATTR := '$(SET doc[!XATTRIBUTES," + attribute + L"])'");
        return world.Variable(L"ATTR");
    }
    std::wstring RootAttribute(const std::wstring& attribute)
    {
        world.Run(L"doc GOTO\nATTR := '$(SET doc[!XATTRIBUTES," + attribute + L"])'");
        return world.Variable(L"ATTR");
    }
    // The attribute of the first (/F) or last (/L) child of the root; the document stays there.
    std::wstring ShelfAttribute(const std::wstring& which, const std::wstring& attribute)
    {
        world.Run(L"doc GOTO\ndoc GOTO /I\ndoc GOTO " + which);
        world.Run(L"ATTR := '$(SET doc[!XATTRIBUTES," + attribute + L"])'");
        return world.Variable(L"ATTR");
    }
    // The entries of a table item as the shell holds them.
    std::vector<std::wstring> Column(const std::wstring& table)
    {
        std::vector<std::wstring> entries;
        world.OnShell([&](CShell& shell) {
            CShellTable* t = FindItem<CShellTable>(shell, table);
            if (!t)
                return;
            std::wstring text;
            for (int entry = -1; t->NextEntry(entry);) {
                t->GetEntryText(entry, text);
                entries.push_back(text);
            }
        });
        return entries;
    }

    CScratchFolder folder { "tree" };
    CDisplayWorld world;
};

TEST_F(SPTreeCtrlWorldTest, TheDocumentAsATreeAndTheSelectionAsAPosition)
{
    LoadDocument(kLibrary);
    CSPTreeCtrl* tree = MakeTree(L"m 12 TREEVIEW 1 1 * SELVAR 20 10 doc");
    ASSERT_NE(tree, nullptr);
    const std::vector<std::wstring> expected = {
        LR"(lib name="main")",
        LR"(shelf id="a")",
        LR"(book title="Alpha" year="1999")",
        LR"(book title="Beta")",
        LR"(shelf id="b")",
        LR"(book title="Gamma")",
    };
    EXPECT_EQ(Labels(tree), expected);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());

    tree->expandAll();
    QTreeWidgetItem* alpha = Items(tree)[2];
    Click(tree, alpha);
    Expect(L"MENU m UPDATE 12");
    ASSERT_EQ(world.Run(L"m 12 /R"), L"0");
    const std::wstring first = world.Variable(L"SELVAR");
    ASSERT_TRUE(first.starts_with(L"P#")) << QString::fromStdWString(first).toStdString();
    EXPECT_EQ(AttributeAt(first, L"title"), L"Alpha");

    // A write renews the numbers and keeps the selection: the variable names the same element
    // under its new name, and the old name is gone.
    ASSERT_EQ(world.Run(L"m 12 /W"), L"0");
    const std::wstring second = world.Variable(L"SELVAR");
    EXPECT_NE(second, first);
    EXPECT_EQ(AttributeAt(second, L"title"), L"Alpha");
    EXPECT_EQ(AttributeAt(first, L"title"), L"no position");
    EXPECT_EQ(tree->GetCaret(), alpha);
    ASSERT_EQ(world.Run(L"m 12 /R"), L"0");
    EXPECT_EQ(world.Variable(L"SELVAR"), second);
    // The same document is renumbered, not rebuilt: the items and their states stay.
    EXPECT_EQ(tree->GetBuildCount(), 1);
    EXPECT_EQ(Items(tree)[2], alpha);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // A changed document is built anew; the selection follows its element.
    ASSERT_EQ(world.Run(L"doc GOTO\ndoc SETATTRIBUTE name other"), L"0");
    ASSERT_EQ(world.Run(L"m 12 /W"), L"0");
    EXPECT_EQ(tree->GetBuildCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("lib name=\"other\""));
    EXPECT_EQ(AttributeAt(world.Variable(L"SELVAR"), L"title"), L"Alpha");
    alpha = Items(tree)[2];
    EXPECT_EQ(tree->GetCaret(), alpha);
    tree->expandAll();

    // A name the tree does not know removes the caret and empties the variable.
    ASSERT_EQ(world.Run(L"SELVAR := nosuch\nm 12 /W"), L"0");
    EXPECT_EQ(tree->GetCaret(), nullptr);
    EXPECT_EQ(world.Variable(L"SELVAR"), L"");

    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(alpha).center());
    Expect(L"MENU m COMMAND 12");

    // A key moves the caret and is an update; a right press takes the item under the mouse
    // and writes it to the variable at once.
    tree->SelectCaret(alpha);
    world.Settle();
    world.Events();
    QTest::keyClick(tree, Qt::Key_Down);
    Expect(L"MENU m UPDATE 12");
    EXPECT_EQ(tree->GetCaret(), Items(tree)[3]);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(Items(tree)[5]).center());
    EXPECT_EQ(AttributeAt(world.Variable(L"SELVAR"), L"title"), L"Gamma");
}

TEST_F(SPTreeCtrlWorldTest, TheModelHidesElementsAndWhatTheyHold)
{
    // note is not shown; box is shown but has no label (no tag, its attribute hidden): neither
    // gets an item, and the books inside them none either.
    LoadDocument("<lib><shelf id=\"a\"><book title=\"Alpha\"/></shelf>"
                 "<note><book title=\"Hidden\"/></note>"
                 "<box code=\"7\"><book title=\"Boxed\"/></box></lib>");
    const wchar_t* model[] = {
        L"doc DOCTYPE name library",
        L"doc DOCTYPE element lib * * * * yes yes all",
        L"doc DOCTYPE element shelf * * * * yes yes yes",
        L"doc DOCTYPE element book * * * * no yes all",
        L"doc DOCTYPE element note * * * * yes no all",
        L"doc DOCTYPE element box * * * * no yes no",
        L"doc DOCTYPE root lib",
        L"doc DOCTYPE close",
    };
    for (const wchar_t* line : model)
        ASSERT_EQ(world.Run(line), L"0") << QString::fromWCharArray(line).toStdString();
    CSPTreeCtrl* tree = MakeTree(L"m 12 TREEVIEW 1 1 * SELVAR 20 10 doc");
    ASSERT_NE(tree, nullptr);
    // shelf shows its tag and the value of its attribute only, book its attribute without
    // the tag.
    const std::vector<std::wstring> expected = { L"lib", L"shelf a", LR"(title="Alpha")" };
    EXPECT_EQ(Labels(tree), expected);
}

TEST_F(SPTreeCtrlWorldTest, MultipleSelectionGoesToTheTable)
{
    LoadDocument(kLibrary);
    ASSERT_EQ(world.Run(L"NEW TABLE SEL 1\nSEL DEFINE 0 STRING Pos"), L"0");
    CSPTreeCtrl* tree = MakeTree(L"m 12 TREEVIEW 1 1 * SEL 20 10 doc /X");
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    const std::vector<QTreeWidgetItem*> items = Items(tree);
    ASSERT_EQ(items.size(), 6u);
    QTreeWidgetItem* alpha = items[2];
    QTreeWidgetItem* beta = items[3];
    QTreeWidgetItem* shelfB = items[4];
    QTreeWidgetItem* gamma = items[5];

    Click(tree, alpha);
    Click(tree, shelfB, Qt::ShiftModifier);
    EXPECT_TRUE(alpha->isSelected() && beta->isSelected() && shelfB->isSelected());
    EXPECT_FALSE(items[1]->isSelected() || gamma->isSelected());
    Click(tree, gamma, Qt::ControlModifier);
    // Ctrl on a selected item takes it out alone.
    Click(tree, beta, Qt::ControlModifier);
    EXPECT_FALSE(beta->isSelected());
    EXPECT_TRUE(alpha->isSelected() && shelfB->isSelected() && gamma->isSelected());

    ASSERT_EQ(world.Run(L"m 12 /R"), L"0");
    std::vector<std::wstring> entries = Column(L"SEL");
    ASSERT_EQ(entries.size(), 3u);
    for (const std::wstring& entry : entries)
        EXPECT_TRUE(entry.starts_with(L"T#")) << QString::fromStdWString(entry).toStdString();
    EXPECT_EQ(AttributeAt(entries[0], L"title"), L"Alpha");
    EXPECT_EQ(AttributeAt(entries[1], L"id"), L"b");
    EXPECT_EQ(AttributeAt(entries[2], L"title"), L"Gamma");

    // A write keeps the selection and renames the entries.
    ASSERT_EQ(world.Run(L"m 12 /W"), L"0");
    EXPECT_TRUE(alpha->isSelected() && shelfB->isSelected() && gamma->isSelected());
    EXPECT_FALSE(beta->isSelected());
    const std::vector<std::wstring> renamed = Column(L"SEL");
    ASSERT_EQ(renamed.size(), 3u);
    EXPECT_NE(renamed[0], entries[0]);
    EXPECT_EQ(AttributeAt(renamed[2], L"title"), L"Gamma");

    // Collapsing deselects what it hides, so it is never reported.
    shelfB->setExpanded(false);
    EXPECT_FALSE(gamma->isSelected());
    ASSERT_EQ(world.Run(L"m 12 /R"), L"0");
    entries = Column(L"SEL");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(AttributeAt(entries[0], L"title"), L"Alpha");
    EXPECT_EQ(AttributeAt(entries[1], L"id"), L"b");

    // Without its table the tree cannot exchange.
    ASSERT_EQ(world.Run(L"DELETE SEL\nm 12 /R"), L"350");
}

TEST_F(SPTreeCtrlWorldTest, ExpandedStatesAreKeptInTheDocument)
{
    LoadDocument("<lib name=\"main\">"
                 "<shelf id=\"a\" Expand=\"1\"><book title=\"Alpha\"/></shelf>"
                 "<shelf id=\"b\"><book title=\"Gamma\"/></shelf>"
                 "</lib>");
    CSPTreeCtrl* tree = MakeTree(L"m 12 TREEVIEW 1 1 * SELVAR 20 10 doc /V");
    ASSERT_NE(tree, nullptr);
    const std::vector<QTreeWidgetItem*> items = Items(tree);
    ASSERT_EQ(items.size(), 5u);
    QTreeWidgetItem* lib = items[0];
    QTreeWidgetItem* shelfA = items[1];
    QTreeWidgetItem* shelfB = items[3];
    EXPECT_FALSE(lib->isExpanded());
    EXPECT_TRUE(shelfA->isExpanded());
    EXPECT_FALSE(shelfB->isExpanded());

    lib->setExpanded(true);
    EXPECT_EQ(RootAttribute(L"Expand"), L"1");
    shelfA->setExpanded(false);
    EXPECT_EQ(ShelfAttribute(L"/F", L"Expand"), L"");
    EXPECT_EQ(ShelfAttribute(L"/F", L"id"), L"a");

    // The tree's own writes do not make the next write rebuild it.
    ASSERT_EQ(world.Run(L"m 12 /W"), L"0");
    EXPECT_EQ(tree->GetBuildCount(), 1);
    EXPECT_EQ(Items(tree)[0], lib);
    EXPECT_TRUE(lib->isExpanded());

    // Another thread (as another shell would) holds the document: the transfer fails with
    // 350, and an expansion waits until the document is free.
    CShellFile* file = nullptr;
    world.OnShell([&file](CShell& shell) { file = FindItem<CShellFile>(shell, L"doc"); });
    ASSERT_NE(file, nullptr);
    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    std::thread holder([&] {
        file->Lock();
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        file->Unlock();
    });
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] { return held.load(); }));
    EXPECT_EQ(world.Run(L"m 12 /W"), L"350");
    shelfB->setExpanded(true);
    EXPECT_EQ(tree->GetPendingExpandWrites(), 1u);
    release = true;
    holder.join();
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return tree->GetPendingExpandWrites() == 0; }));
    EXPECT_EQ(ShelfAttribute(L"/L", L"Expand"), L"1");
    ASSERT_EQ(world.Run(L"m 12 /W"), L"0");
    EXPECT_EQ(tree->GetBuildCount(), 1);
}

TEST_F(SPTreeCtrlWorldTest, ExpandAllMarksEveryParent)
{
    LoadDocument(kLibrary);
    CSPTreeCtrl* tree = MakeTree(L"m 12 TREEVIEW 1 1 * SELVAR 20 10 doc /E /V");
    ASSERT_NE(tree, nullptr);
    for (QTreeWidgetItem* item : Items(tree))
        EXPECT_EQ(item->isExpanded(), item->childCount() > 0) << item->text(0).toStdString();
    EXPECT_EQ(RootAttribute(L"Expand"), L"1");
    EXPECT_EQ(ShelfAttribute(L"/L", L"Expand"), L"1");
    // The last shelf's book has no children.
    ASSERT_EQ(world.Run(L"doc GOTO /I"), L"0");
    world.Run(L"ATTR := '$(SET doc[!XATTRIBUTES,title])'");
    EXPECT_EQ(world.Variable(L"ATTR"), L"Gamma");
    world.Run(L"ATTR := '$(SET doc[!XATTRIBUTES,Expand])'");
    EXPECT_EQ(world.Variable(L"ATTR"), L"");
}

TEST_F(SPTreeCtrlWorldTest, WithoutItsFileItemTheTreeIsEmptyAndTheVariableStays)
{
    ASSERT_EQ(world.Run(L"SELVAR := P#3\nPLAINVAR := P#4"), L"0");
    // A text FILE item has no document: it is no file item for a tree either.
    ASSERT_EQ(world.Run(L"NEW FILE plain /T /W '" + folder.File("plain.txt") + L"'"), L"0");
    CSPTreeCtrl* tree = MakeTree(L"m 12 TREEVIEW 1 1 * SELVAR 20 10 nodoc\n"
                                 L"m 13 TREEVIEW 1 12 * PLAINVAR 20 10 plain");
    ASSERT_NE(tree, nullptr);
    auto* plain = world.Find<CSPTreeCtrl>(QStringLiteral("1013"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(plain->topLevelItemCount(), 0);
    ASSERT_EQ(world.Run(L"m 12 /R"), L"0");
    ASSERT_EQ(world.Run(L"m 13 /R"), L"0");
    EXPECT_EQ(world.Variable(L"SELVAR"), L"P#3");
    EXPECT_EQ(world.Variable(L"PLAINVAR"), L"P#4");

    // The document made later is shown by the next write.
    LoadDocument(kLibrary);
    ASSERT_EQ(world.Run(L"NEW FILE nodoc /X '" + folder.File("doc.xml") + L"'\nm 12 /W"), L"0");
    EXPECT_EQ(Labels(tree).size(), 6u);
}

} // namespace
} // namespace qor::test
