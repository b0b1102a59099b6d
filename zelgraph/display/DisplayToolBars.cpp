// The tool bars and the menu bar of a display window. Searches over the tool bars walk the
// whole list in creation order, whatever ids the scripts gave the bars.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <map>

#include "base/shell/ShellMessages.h"
#include "base/text/ToolBarTexts.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPToolBar.h"

namespace qor {

// ---- tool bars ------------------------------------------------------------------------------

CSPToolBar* CSPDisplayFrame::FindToolBar(int id) const
{
    for (CSPToolBar* bar : m_toolBars)
        if (bar->GetId() == id)
            return bar;
    return nullptr;
}

bool CSPDisplayFrame::AddToolBar(
    int id, const std::wstring& title, int count, int flags, const int* commandIds)
{
    if (CSPToolBar* old = FindToolBar(id))
        DeleteToolBar(*old);
    auto* bar = new CSPToolBar(id, QString::fromStdWString(title), this);
    bar->SetFlags(flags);
    int attempts = 0;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const int command = commandIds[i];
        if (IsToolBarCommand(command)) {
            ++attempts;
            if (!AddToolBarButton(*bar, command))
                ++failures;
        } else if (IsToolBarSeparator(command)) {
            AddToolBarSeparator(*bar);
        }
    }
    // A bar none of whose buttons could be added is not made (also when none was asked for).
    if (failures == attempts) {
        delete bar;
        return false;
    }
    // A new bar docks behind the last bar, in its area; the first at the top.
    const Qt::ToolBarArea area = m_toolBars.empty() ? Qt::TopToolBarArea : toolBarArea(m_toolBars.back());
    addToolBar(area == Qt::NoToolBarArea ? Qt::TopToolBarArea : area, bar);
    bar->show();
    m_toolBars.push_back(bar);
    return true;
}

bool CSPDisplayFrame::AddToolBarButton(CSPToolBar& bar, int commandId)
{
    // A command stands on one tool bar only.
    for (const CSPToolBar* other : m_toolBars)
        if (other->FindCommand(commandId))
            return false;
    ToolbarButtonEntry entry(commandId);
    const QPixmap picture = ToolBarPicture(commandId);
    if (!entry.Load() || picture.isNull())
        return false;
    auto* action = new QAction(QIcon(picture), QString(), &bar);
    action->setData(commandId);
    action->setToolTip(QString::fromStdWString(entry.tip));
    action->setObjectName(QString::fromStdWString(entry.name));
    connect(action, &QAction::triggered, this, [this, commandId] { OnToolBarCommand(commandId); });
    bar.addAction(action);
    return true;
}

void CSPDisplayFrame::AddToolBarSeparator(CSPToolBar& bar)
{
    bar.addSeparator();
}

void CSPDisplayFrame::HideToolBar(CSPToolBar& bar)
{
    bar.hide();
}

void CSPDisplayFrame::ShowToolBar(CSPToolBar& bar)
{
    bar.show();
}

void CSPDisplayFrame::DeleteToolBar(CSPToolBar& bar)
{
    std::erase(m_toolBars, &bar);
    removeToolBar(&bar);
    // The bar's window goes with it rather than staying hidden until the display goes.
    delete &bar;
}

int CSPDisplayFrame::SetToolBarButtonState(int commandId, int enable, int check, int checkStyle)
{
    QAction* button = nullptr;
    for (const CSPToolBar* bar : m_toolBars)
        if ((button = bar->FindCommand(commandId)) != nullptr)
            break;
    if (!button)
        return 0;
    if (enable >= 0)
        button->setEnabled(enable > 0);
    if (button->isCheckable() && check >= 0)
        button->setChecked(check != 0);
    // The style changes last: a button made a check button here is not checked by this call.
    if (checkStyle >= 0)
        button->setCheckable(checkStyle > 0);
    return 1;
}

void CSPDisplayFrame::OnToolBarCommand(int commandId)
{
    // The first check button of that command decides; a plain button is a command.
    unsigned eventId = UWM_SHELL_TBCOMMAND;
    for (const CSPToolBar* bar : m_toolBars) {
        const QAction* button = bar->FindCommand(commandId);
        if (button && button->isCheckable()) {
            eventId = button->isChecked() ? UWM_SHELL_TBCHECK : UWM_SHELL_TBUNCHECK;
            break;
        }
    }
    NotifyShell(Sender(), eventId, commandId, nullptr);
}

// ---- menu bar -------------------------------------------------------------------------------

bool CSPDisplayFrame::AddPopup(const std::vector<std::wstring>& texts, const std::wstring& title)
{
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        setMenuBar(m_menuBar);
    }
    QMenu* popup = m_menuBar->addMenu(QString::fromStdWString(title));
    connect(popup, &QMenu::aboutToShow, this, [this, popup] {
        if (m_menuBar)
            m_nMenuPopup = static_cast<int>(m_menuBar->actions().indexOf(popup->menuAction()));
    });
    std::map<QMenu*, QMenu*> parents;
    QMenu* current = popup;
    int item = 0;
    for (const std::wstring& text : texts) {
        if (text == L"*") {
            current->addSeparator();
        } else if (!text.empty() && text[0] == L'>') {
            QMenu* submenu = current->addMenu(QString::fromStdWString(text.substr(1)));
            parents[submenu] = current;
            current = submenu;
        } else if (text == L"<") {
            // At the popup's top level there is no parent to return to.
            if (auto it = parents.find(current); it != parents.end())
                current = it->second;
        } else {
            const int commandId = kFirstMenuCommand + item++;
            QAction* action = current->addAction(QString::fromStdWString(text));
            action->setData(commandId);
            // Item numbers past the hundredth would name an item of the next popup.
            if (commandId > kLastMenuCommand)
                action->setEnabled(false);
            connect(action, &QAction::triggered, this, [this, popup, commandId] {
                if (m_menuBar)
                    m_nMenuPopup = static_cast<int>(m_menuBar->actions().indexOf(popup->menuAction()));
                OnMenuCommand(commandId);
            });
        }
    }
    m_menuBar->update();
    return true;
}

bool CSPDisplayFrame::DeletePopups()
{
    if (m_menuBar) {
        setMenuBar(nullptr);
        m_menuBar = nullptr;
    }
    return true;
}

namespace {
QAction* FindMenuCommand(const QMenu* menu, int commandId)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
            if (QAction* found = FindMenuCommand(submenu, commandId))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == commandId) {
            return action;
        }
    }
    return nullptr;
}
} // namespace

bool CSPDisplayFrame::SetPopupItemState(int number, int enable, int check)
{
    if (!m_menuBar)
        return false;
    const QList<QAction*> popups = m_menuBar->actions();
    const int index = number / kMenuItemsPerPopup;
    if (number < 0 || index >= popups.size() || !popups[index]->menu())
        return true; // nothing to do
    QAction* action = FindMenuCommand(popups[index]->menu(), kFirstMenuCommand + number % kMenuItemsPerPopup);
    if (!action)
        return false;
    if (enable >= 0)
        action->setEnabled(enable > 0);
    if (check >= 0) {
        action->setCheckable(true);
        action->setChecked(check > 0);
    }
    return true;
}

void CSPDisplayFrame::OnMenuCommand(int commandId)
{
    if (commandId < kFirstMenuCommand || commandId > kLastMenuCommand)
        return;
    NotifyShell(Sender(), UWM_SHELL_DISPLAY_POPUP,
        m_nMenuPopup * kMenuItemsPerPopup + (commandId - kFirstMenuCommand), nullptr);
}

} // namespace qor
