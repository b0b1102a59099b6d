// What the graph window itself does with the user: its context menu of script items, clicks
// and the focus coming to it (which activate its pane again), the mouse coming over it and
// its background.
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "base/shell/ShellMessages.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GuiRequest.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

// The command number of the context menu's "Copy/Print..." item.
constexpr int kCopyPrintCommand = 32774;
constexpr wchar_t kCopyPrintText[] = L"Copy/Print...";

QString ToQString(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// Every separator the script asked for shows as a line of its own, also at the start or end
// of a menu and next to another. The style's separators are two pixels high, so one at the
// menu's edge would merge with its frame: they get room above and below their line.
void ShowEverySeparator(QMenu& menu)
{
    menu.setSeparatorsCollapsible(false);
    menu.setStyleSheet(
        QStringLiteral("QMenu::separator { height: 1px; margin: 3px 4px; background: palette(mid); }"));
}

} // namespace

void CSPGraph::ShowContextMenu(const QPoint& globalPosition)
{
    // The menu shown before goes; a new one is built from the items as they are now.
    if (m_contextMenu)
        m_contextMenu->deleteLater();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("context menu"));
    ShowEverySeparator(*menu);
    m_contextMenu = menu;
    QMenu* current = menu;
    std::vector<QMenu*> parents;
    int number = 0;
    for (const SMenuItemInfo& item : m_popupItems) {
        if (item.text == L"*") {
            current->addSeparator();
        } else if (!item.text.empty() && item.text[0] == L'>') {
            parents.push_back(current);
            current = current->addMenu(ToQString(item.text.substr(1)));
            ShowEverySeparator(*current);
        } else if (item.text == L"<") {
            if (!parents.empty()) {
                current = parents.back();
                parents.pop_back();
            }
        } else {
            QAction* action = current->addAction(ToQString(item.text));
            action->setData(number);
            action->setCheckable(item.checked != 0);
            action->setChecked(item.checked != 0);
            action->setEnabled(item.enabled != 0);
            // Every item reports its own number, however many there are.
            QObject::connect(
                action, &QAction::triggered, this, [this, number] { NotifyShell(UWM_SHELL_CMITEM, number); });
            ++number;
        }
    }
    if (!m_noCopyPrint) {
        if (!m_popupItems.empty())
            menu->addSeparator();
        QAction* copyPrint = menu->addAction(ToQString(kCopyPrintText));
        copyPrint->setData(kCopyPrintCommand);
        // The dialog opens once the menu has gone.
        QObject::connect(copyPrint, &QAction::triggered, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { OnCopyPrintCommand(); }, Qt::QueuedConnection);
        });
    }
    // Shown without waiting for the choice: the GUI thread goes on serving every display.
    menu->popup(globalPosition);
}

void CSPGraph::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint at
        = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : event->globalPos();
    ShowContextMenu(at);
    event->accept();
}

void CSPGraph::ReactivatePane()
{
    SetActivePane(m_activePane >= 0 ? static_cast<int>(m_activePane) : 0);
    if (CSPDisplay* display = GetDisplay())
        display->SendDisplayMessage(UWM_DISPLAY_GRAPH_ACTIVATED, 0, reinterpret_cast<std::intptr_t>(this));
}

void CSPGraph::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // The graph's own windows report their clicks themselves (WM_LBUTTONDOWN).
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
        ReactivatePane();
}

void CSPGraph::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_activePane >= 0)
        SetActivePane(m_activePane);
    CSPDisplay* display = GetDisplay();
    if (!display)
        return;
    display->SetDialogFocused(false);
    NotifyShell(UWM_SHELL_RESTORE, 0);
}

void CSPGraph::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    for (const auto& area : m_plotAreas)
        if (area->IsWindow())
            area->UpdateMouseCursor();
}

void CSPGraph::paintEvent(QPaintEvent* event)
{
    const COLORREF color = m_settings ? static_cast<COLORREF>(m_settings->frameBackground[0]) : 0;
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
}

} // namespace qor
