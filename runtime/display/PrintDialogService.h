// The print dialog through which PRINTDIALOG and the copy/print/save operations of the window
// proxies change the process-wide print setup. The dialog belongs to the window layer, which
// installs it; without one (no desktop) the dialog counts as cancelled.
#pragma once

#include <string>

#include "base/PrintSetup.h"

namespace qor {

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
