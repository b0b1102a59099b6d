/*
 * Collects popup definitions and turns them into QMenus on the window's menu bar in one step. A
 * chosen item hands its command id to the callback, and FindCommand translates that id into the
 * popup and item position. Once built, the menu is fixed until Clear, after which popups can be
 * collected again.
 */
#include "app/ScriptMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qor {

CScriptMenu::CScriptMenu(QMenuBar* bar, std::function<void(int)> onChoice)
    : m_bar(bar)
    , m_onChoice(std::move(onChoice))
{
    m_bar->hide();
}

void CScriptMenu::AddPopup(std::vector<std::wstring> texts)
{
    if (m_built || texts.size() < 2)
        return;
    SPopup popup;
    popup.title = std::move(texts.front());
    popup.items.assign(std::make_move_iterator(texts.begin() + 1), std::make_move_iterator(texts.end()));
    m_popups.push_back(std::move(popup));
}

void CScriptMenu::Build()
{
    if (m_built || m_popups.empty())
        return;
    int nextId = kFirstCommandId;
    // Ids run on across popups while item restarts at 0. With a first popup of Open, * and Save
    // and a second starting with Help, Open is 1100 with data 0, Save 1101 with data 1, and Help
    // 1102 with data 100.
    for (std::size_t p = 0; p < m_popups.size(); ++p) {
        QMenu* menu = m_bar->addMenu(QString::fromStdWString(m_popups[p].title));
        m_menus.push_back(menu);
        int item = 0;
        for (const std::wstring& text : m_popups[p].items) {
            if (text == kSeparator) {
                menu->addSeparator();
                continue;
            }
            const int id = nextId++;
            m_commands.push_back({ id, static_cast<int>(p) * 100 + item++ });
            QAction* action = menu->addAction(QString::fromStdWString(text));
            QObject::connect(action, &QAction::triggered, m_bar, [this, id] {
                if (m_onChoice)
                    m_onChoice(id);
            });
        }
    }
    m_bar->show();
    m_built = true;
}

void CScriptMenu::Clear()
{
    m_popups.clear();
    if (m_built) {
        m_bar->clear();
        m_bar->hide();
    }
    // Clearing the bar only takes the menus' actions off it; the QMenu objects would live on as
    // its children, so they are deleted here together with their items.
    for (QMenu* menu : m_menus)
        delete menu;
    m_menus.clear();
    m_commands.clear();
    m_built = false;
}

int CScriptMenu::FindCommand(int commandId) const
{
    if (!m_built || commandId < kFirstCommandId || commandId > kLastCommandId)
        return -1;
    for (const SCommand& command : m_commands)
        if (command.id == commandId)
            return command.data;
    return -1;
}

} // namespace qor
