/*
 * Keeps the atom prototypes in one list owned by the process-wide registry and finds them by a
 * linear search, which Add also uses to refuse a second entry of the same name.
 */
#include "runtime/spu/AtomRegistry.h"

#include "base/shell/IdList.h"
#include "base/text/TextUtils.h"
#include "runtime/spu/SPAtom.h"

namespace qor {

bool CAtomPrototypeRegistry::Add(std::wstring_view name, std::unique_ptr<CSPAtom> prototype)
{
    // The prototype was passed by value, so a refused one is destroyed when the call returns.
    if (!prototype || !prototype->IsPrototype() || name.empty() || Find(name))
        return false;
    m_prototypes.push_back(SEntry { std::wstring(name), std::move(prototype) });
    return true;
}

const CSPAtom* CAtomPrototypeRegistry::Find(std::wstring_view name) const
{
    for (const SEntry& entry : m_prototypes)
        if (EqualIdNames(entry.name, name))
            return entry.prototype.get();
    return nullptr;
}

void CAtomPrototypeRegistry::Clear()
{
    m_prototypes.clear();
}

CAtomPrototypeRegistry& AtomPrototypeRegistry()
{
    static CAtomPrototypeRegistry registry;
    return registry;
}

const CSPAtom* FindAtomPrototype(std::wstring_view name)
{
    return AtomPrototypeRegistry().Find(name);
}

} // namespace qor
