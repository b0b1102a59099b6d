// The printer of the process-wide print setup, the printable rectangle it gives on a page,
// and the paper sizes of the paper codes.
#pragma once

#include <QSizeF>
#include <memory>
#include <mutex>
#include <string>

#include "base/drawing/GdiTypes.h"
#include "base/drawing/PrintSetup.h"

class QPrinter;

namespace qor {

// A printer for the setup's name and orientation; null when none can be had. A name ending
// in ".pdf" writes a PDF file at that path, any other names a printer (empty: the default).
std::unique_ptr<QPrinter> CreatePrinterDC(const SPrintSetup& setup);

// The printable rectangle in millimetres on a page of the given size (mm) for the setup.
RECT GetPrintRect(const SPrintSetup& setup, QSizeF pageMm);
// The same for a printer's page (its full page in its orientation); without a printer, the
// default printer's page, A4 when there is none.
RECT GetPrintRect(const SPrintSetup& setup, const QPrinter* printer);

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
PrintExtensions CouplePrintExtensions(
    int sizeMode, PrintExtensions extensions, float pageWidth, float pageHeight);
// The text of a coupled extension edit ("%.2f"); true when it differs from the edit's text,
// which is then replaced. An edit rewritten only on a change ends the exchange its own change
// notification starts.
bool UpdateExtensionText(std::wstring& editText, float value);

} // namespace qor
