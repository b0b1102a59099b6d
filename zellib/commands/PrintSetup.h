// The process-wide print setup that all graph printing reads, and the print dialog through
// which PRINTDIALOG changes it. The dialog belongs to the window layer, which installs it;
// without one (no desktop) PRINTDIALOG reports a cancelled dialog.
#pragma once

#include <string>

namespace qor {

struct SPrintSetup {
    int options[4] = { 1, 1, 1, 2 }; // read by graph printing
    std::wstring printerName; // empty: the default printer
    int orientation = 1; // 0 portrait, 1 landscape
    int sizeMode = 0; // 0 to 5
    float scale = 1.0f; // set by the print dialog only
    float margins[4] = { 1.0f, 1.0f, 1.0f, 1.0f }; // left, right, top, bottom in cm
    float extensions[2] = { 20.0f, 15.0f }; // width and height in cm
};

// The record, made with its defaults on first use. Shared by all shells and graphs without a
// lock, as printing has always used it.
SPrintSetup* GetPrintSetup();

struct SReferenceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class CPrintDialogService {
public:
    virtual ~CPrintDialogService() = default;
    // Shows the graph print dialog with setup's values, modal over the foreground window,
    // with reference as the aspect-ratio rectangle; OK stores the choices into setup and
    // gives true, cancel gives false. Called from a shell thread.
    virtual bool ShowPrintDialog(SPrintSetup& setup, const SReferenceRect& reference) = 0;

    // The service in use, or null when none is installed.
    static CPrintDialogService* Instance();
    // Installs a service (null removes it) and returns the previous one; the caller keeps
    // ownership.
    static CPrintDialogService* Install(CPrintDialogService* service);
};

} // namespace qor
