// A printer's setup as two small records: its names (driver, device, output port) and its
// mode (orientation, paper code and user paper size), read from the printing system for a
// printer name. A name ending in ".pdf" is the PDF file printer, as for CreatePrinterDC.
#pragma once

#include <QPageSize>
#include <QSizeF>
#include <memory>
#include <string>

namespace qor {

// Field bits of a printer mode: which of its fields a merge takes.
inline constexpr unsigned DM_ORIENTATION = 0x1;
inline constexpr unsigned DM_PAPERSIZE = 0x2;
inline constexpr unsigned DM_PAPERLENGTH = 0x4;
inline constexpr unsigned DM_PAPERWIDTH = 0x8;
inline constexpr int DMORIENT_PORTRAIT = 1;
inline constexpr int DMORIENT_LANDSCAPE = 2;
inline constexpr int DMPAPER_A4 = 9;
inline constexpr int DMPAPER_USER = 256;

struct SPrinterNames {
    std::wstring driver;
    std::wstring device;
    std::wstring output;
    bool isDefault = false;
};

struct SPrinterMode {
    std::wstring deviceName;
    unsigned fields = DM_ORIENTATION | DM_PAPERSIZE;
    int orientation = DMORIENT_PORTRAIT;
    int paperSize = DMPAPER_A4;
    // Tenths of a millimetre; used with paper code 256.
    int paperLength = 0;
    int paperWidth = 0;
};

// False, with both records left alone, when a record is missing or the printer is unknown.
bool GetPrinterSetupBlocks(const std::wstring& printerName, std::unique_ptr<SPrinterNames>* names,
    std::unique_ptr<SPrinterMode>* mode);
// Sets the mode's orientation (DMORIENT_*) as its only field, then merges it with what the
// printer named in names accepts; false when that printer is unknown (the mode keeps the new
// orientation) or the orientation is neither.
bool SetPrinterOrientation(SPrinterMode& mode, const SPrinterNames& names, int orientation);
// Width and height in centimetres of the mode's paper (code 256: its own width and length).
QSizeF GetPaperSizeCm(const SPrinterMode& mode);

// The paper code of a page size; 256 for a size without one.
int PaperCodeOfPageSize(QPageSize::PageSizeId id);

// A new copy of a block; null for null.
template <class T> std::unique_ptr<T> CopyGlobalBlock(const T* block)
{
    return block ? std::make_unique<T>(*block) : nullptr;
}

} // namespace qor
