// The output ports of a shell's items, by name: what a signal input can be connected to and
// what an assignment can read.
#include "interp/shell/Shell.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/ShellGraph.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

CSPOut* CShell::GetItemInputPort(std::wstring_view text, bool& synchronized, int* kind) const
{
    synchronized = false;
    const std::size_t dot = text.find(L'.');
    const std::wstring_view name = text.substr(0, dot);
    const SIdNode* node = name.empty() ? nullptr : FindItemNode(name, ITEM_ANY);
    if (!node)
        return nullptr;
    const int itemKind = ItemKindOf(node->value);
    if (kind)
        *kind = itemKind;
    if (itemKind == ITEM_VALUE)
        return node->data ? &ItemCast<CShellValue>(node)->GetOutput() : nullptr;
    if (dot == std::wstring_view::npos)
        return nullptr;
    const std::wstring_view part = text.substr(dot + 1);
    if (const CSPUnit* unit = ItemCast<CSPUnit>(node)) {
        CSPOut* output = unit->GetOutput(unit->FindOutputIndex(part));
        // Connections to an SPU's root outputs are synchronised.
        synchronized = output != nullptr;
        return output;
    }
    // A graph's outputs (its cursor read-out) through the graph's window.
    if (auto* graph = ItemCast<CGraphWindow>(node))
        return CShellGraph(graph).GetOutputByName(std::wstring(part));
    return nullptr;
}

CSPOut* CShell::GetInputPort(std::wstring_view text, int* kind) const
{
    bool synchronized = false;
    return GetItemInputPort(text, synchronized, kind);
}

} // namespace qor
