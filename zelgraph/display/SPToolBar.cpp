/*
 * A tool bar whose number also forms its object name, with a lookup of its buttons by command.
 */
#include "zelgraph/display/SPToolBar.h"

#include <QAction>

namespace qor {

CSPToolBar::CSPToolBar(int id, const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
    SetId(id);
    setAllowedAreas(Qt::AllToolBarAreas);
}

void CSPToolBar::SetId(int id)
{
    m_nId = id;
    setObjectName(QStringLiteral("toolbar_%1").arg(id));
}

QAction* CSPToolBar::FindCommand(int commandId) const
{
    // Separators are skipped because one without data would read as 0 and match command 0.
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toInt() == commandId)
            return action;
    return nullptr;
}

} // namespace qor
