// The print dialog through which PRINTDIALOG and the copy/print/save operations of the window
// proxies change the process-wide print setup. The dialog belongs to the window layer, which
// installs it; without one (no desktop) the dialog counts as cancelled.
#pragma once

#include <string>

#include "base/drawing/PrintSetup.h"

namespace qor {

class CItemObject;

struct SReferenceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class CPrintDialogService {
public:
    virtual ~CPrintDialogService() = default;
    // Shows the graph print dialog with setup's values, with reference as the aspect-ratio
    // rectangle; OK stores the choices into setup and gives true, cancel gives false. With a
    // target (the display or graph window the dialog is for) the dialog is modal within the
    // target's display, which holds its posted messages meanwhile; without one (or when the
    // target's window is gone) it is modal over the foreground window. Called from a shell
    // thread; the dialog runs on the GUI thread.
    virtual bool ShowPrintDialog(SPrintSetup& setup, const SReferenceRect& reference, CItemObject* target)
        = 0;

    // The service in use, or null when none is installed.
    static CPrintDialogService* Instance();
    // Installs a service (null removes it) and returns the previous one; the caller keeps
    // ownership.
    static CPrintDialogService* Install(CPrintDialogService* service);
};

} // namespace qor
