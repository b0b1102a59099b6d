// What the attribute queries of several item kinds share.
#pragma once

#include <string>

namespace qor {

class CShellItem;

// "X%.08lX" of the identity of the shell that owns item, as the SHELL attributes and the
// descriptions write it; the identity 0 once that shell has gone.
std::wstring FormatOwningShell(const CShellItem& item);

} // namespace qor
