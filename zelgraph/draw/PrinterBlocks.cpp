/*
 * Builds the name and mode records for a printer name, changes a mode's orientation, and
 * translates between Qt page sizes and paper codes. GetPrinterSetupBlocks fills both records, from
 * fixed values for a PDF path or from QPrinterInfo otherwise. SetPrinterOrientation then works on
 * such a mode, using the device name stored in the names record to find the printer again. Paper
 * dimensions travel as a code, or as code 256 with explicit tenths of a millimetre, and
 * GetPaperSizeCm turns either form into centimetres.
 */
#include "zelgraph/draw/PrinterBlocks.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "zelgraph/draw/PrintSetup.h"

namespace qor {

namespace {

// Links one Qt size to one code, for lookups from Qt's side only.
struct PageSizeCode {
    QPageSize::PageSizeId id;
    int code;
};

// Qt's page sizes of the paper codes (the sizes agree with the paper table; Qt's folio is
// 210 x 330 mm, not the table's 8.5 x 13 inches, which is the German legal fanfold).
constexpr PageSizeCode kPageSizeCodes[] = {
    { QPageSize::Letter, 1 },
    { QPageSize::Tabloid, 3 },
    { QPageSize::Ledger, 4 },
    { QPageSize::Legal, 5 },
    { QPageSize::Statement, 6 },
    { QPageSize::ExecutiveStandard, 7 },
    { QPageSize::A3, 8 },
    { QPageSize::A4, 9 },
    { QPageSize::A5, 11 },
    { QPageSize::B4, 12 },
    { QPageSize::JisB5, 13 },
    { QPageSize::Quarto, 15 },
    { QPageSize::Imperial10x14, 16 },
    { QPageSize::Note, 18 },
    { QPageSize::Envelope9, 19 },
    { QPageSize::Comm10E, 20 },
    { QPageSize::Envelope11, 21 },
    { QPageSize::Envelope12, 22 },
    { QPageSize::Envelope14, 23 },
    { QPageSize::AnsiC, 24 },
    { QPageSize::AnsiD, 25 },
    { QPageSize::AnsiE, 26 },
    { QPageSize::DLE, 27 },
    { QPageSize::C5E, 28 },
    { QPageSize::EnvelopeC3, 29 },
    { QPageSize::EnvelopeC4, 30 },
    { QPageSize::EnvelopeC6, 31 },
    { QPageSize::EnvelopeC65, 32 },
    { QPageSize::EnvelopeB4, 33 },
    { QPageSize::EnvelopeB5, 34 },
    { QPageSize::EnvelopeB6, 35 },
    { QPageSize::EnvelopeItalian, 36 },
    { QPageSize::EnvelopeMonarch, 37 },
    { QPageSize::EnvelopePersonal, 38 },
    { QPageSize::FanFoldUS, 39 },
    { QPageSize::FanFoldGerman, 40 },
    { QPageSize::FanFoldGermanLegal, 41 },
};

// Must accept the same names as the test in CreatePrinterDC, or a path could get a PDF printer
// there and be looked up as a system printer here. endsWith copes with names shorter than the
// suffix.
bool IsPdfName(const std::wstring& name)
{
    return QString::fromStdWString(name).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

void SetPaper(SPrinterMode& mode, const QPageSize& page)
{
    mode.paperSize = PaperCodeOfPageSize(page.id());
    // Cleared first so that a paper with a code of its own carries no leftover user dimensions.
    mode.paperWidth = mode.paperLength = 0;
    if (mode.paperSize == DMPAPER_USER) {
        const QSizeF mm = page.size(QPageSize::Millimeter);
        // Rounded rather than truncated, so a conversion that lands just under a whole tenth, such
        // as 2099.9, still gives 2100.
        mode.paperWidth = static_cast<int>(std::lround(mm.width() * 10));
        mode.paperLength = static_cast<int>(std::lround(mm.height() * 10));
        // Added to the bits already set, so the orientation and paper code stay marked as valid
        // alongside the dimensions.
        mode.fields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    }
}

// The printer of a name: the PDF file printer for a ".pdf" path, else the named printer
// (empty: the default); null info for an unknown one.
QPrinterInfo PrinterOf(const std::wstring& name)
{
    return name.empty() ? QPrinterInfo::defaultPrinter()
                        : QPrinterInfo::printerInfo(QString::fromStdWString(name));
}

} // namespace

int PaperCodeOfPageSize(QPageSize::PageSizeId id)
{
    for (const PageSizeCode& row : kPageSizeCodes)
        if (row.id == id)
            return row.code;
    // Qt's custom size id has no row either, so it ends here and SetPaper stores the dimensions.
    return DMPAPER_USER;
}

bool GetPrinterSetupBlocks(const std::wstring& printerName, std::unique_ptr<SPrinterNames>* names,
    std::unique_ptr<SPrinterMode>* mode)
{
    if (!names || !mode)
        return false;
    // Both records are built aside and moved to the caller only at the end, so a failed lookup
    // leaves the caller's records as they were.
    auto newNames = std::make_unique<SPrinterNames>();
    auto newMode = std::make_unique<SPrinterMode>();
    if (IsPdfName(printerName)) {
        // Device and output both hold the path; orientation stays at its portrait default and
        // isDefault stays false.
        newNames->driver = L"PDF";
        newNames->device = printerName;
        newNames->output = printerName;
        newMode->deviceName = printerName;
        SetPaper(*newMode, QPageSize(QPageSize::A4));
    } else {
        const QPrinterInfo info = PrinterOf(printerName);
        if (info.isNull())
            return false;
        newNames->driver = info.makeAndModel().toStdWString();
        newNames->device = info.printerName().toStdWString();
        newNames->output = info.location().toStdWString();
        newNames->isDefault = info.isDefault();
        // Taken from the printer found, so an empty request ends up with the default printer's
        // actual name.
        newMode->deviceName = newNames->device;
        // QPrinterInfo does not report an orientation, so a temporary QPrinter is made just to
        // read its page layout.
        const QPrinter printer(info);
        newMode->orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
            ? DMORIENT_LANDSCAPE
            : DMORIENT_PORTRAIT;
        // A printer may report no valid default page; A4 then stands in.
        SetPaper(
            *newMode, info.defaultPageSize().isValid() ? info.defaultPageSize() : QPageSize(QPageSize::A4));
    }
    *names = std::move(newNames);
    *mode = std::move(newMode);
    return true;
}

bool SetPrinterOrientation(SPrinterMode& mode, const SPrinterNames& names, int orientation)
{
    // Assigned, not combined: the paper bits are dropped, so only the orientation is marked. Both
    // assignments precede the checks and therefore remain when the result is false.
    mode.fields = DM_ORIENTATION;
    mode.orientation = orientation;
    if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
        return false;
    if (IsPdfName(names.device))
        return true; // the file printer takes either orientation
    // Every printer the printing system knows turns its pages (Qt rotates the page layout).
    return !PrinterOf(names.device).isNull();
}

QSizeF GetPaperSizeCm(const SPrinterMode& mode)
{
    // The arguments go width first, although the record declares length first. Code 1000 by 1500
    // tenths with paper code 256 gives 10 x 15 cm.
    return GetPaperSizeCm(mode.paperSize, mode.paperWidth, mode.paperLength);
}

} // namespace qor
