// The process-wide print setup that graph and display printouts share, the printable
// rectangle it gives on a page, and the paper sizes of the paper codes.
#pragma once

#include <QSizeF>
#include <memory>
#include <mutex>
#include <string>

#include "zelgraph/draw/GdiTypes.h"

class QPrinter;

namespace qor {

// Size modes of the printout.
enum PrintSizeMode : int {
    PRINT_FULL_PAGE, PRINT_HALF_PAGE, PRINT_QUARTER_PAGE, PRINT_CUSTOM_WIDTH, PRINT_CUSTOM_HEIGHT, PRINT_FULL_CUSTOM
};

struct SGraphPrintSetup {
    int reserved[4] = {1, 1, 1, 2};
    // Empty: the default printer. A name ending in ".pdf" writes a PDF file at that path.
    std::wstring printerName;
    int orientation = 1; // 0 portrait, 1 landscape
    int sizeMode = PRINT_FULL_PAGE;
    float headerHeight = 1.0f; // centimetres
    float leftMargin = 1.0f, rightMargin = 1.0f, topMargin = 1.0f, bottomMargin = 1.0f;
    float widthExtension = 20.0f, heightExtension = 15.0f;

    // A printer for the stored name and orientation; null when none can be had.
    std::unique_ptr<QPrinter> CreatePrinterDC() const;
};

// The process-wide setup (made with the defaults on first use) and the lock that guards it.
SGraphPrintSetup& GetGraphPrintSetup();
std::mutex& GetGraphPrintSetupLock();

// The printable rectangle in millimetres on a page of the given size (mm) for the setup.
RECT GetPrintRect(const SGraphPrintSetup& setup, QSizeF pageMm);
// The same for a printer's page (its full page in its orientation); without a printer, the
// default printer's page, A4 when there is none.
RECT GetPrintRect(const SGraphPrintSetup& setup, const QPrinter* printer);

// Width and height in centimetres of a paper code; code 256 takes the given width and
// length in tenths of a millimetre; A4 for any code not in the table.
QSizeF GetPaperSizeCm(int paperCode, int userWidth = 0, int userLength = 0);

// The custom extensions of the print dialog keep the page's aspect ratio: in size mode 3 the
// height follows the width, in mode 4 the width follows the height, each kept within 50 cm
// (the leading extension is reduced when the other would exceed it). Other modes leave both.
struct PrintExtensions {
    float width;
    float height;
};
PrintExtensions CouplePrintExtensions(int sizeMode, PrintExtensions extensions, float pageWidth, float pageHeight);
// The text of a coupled extension edit ("%.2f"); true when it differs from the edit's text,
// which is then replaced. An edit rewritten only on a change ends the exchange its own change
// notification starts.
bool UpdateExtensionText(std::wstring& editText, float value);

} // namespace qor
