/*
 * Stores each variable as a list node whose untyped data pointer owns a heap-allocated
 * std::wstring. Code that takes a node out must delete that text itself: Set does so for an empty
 * value, the destructor for all that remain. The list is read and changed only under m_lock, and
 * Get returns a copy so that its result stays valid after the lock is released.
 */
#include "zellib/shell/ShellVar.h"

#include <memory>

namespace qor {

CShellVar::~CShellVar()
{
    CriticalSectionLock hold(m_lock);
    for (SIdNode* node = m_list.GetHead(); node; node = node->next)
        delete static_cast<std::wstring*>(node->data);
    m_list.RemoveAll();
}

std::wstring CShellVar::Get(std::wstring_view name) const
{
    if (name.empty())
        return {};
    CriticalSectionLock hold(m_lock);
    const SIdNode* node = m_list.FindN(name, 0);
    return node ? ValueOf(node) : std::wstring();
}

bool CShellVar::Exists(std::wstring_view name) const
{
    if (name.empty())
        return false;
    CriticalSectionLock hold(m_lock);
    return m_list.FindN(name, 0) != nullptr;
}

void CShellVar::Set(std::wstring_view name, std::wstring_view value)
{
    if (name.empty())
        return;
    CriticalSectionLock hold(m_lock);
    SIdNode* node = m_list.FindN(name, 0);
    if (value.empty()) {
        if (node)
            delete static_cast<std::wstring*>(m_list.Remove(node));
        return;
    }
    if (node) {
        // Assigning in place keeps the variable's position in the creation order that ListNames
        // and ForEach report.
        static_cast<std::wstring*>(node->data)->assign(value);
        return;
    }
    // The unique_ptr keeps the text until Add succeeds, so a failed add frees it.
    auto text = std::make_unique<std::wstring>(value);
    if (m_list.Add(name, text.get(), 0))
        text.release();
}

void CShellVar::ListNames(std::wstring& text, wchar_t prefix) const
{
    CriticalSectionLock hold(m_lock);
    for (const SIdNode* node = m_list.GetHead(); node; node = node->next) {
        if (!text.empty())
            text += L' ';
        if (prefix)
            text += prefix;
        text += node->Name();
    }
}

int CShellVar::GetCount() const
{
    CriticalSectionLock hold(m_lock);
    return m_list.GetCount();
}

void CShellVar::ForEach(const std::function<void(std::wstring_view, const std::wstring&)>& visit) const
{
    CriticalSectionLock hold(m_lock);
    for (const SIdNode* node = m_list.GetHead(); node; node = node->next)
        visit(node->Name(), ValueOf(node));
}

} // namespace qor
