#include "app/QtPrintDialog.h"

#include <QApplication>

#include "platform/GuiDispatcher.h"
#include "zelgraph/window/SPGraphPrintDlg.h"

namespace qor {

bool CQtPrintDialog::ShowPrintDialog(SPrintSetup& setup, const SReferenceRect&)
{
    GuiDispatcher* gui = GuiDispatcher::Instance();
    if (m_headless || !gui)
        return true;
    bool accepted = false;
    gui->Invoke([&setup, &accepted] {
        CSPGraphPrintDlg dialog(setup, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return;
        setup = dialog.GetSetup();
        accepted = true;
    });
    return accepted;
}

} // namespace qor
