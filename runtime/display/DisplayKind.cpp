/*
 * Registers the DISPLAY and GRAPH item kinds and carries out the deletion of their items. Each row
 * ties a keyword to its tables, help texts and callbacks; the command callbacks turn the item's
 * node into its object and pass the words on. Displays, graphs and dialogs are separate items of
 * the host, so their ties are found by searching: a graph belongs to the display whose layout
 * holds it, a dialog to the display it names. Deletion relies on this, removing item nodes first
 * and then acting on the window objects.
 */
#include "runtime/display/DisplayKind.h"

#include "base/codes/ErrorCodes.h"
#include "runtime/display/DialogKind.h"
#include "runtime/display/DisplayCommand.h"
#include "runtime/display/DisplayHelp.h"
#include "runtime/display/DisplayService.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GraphCommand.h"
#include "runtime/display/GraphHelp.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/LayoutGraphs.h"
#include "runtime/display/ShellDisplay.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"

namespace qor {

namespace {

// Fits DisplayCommand to the callback signature of the row; the node's object is looked up here,
// so the command code works on a CSPDisplay.
int DisplayItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return DisplayCommand(host, call.argv, call.optv, ItemCast<CSPDisplay>(call.node));
}

int GraphItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return GraphCommand(host, call.argv, call.optv, ItemCast<CGraphWindow>(call.node));
}

// Events of a window that hosts a script dialog belong to the dialog's MENU item.
SIdNode* DisplayEventSender(CItemHost& host, SIdNode& node)
{
    const auto* display = ItemCast<CSPDisplay>(&node);
    const CSPDialog* dialog = display && HostsDialog(*display) ? display->GetDialog() : nullptr;
    if (!dialog)
        return nullptr;
    for (SIdNode* menu = host.NextItemOfKind(nullptr, ITEM_ANY); menu;
         menu = host.NextItemOfKind(menu, ITEM_ANY)) {
        // The first item that holds the dialog decides: when it is of a kind other than MENU the
        // result is null and the search ends.
        if (ItemObjectOf(menu) == dialog)
            return ItemKindOf(menu->value) == ITEM_MENU ? menu : nullptr;
    }
    return nullptr;
}

} // namespace

CSPDisplay* FindGraphDisplay(CItemHost& host, const CGraphWindow* graph)
{
    // Goes through the display items alone, so a display whose node has already been removed is
    // not found, even if its layout still holds the graph.
    for (SIdNode* node = host.NextItemOfKind(nullptr, ITEM_DISPLAY); node;
         node = host.NextItemOfKind(node, ITEM_DISPLAY)) {
        auto* display = ItemCast<CSPDisplay>(node);
        if (display && FindLayoutGraphIndex(display->GetSnapshot().layout, graph) >= 0)
            return display;
    }
    return nullptr;
}

int ReleaseDisplayItem(CItemHost& host, SIdNode* node)
{
    // The object is taken from the node before the node is removed; after the removal only the
    // object pointer is used.
    auto* display = ItemCast<CSPDisplay>(node);
    host.RemoveItemNode(node);
    if (!display)
        return 0;
    // The graphs on the display and the dialogs in it go with it.
    const SDisplayLayout layout = display->GetSnapshot().layout;
    for (SIdNode* item = host.NextItemOfKind(nullptr, ITEM_GRAPH); item;) {
        // The successor is fetched while item is still in the host, because the search goes on
        // from a node that may be removed in this pass.
        SIdNode* next = host.NextItemOfKind(item, ITEM_GRAPH);
        if (FindLayoutGraphIndex(layout, ItemCast<CGraphWindow>(item)) >= 0)
            host.RemoveItemNode(item);
        item = next;
    }
    // Dialogs are not in the layout; each names its display, so the match is by that pointer.
    for (SIdNode* item = host.NextItemOfKind(nullptr, ITEM_MENU); item;) {
        SIdNode* next = host.NextItemOfKind(item, ITEM_MENU);
        const auto* dialog = ItemCast<CSPDialog>(item);
        if (dialog && dialog->GetDisplay() == display)
            host.RemoveItemNode(item);
        item = next;
    }
    // No event reaches the shell from here on; the window goes once it is idle.
    display->SetShell(nullptr);
    if (CDisplayService* service = CDisplayService::Instance())
        service->EndDisplay(display);
    return 0;
}

// Removes the graph's node, then has the display delete the graph window. The display is looked up
// among the DISPLAY items, so the lookup still works once the graph's own node is gone. A graph
// that no layout holds needs no more than the removal.
int ReleaseGraphItem(CItemHost& host, SIdNode* node)
{
    auto* graph = ItemCast<CGraphWindow>(node);
    host.RemoveItemNode(node);
    if (CSPDisplay* display = graph ? FindGraphDisplay(host, graph) : nullptr)
        CShellDisplay(display).DeleteGraph(graph);
    return 0;
}

bool RegisterDisplayKinds(CItemKindRegistry& registry)
{
    const SItemKind rows[] = {
        {
            .kind = ITEM_DISPLAY,
            .keyword = L"DISPLAY",
            .namePrefix = L"D",
            .commands = KeywordTableId::DisplayCommands,
            .attributes = KeywordTableId::DisplayAttributes,
            .help = L"Works on a DISPLAY item: its size, axes, frame, legend, title, graphs, tool bars, "
                    L"pop-up menus and printing.",
            .commandHelp = DisplayCommandHelp(),
            .attributeHelp = DisplayAttributeHelp(),
            .newHelp = kDisplayNewHelp,
            .make = &NewDisplayItem,
            .newOptions = L"rRusgdfjidomUSGDFJIDOM",
            .command = &DisplayItemCommand,
            .attribute = &GetDisplayAttribute,
            .describe = &DescribeDisplay,
            .release = &ReleaseDisplayItem,
            .eventSender = &DisplayEventSender,
        },
        {
            .kind = ITEM_GRAPH,
            .keyword = L"GRAPH",
            .namePrefix = L"G",
            .commands = KeywordTableId::GraphCommands,
            .attributes = KeywordTableId::GraphAttributes,
            .help = L"Works on a GRAPH item: its axes, scales, cursors, markers, legend, title, play cursor "
                    L"and printing.",
            .commandHelp = GraphCommandHelp(),
            .attributeHelp = GraphAttributeHelp(),
            .newHelp = kGraphNewHelp,
            .make = &NewGraphItem,
            .newOptions = L"iIusgsaocUSGSAOCnNbB",
            .command = &GraphItemCommand,
            .attribute = &GetGraphAttribute,
            .describe = &DescribeGraph,
            .release = &ReleaseGraphItem,
        },
    };
    bool all = true;
    // Add stands to the left of && so that it runs for each row even after an earlier one failed;
    // swapped, a refused DISPLAY row would keep GRAPH from being registered.
    for (const SItemKind& row : rows)
        all = registry.Add(row) && all;
    // The dialog kind comes first in the expression for the same reason: it is registered whatever
    // became of the two rows.
    return RegisterDialogKind(registry) && all;
}

} // namespace qor
