#include "runtime/items/ItemAttributes.h"

#include "platform/WideFormat.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"

namespace qor {

std::wstring FormatOwningShell(const CShellItem& item)
{
    // Every owner of an item is a shell, which answers its identity as a host.
    const auto* host = dynamic_cast<const CItemHost*>(item.GetOwner());
    return FormatW(L"X%.08lX", static_cast<unsigned long>(host ? host->GetId() : 0));
}

} // namespace qor
