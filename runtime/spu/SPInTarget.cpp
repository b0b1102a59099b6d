/*
 * Records which inputs are bound to which window, so that a window that goes away can detach them
 * all. The map hands over a window's whole list in one step, and the inputs are then detached one
 * by one.
 */
#include "runtime/spu/SPInTarget.h"

#include <algorithm>

#include "runtime/spu/SPIn.h"

namespace qor {

void CSPInWindow::DetachBoundInputs()
{
    // Take has already removed the window's entry, so the loop runs on a private list with the
    // map's lock free, and a repeated call finds nothing.
    for (CSPIn* input : InputWindowMap().Take(this))
        input->DetachFromWindow(this);
}

CSPInWindow::~CSPInWindow()
{
    DetachBoundInputs();
}

void CInputWindowMap::Add(CSPInWindow* window, CSPIn* input)
{
    std::lock_guard hold(m_lock);
    std::vector<CSPIn*>& inputs = m_inputs[window];
    if (inputs.capacity() == 0)
        inputs.reserve(10);
    inputs.push_back(input);
}

void CInputWindowMap::Remove(CSPInWindow* window, CSPIn* input)
{
    std::lock_guard hold(m_lock);
    const auto entry = m_inputs.find(window);
    if (entry == m_inputs.end())
        return;
    std::vector<CSPIn*>& inputs = entry->second;
    // Drops every occurrence of the input, also when it was added twice.
    inputs.erase(std::remove(inputs.begin(), inputs.end(), input), inputs.end());
    if (inputs.empty())
        m_inputs.erase(entry);
}

std::vector<CSPIn*> CInputWindowMap::Take(CSPInWindow* window)
{
    std::lock_guard hold(m_lock);
    const auto entry = m_inputs.find(window);
    if (entry == m_inputs.end())
        return {};
    std::vector<CSPIn*> inputs = std::move(entry->second);
    m_inputs.erase(entry);
    return inputs;
}

std::size_t CInputWindowMap::Count(const CSPInWindow* window) const
{
    std::lock_guard hold(m_lock);
    const auto entry = m_inputs.find(window);
    return entry == m_inputs.end() ? 0 : entry->second.size();
}

CInputWindowMap& InputWindowMap()
{
    static CInputWindowMap map;
    return map;
}

} // namespace qor
