#include "app/QtPrintDialog.h"

#include <QApplication>

#include "base/shell/ItemObject.h"
#include "platform/GuiDispatcher.h"
#include "zelgraph/display/DisplayModalScope.h"
#include "zelgraph/window/SPGraphPrintDlg.h"

namespace qor {

namespace {

// The widget of a target that still exists; the target is compared, never followed, so a
// window that is gone gives null.
QWidget* LiveWidgetOf(const CItemObject* target)
{
    if (!target)
        return nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (dynamic_cast<const CItemObject*>(widget) == target)
            return widget;
    return nullptr;
}

} // namespace

bool CQtPrintDialog::ShowPrintDialog(SPrintSetup& setup, const SReferenceRect&, CItemObject* target)
{
    GuiDispatcher* gui = GuiDispatcher::Instance();
    if (m_headless || !gui)
        return true;
    bool accepted = false;
    gui->Invoke([&setup, &accepted, target] {
        QWidget* window = LiveWidgetOf(target);
        // The target's display holds its posted messages while the dialog is open.
        const CDisplayModalScope modal(window);
        CSPGraphPrintDlg dialog(setup, window ? window->window() : QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return;
        setup = dialog.GetSetup();
        accepted = true;
    });
    return accepted;
}

} // namespace qor
