// The attribute queries of IP items (i[!LADDR] ... i[!EMSG]) and their one-line description.
#pragma once

#include <span>
#include <string>

namespace qor {

class CShellIP;

// With words: the attribute that words[0] names, its arguments after it; without: the
// description. Unknown attributes leave the text empty. Shell thread.
void GetIPAttribute(std::wstring& text, const std::span<const std::wstring>* words, CShellIP& ip);

} // namespace qor
