// Where a display frame puts its graphs and its dialog: the dialog docked on its side beside
// the graph container, floating on request, or filling a display without graphs.
#include "zelgraph/display/ArrangeDialog.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

#include "zelgraph/display/SPGraphContainerWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {
namespace {

// Holds a shown main window with container and dialog as its children, and the arrangement that
// describes them. Tests change fields of layout or arrangement and call Arrange again, so each
// call starts from the state the previous one left.
class ArrangeDialogTest : public ::testing::Test {
protected:
    ArrangeDialogTest()
    {
        frame = std::make_unique<QMainWindow>();
        // The frame owns the container and the dialog as their Qt parent. The members are
        // QPointers, which turn null if the frame or the arranging code deletes either widget.
        container = new CSPGraphContainerWnd(frame.get());
        frame->setCentralWidget(container);
        dialog = new QWidget(frame.get());
        dialog->setObjectName(QStringLiteral("dialog"));
        dialog->hide();
        frame->resize(600, 400);
        // The frame must be shown, since a child of a hidden window never counts as visible and
        // the tests check isVisible.
        frame->show();
        // Cell ends are cumulative fractions of the height: 0.25 and 1.0 give the first cell a
        // quarter and the second the remaining three quarters.
        layout.m_nCells = 2;
        layout.m_cells[0].m_dEnd = 0.25;
        layout.m_cells[1].m_dEnd = 1.0;
        arrangement.frame = frame.get();
        arrangement.container = container;
        arrangement.dialog = dialog;
        arrangement.hasGraphs = true;
        arrangement.dialogShown = true;
        arrangement.dialogSize = QSize(150, 120);
        // The arrangement keeps a pointer, so later changes to layout reach the next Arrange
        // without being assigned again.
        arrangement.layout = &layout;
    }
    void Arrange(bool resizeOnly = false)
    {
        // The returned pane is passed back in on the next call, null at first, so the dock made
        // once can be reused. The events are processed before returning because Qt applies layout
        // changes through them, and the tests read sizes right away.
        pane = ArrangeDialog(arrangement, pane, resizeOnly);
        QApplication::processEvents();
    }
    QRect InFrame(QWidget* widget) const
    {
        // Dialog and container can have different parents, so their own coordinates do not
        // compare; both are mapped into the frame.
        return QRect(widget->mapTo(frame.get(), QPoint()), widget->size());
    }

    std::unique_ptr<QMainWindow> frame;
    QPointer<CSPGraphContainerWnd> container;
    QPointer<QWidget> dialog;
    SDisplayLayout layout;
    SDialogArrangement arrangement;
    QDockWidget* pane = nullptr;
};

TEST_F(ArrangeDialogTest, TheDialogDocksOnItsSideAtItsSize)
{
    struct Case {
        int align;
        Qt::DockWidgetArea area;
    };
    // The last case, 5, is none of the named sides and must fall back to the bottom. The pane
    // carries over between rounds, so the loop also tests moving an existing dock from side to
    // side.
    for (const Case& c : { Case { DIALOGALIGN_TOP, Qt::TopDockWidgetArea },
             Case { DIALOGALIGN_BOTTOM, Qt::BottomDockWidgetArea },
             Case { DIALOGALIGN_LEFT, Qt::LeftDockWidgetArea },
             Case { DIALOGALIGN_RIGHT, Qt::RightDockWidgetArea }, Case { 5, Qt::BottomDockWidgetArea } }) {
        SCOPED_TRACE(c.align);
        layout.m_nDialogAlign = c.align;
        Arrange();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->objectName(), QStringLiteral("dialogpane"));
        EXPECT_EQ(frame->dockWidgetArea(pane), c.area);
        EXPECT_FALSE(pane->isFloating());
        EXPECT_EQ(pane->widget(), dialog.data());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(frame->centralWidget(), container.data());
        const QRect d = InFrame(dialog);
        const QRect g = InFrame(container);
        // Only the size across the dock's side follows dialogSize: the width 150 at left and
        // right, the height 120 at top and bottom. The other extent comes from the frame.
        const bool across = c.area == Qt::LeftDockWidgetArea || c.area == Qt::RightDockWidgetArea;
        if (across)
            EXPECT_EQ(d.width(), 150);
        else
            EXPECT_EQ(d.height(), 120);
        // QRect counts its last row and column as inside, so touching rectangles do not intersect.
        // This check excludes shared pixels, and the comparisons below only settle which side the
        // dialog is on.
        EXPECT_FALSE(d.intersects(g)) << "the container has the area the dock leaves";
        switch (c.area) {
        case Qt::TopDockWidgetArea:
            EXPECT_LE(d.bottom(), g.top());
            break;
        case Qt::BottomDockWidgetArea:
            EXPECT_GE(d.top(), g.bottom());
            break;
        case Qt::LeftDockWidgetArea:
            EXPECT_LE(d.right(), g.left());
            break;
        default:
            EXPECT_GE(d.left(), g.right());
        }
    }
}

TEST_F(ArrangeDialogTest, TheContainerTakesTheLayoutsCells)
{
    CSPGraph* top = container->CreateGraph(layout, nullptr, 0, 0, 0, nullptr);
    CSPGraph* bottom = container->CreateGraph(layout, nullptr, 1, 0, 0, nullptr);
    // The end is changed after the graphs were created, so the container can have the new split
    // only if Arrange hands it the layout again.
    layout.m_cells[0].m_dEnd = 0.5;
    Arrange();
    // Proportions are parts of 32768, so an end of 0.5 gives 16384 to each cell.
    EXPECT_EQ(container->GetProportions(), (std::vector<int> { 16384, 16384 }));
    // A gap of 3 pixels separates the two graphs and is taken off before sharing. Adding half of
    // 32768 rounds to the nearest pixel: 277 shared pixels give the top graph 139.
    const int shared = container->height() - 3;
    EXPECT_EQ(top->height(), (16384 * shared + 16384) / 32768);
    EXPECT_EQ(bottom->y(), top->height() + 3);
}

TEST_F(ArrangeDialogTest, AFloatingDialogIsSizedAsAWindow)
{
    // The floating flag is combined with another style bit, so it has to be tested as a bit and
    // not by comparing the whole value.
    arrangement.dialogStyle = DIALOGSTYLE_FLOATING | 1;
    Arrange();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isFloating());
    EXPECT_EQ(dialog->size(), QSize(150, 120));
    arrangement.dialogSize = QSize(180, 90);
    // The size applies to the dialog itself and not to the pane around it, and a resize-only call
    // must reach it in a floating pane too.
    Arrange(true);
    EXPECT_EQ(dialog->size(), QSize(180, 90));
}

TEST_F(ArrangeDialogTest, AResizeChangesTheDocksHeight)
{
    Arrange();
    arrangement.dialogSize = QSize(150, 70);
    // Only the height is checked, since a bottom dock takes its width from the frame. The pane
    // must stay docked where it was.
    Arrange(true);
    EXPECT_EQ(dialog->height(), 70);
    EXPECT_FALSE(pane->isFloating());
    EXPECT_EQ(frame->dockWidgetArea(pane), Qt::BottomDockWidgetArea);
}

TEST_F(ArrangeDialogTest, WithoutGraphsTheDialogFillsTheFrame)
{
    // Docking first makes the switch start from an existing pane, which must then be hidden once
    // its dialog has moved to the centre.
    Arrange();
    arrangement.hasGraphs = false;
    Arrange();
    EXPECT_EQ(frame->centralWidget(), dialog.data());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(pane->isVisible());
    // QMainWindow owns its central widget and deletes it when another replaces it, so the
    // container has to be taken out beforehand. It stays a hidden child of the frame, ready to be
    // put back with its graphs.
    ASSERT_FALSE(container.isNull()) << "the container is kept";
    EXPECT_FALSE(container->isVisible());
    EXPECT_EQ(container->parentWidget(), frame.get());
    // Cells again: the container is back in the middle and the dialog in its dock.
    arrangement.hasGraphs = true;
    Arrange();
    EXPECT_EQ(frame->centralWidget(), container.data());
    EXPECT_TRUE(container->isVisible());
    EXPECT_EQ(pane->widget(), dialog.data());
    EXPECT_TRUE(pane->isVisible());
}

} // namespace
} // namespace qor
