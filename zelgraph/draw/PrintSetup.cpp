/*
 * Turns a print setup into a configured QPrinter and into a printable rectangle in whole
 * millimetres on a page. CreatePrinterDC chooses between a PDF file and a system printer. The
 * printer overload of GetPrintRect finds a page size and passes it to the other overload, which
 * does the arithmetic. Setup lengths are centimetres, page sizes are millimetres, hence the
 * factors of 10. Paper codes and the dialog's coupled extensions are handled by separate functions
 * that share no state with the printer code.
 */
#include "zelgraph/draw/PrintSetup.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace qor {

namespace {

// A paper may answer to two codes. A row with one code repeats it, because a second entry left out
// would be 0 and would make paper code 0 match that row.
struct PaperRow {
    int codes[2];
    // Centimetres: 21.59 x 27.94 is 8.5 x 11 inches.
    double width;
    double height;
};

// Searched from the top, first match wins. Code 9, A4, has no row and gets its size from the
// fallback in GetPaperSizeCm.
constexpr PaperRow kPapers[] = {
    { { 1, 2 }, 21.59, 27.94 },
    { { 18, 18 }, 21.59, 27.94 },
    { { 3, 17 }, 27.94, 43.18 },
    { { 4, 4 }, 43.18, 27.94 },
    { { 5, 5 }, 21.59, 35.56 },
    { { 6, 6 }, 13.97, 21.59 },
    { { 7, 7 }, 18.415, 26.67 },
    { { 8, 8 }, 29.7, 42 },
    { { 11, 11 }, 14.8, 21 },
    { { 12, 12 }, 25, 35.4 },
    { { 13, 13 }, 18.2, 25.7 },
    { { 14, 41 }, 21.59, 33.02 },
    { { 15, 15 }, 21.5, 27.5 },
    { { 16, 16 }, 25.4, 35.56 },
    { { 19, 19 }, 9.8425, 22.5425 },
    { { 20, 20 }, 10.4775, 24.13 },
    { { 21, 21 }, 11.43, 26.3525 },
    { { 22, 22 }, 12.065, 27.94 },
    { { 23, 23 }, 12.7, 29.21 },
    { { 24, 24 }, 43.18, 55.88 },
    { { 25, 25 }, 55.88, 86.36 },
    { { 26, 26 }, 86.36, 111.76 },
    { { 27, 27 }, 11, 22 },
    { { 28, 28 }, 16.2, 22.9 },
    { { 29, 29 }, 32.4, 45.8 },
    { { 30, 30 }, 22.9, 32.4 },
    { { 31, 31 }, 11.4, 16.2 },
    { { 32, 32 }, 11.4, 22.9 },
    { { 33, 33 }, 25, 35.3 },
    { { 34, 34 }, 17.6, 25 },
    { { 35, 35 }, 17.6, 12.5 },
    { { 36, 36 }, 11, 23 },
    { { 37, 37 }, 9.8425, 19.05 },
    { { 38, 38 }, 9.2075, 16.51 },
    { { 39, 39 }, 37.7825, 27.94 },
    { { 40, 40 }, 21.59, 30.48 },
};
constexpr int kUserPaper = 256;

bool EndsWithPdf(const std::wstring& name)
{
    // The length test comes first because size() - 4 would wrap on a shorter name and substr would
    // throw.
    return name.size() >= 4
        && QString::fromStdWString(name.substr(name.size() - 4))
               .compare(QStringLiteral(".pdf"), Qt::CaseInsensitive)
        == 0;
}

int RoundMm(float value)
{
    // Halves round away from zero, so 123.5 gives 124.
    return static_cast<int>(std::roundf(value));
}

} // namespace

QSizeF GetPaperSizeCm(int paperCode, int userWidth, int userLength)
{
    // Tenths of a millimetre divided by 100 give centimetres: 2100 becomes 21.
    if (paperCode == kUserPaper)
        return QSizeF(userWidth / 100.0, userLength / 100.0);
    for (const PaperRow& row : kPapers)
        if (row.codes[0] == paperCode || row.codes[1] == paperCode)
            return QSizeF(row.width, row.height);
    return QSizeF(21, 29.7);
}

std::unique_ptr<QPrinter> CreatePrinterDC(const SPrintSetup& setup)
{
    const std::wstring& printerName = setup.printerName;
    std::unique_ptr<QPrinter> printer;
    if (EndsWithPdf(printerName)) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdWString(printerName));
        // A PDF file has no device to supply a default paper, so A4 is set explicitly.
        printer->setPageSize(QPageSize(QPageSize::A4));
    } else {
        const QPrinterInfo info = printerName.empty()
            ? QPrinterInfo::defaultPrinter()
            : QPrinterInfo::printerInfo(QString::fromStdWString(printerName));
        if (info.isNull())
            return nullptr;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer->isValid())
            return nullptr;
    }
    // Full-page mode goes before the margins, since Qt's standard mode refuses margins below the
    // printer's minimum and zero could be rejected.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Zero means portrait and any other value landscape.
    printer->setPageOrientation(setup.orientation == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
    return printer;
}

RECT GetPrintRect(const SPrintSetup& s, QSizeF pageMm)
{
    // Margins are indexed left, right, top, bottom. The header height is added to the top margin,
    // so a 1 cm header and a 2 cm margin start the rectangle at 30 mm.
    const float H = s.headerHeight * 10;
    float W = static_cast<float>(pageMm.width());
    float P = static_cast<float>(pageMm.height());
    const float left = s.margins[0] * 10;
    const float top = H + s.margins[2] * 10;
    switch (s.sizeMode) {
    case PRINT_FULL_PAGE:
        break;
    case PRINT_HALF_PAGE:
        P = (P - H) * 0.5f;
        break;
    case PRINT_QUARTER_PAGE:
        P = (P - H) * 0.5f;
        W = W * 0.5f;
        break;
    case PRINT_CUSTOM_WIDTH:
    case PRINT_CUSTOM_HEIGHT:
    case PRINT_FULL_CUSTOM:
        // Custom modes measure from the top left corner by the extensions; the page size and the
        // right and bottom margins play no part.
        return RECT { RoundMm(left), RoundMm(top), RoundMm(left + s.extensions[0] * 10),
            RoundMm(top + s.extensions[1] * 10) };
    default:
        // An unknown mode ignores the margins and takes the page below the header.
        return RECT { 0, RoundMm(H), RoundMm(W), RoundMm(P) };
    }
    // On a full 210 x 297 page with 2 cm margins and a 1 cm header this gives 20, 30, 190, 277.
    return RECT { RoundMm(left), RoundMm(top), RoundMm(W - s.margins[1] * 10),
        RoundMm(P - s.margins[3] * 10) };
}

PrintExtensions CouplePrintExtensions(int sizeMode, PrintExtensions e, float pageWidth, float pageHeight)
{
    constexpr float kMaximum = 50.0f;
    // Both sides are divisors below, so a page without a size leaves the extensions unchanged.
    if (pageWidth <= 0 || pageHeight <= 0)
        return e;
    if (sizeMode == PRINT_CUSTOM_WIDTH) {
        e.height = e.width * pageHeight / pageWidth;
        // Width 40 on a 210 x 297 page asks for height 56.57; the height stops at 50 and the width
        // drops to 35.35, which keeps the ratio.
        if (e.height > kMaximum) {
            e.height = kMaximum;
            e.width = pageWidth * kMaximum / pageHeight;
        }
    } else if (sizeMode == PRINT_CUSTOM_HEIGHT) {
        e.width = e.height * pageWidth / pageHeight;
        if (e.width > kMaximum) {
            e.width = kMaximum;
            e.height = pageHeight * kMaximum / pageWidth;
        }
    }
    return e;
}

bool UpdateExtensionText(std::wstring& editText, float value)
{
    // Compares the formatted text, not the number: 12.341 and 12.344 both read 12.34, so going
    // from one to the other reports no change.
    const std::wstring text = QString::asprintf("%.2f", static_cast<double>(value)).toStdWString();
    if (text == editText)
        return false;
    editText = text;
    return true;
}

RECT GetPrintRect(const SPrintSetup& setup, const QPrinter* printer)
{
    QSizeF page(210, 297);
    if (printer) {
        // The full rectangle, not the paint rectangle, because GetPrintRect applies the setup's
        // margins itself.
        page = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull())
            page = info.defaultPageSize().size(QPageSize::Millimeter);
    }
    return GetPrintRect(setup, page);
}

} // namespace qor
