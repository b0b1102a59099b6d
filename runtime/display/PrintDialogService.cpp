/*
 * The print dialog in use is kept in one atomic pointer, so threads can read it while another
 * swaps it.
 */
#include "runtime/display/PrintDialogService.h"

#include <atomic>
#include <memory>

namespace qor {

namespace {

std::atomic<CPrintDialogService*> g_printDialog { nullptr };

} // namespace

CPrintDialogService* CPrintDialogService::Instance()
{
    return g_printDialog.load();
}

CPrintDialogService* CPrintDialogService::Install(CPrintDialogService* service)
{
    return g_printDialog.exchange(service);
}

} // namespace qor
