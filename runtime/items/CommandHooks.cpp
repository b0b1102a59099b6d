/*
 * Keeps one handler per hook in a single registry built on first use; the first handler installed
 * for a hook stays until Clear empties the table.
 */
#include "runtime/items/CommandHooks.h"

namespace qor {

bool CCommandHookRegistry::Add(CommandHook hook, CommandHookHandler handler)
{
    const auto index = static_cast<std::size_t>(hook);
    if (!handler || index >= m_handlers.size() || m_handlers[index])
        return false;
    m_handlers[index] = handler;
    return true;
}

CCommandHookRegistry& CommandHookRegistry()
{
    static CCommandHookRegistry registry;
    return registry;
}

CommandHookHandler FindCommandHook(CommandHook hook)
{
    return CommandHookRegistry().Find(hook);
}

} // namespace qor
