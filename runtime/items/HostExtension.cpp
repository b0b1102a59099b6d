/*
 * Builds the extension states of environments and shells from the registered kinds and passes list
 * queries on to the states. Registration has to come first: a constructor goes through the
 * registry once, so a kind added later gets no state in owners that already exist. An
 * environment's states must be made before those of its shells, because a shell's maker is handed
 * the environment state of the same kind.
 */
#include "runtime/items/HostExtension.h"

#include <algorithm>

namespace qor {

CIdList* CEnvironmentExtension::GetList(int, std::wstring*)
{
    return nullptr;
}

bool CEnvironmentExtension::GetListRows(int, std::vector<std::vector<std::wstring>>&)
{
    return false;
}

bool CHostExtensionRegistry::Add(const SHostExtensionKind& kind)
{
    const auto registered = GetKinds();
    // Kinds are compared by address, so a registered object has to stay in place while the
    // registry is in use.
    if (m_count == m_kinds.size() || std::ranges::find(registered, &kind) != registered.end())
        return false;
    m_kinds[m_count++] = &kind;
    return true;
}

void CHostExtensionRegistry::Clear()
{
    m_kinds = {};
    m_count = 0;
}

CHostExtensionRegistry& HostExtensionRegistry()
{
    static CHostExtensionRegistry registry;
    return registry;
}

CEnvironmentExtensions::CEnvironmentExtensions(CriticalSection& environmentLock)
{
    for (const SHostExtensionKind* kind : HostExtensionRegistry().GetKinds())
        if (kind->makeEnvironment)
            Add(*kind, kind->makeEnvironment(environmentLock));
}

CIdList* CEnvironmentExtensions::GetList(int number, std::wstring* name) const
{
    for (const auto& entry : States())
        if (CIdList* list = entry.second->GetList(number, name))
            return list;
    return nullptr;
}

bool CEnvironmentExtensions::GetListRows(int number, std::vector<std::vector<std::wstring>>& rows) const
{
    // Stops at the first state that returns true; later states are not asked.
    return std::ranges::any_of(
        States(), [&](const auto& entry) { return entry.second->GetListRows(number, rows); });
}

CShellExtensions::CShellExtensions(CItemHost& shell, const CEnvironmentExtensions* environment)
{
    for (const SHostExtensionKind* kind : HostExtensionRegistry().GetKinds())
        if (kind->makeShell)
            Add(*kind, kind->makeShell(shell, environment ? environment->Find(*kind) : nullptr));
}

} // namespace qor
