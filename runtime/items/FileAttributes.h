// The attribute queries and the description of FILE items. Each holds the item's lock while
// it reads. Shell thread.
#pragma once

#include <span>
#include <string>

namespace qor {

class CItemHost;
class CShellFile;

// With words (never empty) the attribute's text, with null words the item's description; an
// unknown attribute leaves text empty. The records of a binary data file come back as the
// name of a new number item of host.
void GetFileAttribute(
    CItemHost& host, std::wstring& text, const std::span<const std::wstring>* words, CShellFile& file);

} // namespace qor
