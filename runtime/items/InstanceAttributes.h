// The attribute queries and the description of INSTANCE items. The class chain is read under
// the environment's lock. Shell thread.
#pragma once

#include <span>
#include <string>

namespace qor {

class CItemHost;
class CShellInstance;

// With words (never empty) the attribute's text, with null words the item's description; an
// unknown attribute leaves text empty, a word that is no attribute reads the member of that
// name.
void GetInstanceAttribute(CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words,
    CShellInstance& instance);

} // namespace qor
