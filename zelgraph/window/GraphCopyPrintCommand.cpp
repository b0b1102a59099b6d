// The "Copy/Print..." command of a graph's context menu: the Copy/Print dialog, then the
// graph or its display copied, printed (after the print dialog) or saved (after a file
// dialog). Every dialog of the command runs inside the display's modal scope, so requests to
// the display wait until it is over while other displays go on.
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>

#include <exception>
#include <memory>

#include "base/drawing/PrintSetup.h"
#include "platform/UserPrompt.h"
#include "zelgraph/display/DisplayModalScope.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/window/ImageFileSave.h"
#include "zelgraph/window/PrintTexts.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/SPGraphCopyPrintDlg.h"
#include "zelgraph/window/SPGraphPrintDlg.h"

namespace qor {

namespace {

struct SImageExtension {
    const char* extension;
    int option;
};
// The image option of a file's extension; any other extension is a raster image in the
// format its extension names.
constexpr SImageExtension kImageExtensions[] = {
    { "emf", 0 },
    { "bmp", 1 },
    { "png", 2 },
    { "jpg", 3 },
    { "gif", 4 },
};
constexpr int kOtherRasterOption = 1;

} // namespace

int ImageOptionOfFileName(const std::wstring& fileName)
{
    const QString suffix = QFileInfo(QString::fromStdWString(fileName)).suffix().toLower();
    for (const SImageExtension& row : kImageExtensions)
        if (suffix == QLatin1String(row.extension))
            return row.option;
    return kOtherRasterOption;
}

void CSPGraph::OnCopyPrintCommand()
{
    const CDisplayModalScope modal(this);
    try {
        RunCopyPrintCommand();
    } catch (const std::exception& error) {
        AskUser(
            QString::fromLocal8Bit(error.what()).toStdWString(), L"", PromptButtons::Ok, PromptIcon::None);
    }
}

void CSPGraph::RunCopyPrintCommand()
{
    QPointer<CSPGraph> self(this);
    int command = 0;
    int area = 0;
    int colorMode = 0;
    int width = 0;
    int height = 0;
    {
        CSPGraphCopyPrintSelectDlg dialog(*this, this);
        if (dialog.exec() != QDialog::Accepted || !self)
            return;
        command = dialog.GetCommand();
        area = dialog.GetArea();
        colorMode = dialog.GetColorMode();
        width = dialog.GetWidth();
        height = dialog.GetHeight();
    }
    const bool onDisplay = area == CSPGraphCopyPrintSelectDlg::kAreaDisplay;
    // The display is looked up under the graph's lock after the last dialog and used at once
    // on this thread, where it cannot go meanwhile.
    const auto displayNow = [this] { return CSPGraphCopyPrintSelectDlg::DisplayOf(*this); };
    switch (command) {
    case CSPGraphCopyPrintSelectDlg::kCommandCopy:
        if (!onDisplay)
            CopyToClipboard(colorMode);
        else if (CSPDisplayFrame* display = displayNow())
            display->CopyToClipboard(colorMode);
        break;
    case CSPGraphCopyPrintSelectDlg::kCommandPrint: {
        CSPGraphPrintDlg chooser(CopyPrintSetup(), this);
        if (chooser.exec() != QDialog::Accepted || !self)
            return;
        {
            std::lock_guard lock(GetPrintSetupLock());
            *GetPrintSetup() = chooser.GetSetup();
        }
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(chooser.GetSetup());
        if (!printer) {
            AskUser(kNoPrinterText, L"", PromptButtons::Ok, PromptIcon::None);
            return;
        }
        printer->setDocName(QString::fromWCharArray(kDialogPrintDocumentName));
        if (!onDisplay)
            Print(*printer, colorMode);
        else if (CSPDisplayFrame* display = displayNow())
            display->PrintMetafile(*printer, colorMode);
        break;
    }
    case CSPGraphCopyPrintSelectDlg::kCommandSave: {
        QFileDialog chooser(this);
        chooser.setObjectName(QStringLiteral("save image"));
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setFileMode(QFileDialog::AnyFile);
        chooser.setDefaultSuffix(QStringLiteral("png"));
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setNameFilters({ QStringLiteral("Portable Network Graphics (*.png)"),
            QStringLiteral("JPEG (*.jpg)"), QStringLiteral("Graphics Interchange Format (*.gif)"),
            QStringLiteral("BMP image (*.bmp)"), QStringLiteral("Enhanced Metafile (*.emf)") });
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty() || !self)
            return;
        const std::wstring name = chooser.selectedFiles().front().toStdWString();
        const int option = ImageOptionOfFileName(name);
        std::wstring reason;
        int saved = 1;
        if (!onDisplay)
            saved = SaveImage(name, colorMode, option, 0, 0, width, height, &reason);
        else if (CSPDisplayFrame* display = displayNow())
            saved = display->SaveImage(name, colorMode, option, RECT { 0, 0, width, height }, &reason);
        if (!saved)
            AskUser(FormatSaveFailure(name, reason), L"", PromptButtons::Ok, PromptIcon::Error);
        break;
    }
    default:
        break;
    }
}

} // namespace qor
