// A store of script variables (name -> text) guarded by its own critical section: the global
// variables of the environment, the variables of a shell, the locals of a macro frame and the
// members of a class instance. A variable set to the empty text does not exist.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Sync.h"
#include "zellib/shell/IdList.h"

namespace qor {

class CShellVar {
public:
    CShellVar() = default;
    ~CShellVar();
    CShellVar(const CShellVar&) = delete;
    CShellVar& operator=(const CShellVar&) = delete;

    // A copy of the variable's text taken under the lock; empty for an empty name or a
    // variable that does not exist. Any thread.
    std::wstring Get(std::wstring_view name) const;
    // True when the variable exists (has a non-empty value).
    bool Exists(std::wstring_view name) const;
    // Nothing for an empty name. A non-empty value replaces or adds the variable; an empty
    // one removes it. Any thread.
    void Set(std::wstring_view name, std::wstring_view value);
    // Appends every name in creation order, separated by single blanks (none before the
    // first when text was empty), each preceded by prefix when prefix is not 0.
    void ListNames(std::wstring& text, wchar_t prefix) const;
    int GetCount() const;
    // Calls visit(name, value) for every variable in creation order, under the lock.
    void ForEach(const std::function<void(std::wstring_view, const std::wstring&)>& visit) const;

private:
    static const std::wstring& ValueOf(const SIdNode* node)
    {
        return *static_cast<const std::wstring*>(node->data);
    }

    mutable CriticalSection m_lock;
    CIdNameList m_list; // data: an owned std::wstring
};

} // namespace qor
