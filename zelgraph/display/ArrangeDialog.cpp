#include "zelgraph/display/ArrangeDialog.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>

#include "runtime/display/DisplayLayout.h"
#include "zelgraph/dialog/SPDialogPane.h"
#include "zelgraph/display/SPGraphContainerWnd.h"

namespace qor {

namespace {

Qt::DockWidgetArea AreaOf(int align)
{
    switch (align) {
    case DIALOGALIGN_TOP:
        return Qt::TopDockWidgetArea;
    case DIALOGALIGN_LEFT:
        return Qt::LeftDockWidgetArea;
    case DIALOGALIGN_RIGHT:
        return Qt::RightDockWidgetArea;
    default:
        return Qt::BottomDockWidgetArea;
    }
}

// The widget becomes the frame's central widget; the one it replaces stays a hidden child
// of the frame (QMainWindow would delete it).
void MakeCentral(QMainWindow& frame, QWidget& widget)
{
    if (frame.centralWidget() == &widget)
        return;
    if (QWidget* previous = frame.takeCentralWidget()) {
        previous->hide();
        if (previous->parentWidget() != &frame)
            previous->setParent(&frame);
    }
    frame.setCentralWidget(&widget);
    widget.show();
}

// What the dock adds around its content (title bar, frame), measured by laying the dock out
// once over a probe rectangle.
QSize Decoration(QDockWidget& pane)
{
    QWidget* content = pane.widget();
    QLayout* layout = pane.layout();
    if (!content || !layout)
        return {};
    const QRect probe(0, 0, 1000, 1000);
    layout->setGeometry(probe);
    const QSize decoration = probe.size() - content->size();
    layout->setGeometry(pane.rect());
    return decoration;
}

// The dock sized so that the dialog gets the size it asked for: across the frame's docking
// layout when docked, as a window when floating.
void SizePane(QMainWindow& frame, QDockWidget& pane, QSize size, Qt::DockWidgetArea area)
{
    const QSize total = size + Decoration(pane);
    if (pane.isFloating()) {
        pane.resize(total);
        return;
    }
    const bool across = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    frame.resizeDocks(
        { &pane }, { across ? total.width() : total.height() }, across ? Qt::Horizontal : Qt::Vertical);
}

// The title bar of a docked pane without gripper: nothing, of no height.
class CEmptyTitleBar : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { 0, 0 }; }
    QSize minimumSizeHint() const override { return { 0, 0 }; }
};

QDockWidget* MakePane(QMainWindow& frame, bool floating)
{
    auto* pane = new CSPDialogPane(&frame);
    pane->setAllowedAreas(Qt::AllDockWidgetAreas);
    pane->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // A docked pane has no gripper: an empty title bar.
    if (!floating)
        pane->setTitleBarWidget(new CEmptyTitleBar(pane));
    return pane;
}

} // namespace

QDockWidget* ArrangeDialog(const SDialogArrangement& a, QDockWidget* pane, bool resizeOnly)
{
    if (!a.frame)
        return pane;
    QMainWindow& frame = *a.frame;
    const int align = a.layout ? a.layout->m_nDialogAlign : DIALOGALIGN_BOTTOM;
    const Qt::DockWidgetArea area = AreaOf(align);
    const bool floating = (a.dialogStyle & DIALOGSTYLE_FLOATING) != 0;

    if (a.hasGraphs && a.container) {
        MakeCentral(frame, *a.container);
        if (a.dialogShown && a.dialog && !resizeOnly) {
            if (!pane)
                pane = MakePane(frame, floating);
            if (pane->widget() != a.dialog)
                pane->setWidget(a.dialog);
            a.dialog->show();
            if (frame.dockWidgetArea(pane) != area || (pane->isFloating() && !floating))
                frame.addDockWidget(area, pane);
            if (floating && !pane->isFloating())
                pane->setFloating(true);
            pane->show();
            SizePane(frame, *pane, a.dialogSize, area);
        } else if (a.dialogShown && a.dialog && pane && resizeOnly) {
            SizePane(frame, *pane, a.dialogSize, frame.dockWidgetArea(pane));
        }
        if (a.layout) {
            a.container->SetCells(*a.layout);
            a.container->ApplyProportions();
        }
    } else if (a.dialog && a.dialogShown) {
        // Without graphs the dialog fills the frame.
        if (pane) {
            if (pane->widget() == a.dialog)
                pane->setWidget(nullptr);
            pane->hide();
        }
        MakeCentral(frame, *a.dialog);
    }
    frame.update();
    return pane;
}

} // namespace qor
