/*
 * Turns the names in an expression into numbers held by tables, number items and output ports, in
 * place where possible. BeginEvaluation locks the ports first; ViewPort then serves them from
 * m_locked, and when it returns false ReadPort can still deliver a copy. Table views are kept
 * alive in m_gathered, so pointers handed out last until the destructor, which also releases the
 * ports.
 */
#include "interp/commands/ShellEvalResolver.h"

#include <algorithm>
#include <functional>

#include "eval/core/ExEvalChars.h"
#include "interp/shell/Shell.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"

namespace qor {

namespace {

CShellTable* TableOf(const SIdNode* node)
{
    return ItemCast<CShellTable>(node);
}

} // namespace

bool CShellEvalResolver::MayNameItem(std::wstring_view name)
{
    // The whole name is tried first, then the part before the first dot: "a.b" passes if an item
    // "a" exists, while ".b" has no item part and fails.
    if (m_shell.FindItemNode(name, ITEM_ANY))
        return true;
    const std::size_t dot = name.find(L'.');
    return dot != std::wstring_view::npos && dot > 0 && m_shell.FindItemNode(name.substr(0, dot), ITEM_ANY);
}

void CShellEvalResolver::BeginEvaluation(std::wstring_view text)
{
    // Locks from an earlier call are still held, and adding more now could break the address
    // order.
    if (!m_locked.empty())
        return;
    std::vector<CSPOut*> ports;
    ForEachEvalNameWord(text, [&](std::wstring_view name) {
        if (!MayNameItem(name))
            return;
        CSPOut* port = m_shell.GetInputPort(name);
        if (port && !port->IsSynchronized())
            ports.push_back(port);
    });
    // One order for all evaluations: that of the outputs' addresses.
    std::sort(ports.begin(), ports.end(), std::less<CSPOut*>());
    // Sorting has put equal ports side by side; a port left in twice would be locked and later
    // unlocked twice.
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    // Room is made before any lock is taken, so that recording a held lock cannot fail on
    // allocation and leave it without an unlock.
    m_locked.reserve(ports.size());
    for (CSPOut* port : ports)
        if (const CSPData* data = port->Lock())
            m_locked.emplace_back(port, data);
}

bool CShellEvalResolver::FindTable(std::wstring_view name, qorNumber& value, EvalSource& source)
{
    const qorNumber* numbers = nullptr;
    if (!ViewTable(name, numbers, source))
        return false;
    if (numbers)
        value = *numbers;
    else
        value.Free();
    return true;
}

bool CShellEvalResolver::ViewTable(std::wstring_view name, const qorNumber*& value, EvalSource& source)
{
    value = nullptr;
    SIdNode* node = m_shell.FindItemNode(name, ITEM_TABLE);
    if (!node)
        return false;
    CShellTable* table = TableOf(node);
    source = node;
    // Both node and table must match, since a node can hold a different table after a write-back.
    auto found = std::find_if(m_gathered.begin(), m_gathered.end(),
        [node, table](const SGathered& g) { return g.node == node && g.table == table; });
    if (found == m_gathered.end()) {
        std::shared_ptr<const qorNumber> numbers;
        {
            CShellTableLock hold(*table);
            numbers = table->GetNumbers();
        }
        found = m_gathered.insert(m_gathered.end(), SGathered { node, table, std::move(numbers) });
    }
    // A table without valid numbers still counts as found, with a null value. The pointer leads to
    // the shared numbers, not into the vector, so later insertions leave it intact.
    value = found->numbers->IsValid() ? found->numbers.get() : nullptr;
    return true;
}

bool CShellEvalResolver::FindNumberItem(std::wstring_view name, const qorNumber*& value)
{
    const SIdNode* node = m_shell.FindItemNode(name, ITEM_NUMBER);
    if (!node)
        return false;
    // The evaluation runs on this shell's thread and changes no number item, so the item's
    // value is read where it is, also when it shares the numbers of the item it came from.
    value = ItemNumberViewOf(node);
    return true;
}

bool CShellEvalResolver::ReadPort(std::wstring_view name, qorNumber& value)
{
    // Freed first, so an unknown port leaves no old numbers behind.
    value.Free();
    CSPOut* port = m_shell.GetInputPort(name);
    if (!port)
        return false;
    CSPData data;
    CopyOutputData(*port, data);
    return value.FromTaggedValue(data, -1, -1);
}

bool CShellEvalResolver::ViewPort(std::wstring_view name, const qorNumber*& value)
{
    value = nullptr;
    CSPOut* port = m_shell.GetInputPort(name);
    if (!port)
        return false;
    auto held
        = std::find_if(m_locked.begin(), m_locked.end(), [port](const auto& l) { return l.first == port; });
    if (held == m_locked.end()) {
        if (port->IsSynchronized())
            return false;
        m_locked.reserve(m_locked.size() + 1);
        // With other outputs held, a wait here could close a cycle with another evaluation.
        const CSPData* data = m_locked.empty() ? port->Lock() : port->TryLock();
        if (!data)
            return false; // synchronised meanwhile, or busy: read as a copy
        held = m_locked.emplace(m_locked.end(), port, data);
    }
    value = held->second->GetNumeric();
    return true;
}

CShellEvalResolver::~CShellEvalResolver()
{
    for (auto it = m_locked.rbegin(); it != m_locked.rend(); ++it)
        it->first->Unlock(false);
}

int CShellEvalResolver::ReplaceTable(EvalSource source, const qorNumber& value)
{
    auto* node = static_cast<SIdNode*>(source);
    if (!node || ItemKindOf(node->value) != ITEM_TABLE)
        return 7;
    // The new table is built before anything changes, so a failure returns 1 with the old item
    // intact.
    CShellTablePtr table
        = CShellTable::CShellTableFromData(&m_shell, value, false, L"X", value.GetRows() + 2, -1);
    if (!table)
        return 1;
    // Fetched now, because after the replacement the node leads to the new table.
    CShellTable* old = TableOf(node);
    // Clearing the node keeps the old numbers alive but unmatched, even if a later table gets the
    // same address.
    for (SGathered& gathered : m_gathered)
        if (gathered.node == node)
            gathered.node = nullptr;
    m_shell.ReplaceItemObject(*node, table.release());
    old->ReleaseShare();
    return 0;
}

} // namespace qor
