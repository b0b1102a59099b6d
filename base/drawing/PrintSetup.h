// The process-wide print setup: one record that the print settings commands, the print
// dialog and every graph and display printout read and change, behind one lock.
#pragma once

#include <mutex>
#include <string>

namespace qor {

// Size modes of a printout.
enum PrintSizeMode : int {
    PRINT_FULL_PAGE,
    PRINT_HALF_PAGE,
    PRINT_QUARTER_PAGE,
    PRINT_CUSTOM_WIDTH,
    PRINT_CUSTOM_HEIGHT,
    PRINT_FULL_CUSTOM
};

struct SPrintSetup {
    int options[4] = { 1, 1, 1, 2 };
    // Empty: the default printer. A name ending in ".pdf" writes a PDF file at that path.
    std::wstring printerName;
    int orientation = 1; // 0 portrait, 1 landscape
    int sizeMode = PRINT_FULL_PAGE;
    float headerHeight = 1.0f; // centimetres
    float margins[4] = { 1.0f, 1.0f, 1.0f, 1.0f }; // left, right, top, bottom in centimetres
    float extensions[2] = { 20.0f, 15.0f }; // width and height in centimetres
};

// The record, made with its defaults on first use; read and change it only while holding
// GetPrintSetupLock.
SPrintSetup* GetPrintSetup();
std::mutex& GetPrintSetupLock();

// A copy of the record taken under its lock.
SPrintSetup CopyPrintSetup();

} // namespace qor
