// The graph print dialog (printer or PDF file, orientation, size mode, margins, extensions
// and a page preview), shown on the GUI thread while the asking shell waits.
// Without a display no dialog can be shown, and the dialog confirms the setup as it stands
// (the default printer unless a script named one).
#pragma once

#include "runtime/display/PrintDialogService.h"

namespace qor {

class CQtPrintDialog final : public CPrintDialogService {
public:
    explicit CQtPrintDialog(bool headless)
        : m_headless(headless)
    {
    }
    bool ShowPrintDialog(SPrintSetup& setup, const SReferenceRect& reference, CItemObject* target) override;

private:
    bool m_headless;
};

} // namespace qor
