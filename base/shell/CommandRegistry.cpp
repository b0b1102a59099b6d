/*
 * Holds the process-wide command rows and the name list built from them. SetShellCommandRows has
 * to run before RegisterShellCommands, which fills the list only while it is empty. Lookups take
 * no lock, so the list must be complete before shells use it.
 */
#include "base/shell/CommandRegistry.h"

#include <mutex>

#include "base/text/KeywordTable.h"

namespace qor {

namespace {

struct CommandTableState {
    std::mutex lock;
    std::span<const SShellCommandRow> rows;
    CIdNameList registry;
};

CommandTableState& State()
{
    // Created on the first call, so it does not depend on the order of static initialisation.
    static CommandTableState state;
    return state;
}

} // namespace

CIdNameList& GetShellCommandRegistry()
{
    return State().registry;
}

void SetShellCommandRows(std::span<const SShellCommandRow> rows)
{
    std::lock_guard<std::mutex> hold(State().lock);
    State().rows = rows;
}

void RegisterShellCommands()
{
    CommandTableState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.registry.IsEmpty())
        return;
    // The constness cast away here is restored in FindShellCommand.
    for (const SShellCommandRow& row : state.rows)
        state.registry.Add(row.name, const_cast<tCOMMAND_EX*>(row.command), 0);
}

const tCOMMAND_EX* FindShellCommand(std::wstring_view name)
{
    const SIdNode* node = State().registry.FindN(name, 0);
    return node ? static_cast<const tCOMMAND_EX*>(node->data) : nullptr;
}

int SelectCommandKeyword(const tCOMMAND_EX& command, std::wstring_view word)
{
    if (!command.hasSubKeywords || word.empty() || word.front() == L'*')
        return -1;
    return GetKeywordTable(command.subKeywords).FindOrIndex(word, 0, true);
}

} // namespace qor
