#include "zelgraph/window/ModifierKeys.h"

#include <QKeyEvent>
#include <QWidget>

#include "base/text/KeyNames.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

void ForEachGraph(
    QWidget* window, void (CSPGraph::*operation)(int key, LPARAM lParam), int key, LPARAM lParam)
{
    if (!window)
        return;
    if (auto* graph = dynamic_cast<CSPGraph*>(window))
        (graph->*operation)(key, lParam);
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* graph = dynamic_cast<CSPGraph*>(child))
            (graph->*operation)(key, lParam);
}

bool CModifierKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control) {
        // A key event that no widget takes travels up to the window, and every receiver passes
        // here: a repeated call finds the panes as the first one left them.
        ForEachGraph(static_cast<QWidget*>(watched)->window(), &CSPGraph::OnModifierKey, VK_CONTROL,
            type == QEvent::KeyPress ? kModifierKeyDown : kModifierKeyUp);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qor
