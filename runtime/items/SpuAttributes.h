// The attribute queries and the description of SPU items. They read the unit's own state;
// nothing is changed. Shell thread.
#pragma once

#include <span>
#include <string>

namespace qor {

class CItemHost;
class CSPUnit;

// With words (never empty) the attribute's text, with null words the item's description; an
// unknown attribute leaves text empty.
void GetSpuAttribute(const CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words,
    const CSPUnit& unit);

} // namespace qor
