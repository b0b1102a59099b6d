// The tree's multiple selection worked by mouse and keys: ranges over visible items only,
// the deferred selection of a press on a selected item, the drag start, Shift keys and the
// collapse that deselects what it hides.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

#include <memory>
#include <vector>

#include "zelgraph/dialog/tree/TreeCtrlEx.h"

namespace qor::test {
namespace {

// a ( a1 a2 ) b ( b1 ) c, everything expanded, multiple selection on.
class TreeCtrlExTest : public testing::Test {
protected:
    void SetUp() override
    {
        tree = std::make_unique<CTreeCtrlEx>();
        tree->SetMultipleSelection(true);
        for (const char* name : { "a", "b", "c" })
            tree->addTopLevelItem(new QTreeWidgetItem(QStringList(name)));
        for (const char* name : { "a1", "a2" })
            tree->topLevelItem(0)->addChild(new QTreeWidgetItem(QStringList(name)));
        tree->topLevelItem(1)->addChild(new QTreeWidgetItem(QStringList("b1")));
        tree->expandAll();
        tree->resize(200, 300);
        tree->show();
    }
    QTreeWidgetItem* Item(const char* name) const
    {
        return tree->findItems(QString::fromLatin1(name), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }
    QPoint Center(const char* name) const { return tree->visualItemRect(Item(name)).center(); }
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> names;
        for (QTreeWidgetItemIterator it(tree.get()); *it; ++it)
            if ((*it)->isSelected())
                names.push_back((*it)->text(0).toStdString());
        return names;
    }
    // A label editor is open in the tree.
    bool Editing() const
    {
        const QLineEdit* editor = tree->viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    }
    void Click(const char* name, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, Center(name));
    }

    std::unique_ptr<CTreeCtrlEx> tree;
};

using Names = std::vector<std::string>;

TEST_F(TreeCtrlExTest, ShiftRangesRunOverVisibleItemsFromTheAnchor)
{
    Click("a2");
    Click("b1", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Names { "a2", "b", "b1" }));
    EXPECT_EQ(tree->GetCaret(), Item("b1"));
    // The anchor stays: a range upwards replaces the one before.
    Click("a", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Names { "a", "a1", "a2" }));
    // Items under a collapsed parent are neither visited nor selected.
    Click("c");
    Item("b")->setExpanded(false);
    Click("a", Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Names { "a", "a1", "a2", "b", "c" }));
    EXPECT_EQ(tree->CountSelected(), 5);
}

TEST_F(TreeCtrlExTest, APressOnASelectedItemSelectsOnReleaseOrStartsADrag)
{
    Click("a1");
    Click("b", Qt::ControlModifier);
    ASSERT_EQ(Selected(), (Names { "a1", "b" }));
    QTreeWidgetItem* dragged = nullptr;
    tree->m_onBeginDrag = [&dragged](QTreeWidgetItem* item, QPoint) { dragged = item; };

    // Pressed and moved beyond the drag distance: a drag of that item, the selection as it was.
    const QPoint start = Center("a1");
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(tree->viewport(), start + QPoint(0, QApplication::startDragDistance() + 3));
    QTest::mouseRelease(
        tree->viewport(), Qt::LeftButton, {}, start + QPoint(0, QApplication::startDragDistance() + 3));
    EXPECT_EQ(dragged, Item("a1"));
    EXPECT_EQ(Selected(), (Names { "a1", "b" }));

    // Pressed and released in place: the item alone.
    Click("a1");
    EXPECT_EQ(Selected(), (Names { "a1" }));
}

TEST_F(TreeCtrlExTest, ShiftKeysExtendFromTheAnchor)
{
    Click("a1");
    QTest::keyClick(tree.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(tree.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Names { "a1", "a2", "b" }));
    EXPECT_EQ(tree->GetCaret(), Item("b"));
    // A plain key moves the caret and selects it alone.
    QTest::keyClick(tree.get(), Qt::Key_Up);
    EXPECT_EQ(Selected(), (Names { "a2" }));
    EXPECT_EQ(tree->GetAnchor(), Item("a2"));
}

TEST_F(TreeCtrlExTest, CollapsingDeselectsTheHiddenItems)
{
    Click("a1");
    Click("a2", Qt::ControlModifier);
    Click("c", Qt::ControlModifier);
    ASSERT_EQ(Selected(), (Names { "a1", "a2", "c" }));
    Item("a")->setExpanded(false);
    EXPECT_EQ(Selected(), (Names { "c" }));
}

TEST_F(TreeCtrlExTest, SelectAdditionalKeepsThePreviousCaretSelected)
{
    tree->SelectCaret(nullptr);
    tree->ClearSelectedItems();
    EXPECT_TRUE(tree->SelectAdditional(Item("a1"), true));
    EXPECT_TRUE(tree->SelectAdditional(Item("c"), true));
    EXPECT_FALSE(tree->SelectAdditional(Item("c"), true));
    EXPECT_EQ(Selected(), (Names { "a1", "c" }));
    EXPECT_EQ(tree->GetCaret(), Item("c"));
    EXPECT_EQ(tree->GetAnchor(), Item("c"));
    // Without keep, the caret itself goes.
    EXPECT_TRUE(tree->SelectAdditional(Item("c"), false));
    EXPECT_EQ(tree->GetCaret(), nullptr);
    EXPECT_EQ(Selected(), (Names { "a1" }));
}

TEST_F(TreeCtrlExTest, ASecondClickOnTheCaretEditsItsLabelAfterTheDoubleClickTime)
{
    const int wait = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    tree->SetEditLabels(true);
    Click("a2");
    ASSERT_EQ(tree->GetCaret(), Item("a2"));
    Click("a2");
    EXPECT_FALSE(Editing()) << "not before the double-click time";
    QTest::qWait(wait);
    EXPECT_TRUE(Editing());
    EXPECT_EQ(tree->GetCaret(), Item("a2"));
    EXPECT_EQ(Selected(), (Names { "a2" }));
}

TEST_F(TreeCtrlExTest, ADoubleClickCancelsThePendingLabelEdit)
{
    const int wait = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    tree->SetEditLabels(true);
    Click("a2");
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Center("a2"));
    QTest::qWait(wait);
    EXPECT_FALSE(Editing());
}

} // namespace
} // namespace qor::test
