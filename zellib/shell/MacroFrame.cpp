/*
 * Each frame either owns a variable store or borrows the one of the frame below, and m_variables
 * points at whichever applies. A borrowing frame must therefore go before the frame that lends the
 * store.
 */
#include "zellib/shell/MacroFrame.h"

namespace qor {

CMacroFrame::CMacroFrame(CMacroFrame* previous, bool shareVariables)
    : m_previous(previous)
    , m_sharesVariables(previous && shareVariables)
{
    if (m_sharesVariables) {
        m_variables = &previous->GetVariables();
    } else {
        m_ownVariables = std::make_unique<CShellVar>();
        m_variables = m_ownVariables.get();
    }
}

CMacroFrame::CMacroFrame(CShellInstance* instance, CMacroFrame* previous)
    : m_previous(previous)
    , m_sharesVariables(false)
    , m_ownVariables(std::make_unique<CShellVar>())
    , m_variables(m_ownVariables.get())
    , m_instance(instance)
{
}

CMacroFrame::~CMacroFrame() = default;

} // namespace qor
