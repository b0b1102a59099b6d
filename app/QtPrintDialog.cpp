#include "app/QtPrintDialog.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/GuiDispatcher.h"

namespace qor {

bool CQtPrintDialog::ShowPrintDialog(SPrintSetup& setup, const SReferenceRect&)
{
    GuiDispatcher* gui = GuiDispatcher::Instance();
    if (m_headless || !gui)
        return true;
    bool accepted = false;
    gui->Invoke([&setup, &accepted] {
        QPrinter printer(QPrinter::HighResolution);
        if (!setup.printerName.empty())
            printer.setPrinterName(QString::fromStdWString(setup.printerName));
        printer.setPageOrientation(setup.orientation == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        // No selection, no page numbers, no print-to-file box; copies and collation by the device.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        if (dialog.exec() != QDialog::Accepted)
            return;
        setup.printerName = printer.printerName().toStdWString();
        setup.orientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 0 : 1;
        accepted = true;
    });
    return accepted;
}

} // namespace qor
