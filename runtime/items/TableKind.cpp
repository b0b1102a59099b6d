// The TABLE kind's row: NEW TABLE makes a plain, extended, directory or parameter table.
#include <span>
#include <string>

#include "base/text/KeywordTables.h"
#include "runtime/items/ItemKindRows.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/TableAttributes.h"
#include "runtime/items/TableHelp.h"

namespace qor {

namespace {

// Passing the address of words is what selects an attribute read, since GetTableAttribute takes
// null for the description. The span must hold at least one word, and its address is good only for
// the duration of the call.
void TableAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    // The cast's result is dereferenced unchecked, so the node must be that of a TABLE item.
    GetTableAttribute(host, text, &words, *ItemCast<CShellTable>(&node));
}

void DescribeTable(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    GetTableAttribute(host, text, nullptr, *ItemCast<CShellTable>(&node));
}

} // namespace

// Builds the row that ties the TABLE keyword to its keyword tables, help texts and handlers. The
// help spans in it point at static arrays, so they outlive the returned object.
SItemKind TableItemKind()
{
    // Designated initializers must follow the order in which SItemKind declares its members, so a
    // new one goes at its declared place. The option letters are listed in both cases because case
    // can matter: /u protects the item, while /U guards the items that already exist.
    return {
        .kind = ITEM_TABLE,
        .keyword = L"TABLE",
        .namePrefix = L"T",
        .flags = kItemShared | kItemShareable,
        .commands = KeywordTableId::TableCommands,
        .attributes = KeywordTableId::TableAttributes,
        .help = L"Works on a TABLE item: its fields and their formats, sorting, searching, copies, "
                L"locks and the clipboard. An assignment t[entry,field] := value sets a cell and "
                L"t[entry] := text an entry; t[*] := text and t[*,*] := text assign the whole item, which "
                L"becomes a table of one field holding the text. To append an entry, assign to the index "
                L"after the last, t[$(SET ~t[])] := text, or to a field of entry *, t[*,field] := value.",
        .commandHelp = TableCommandHelp(),
        .attributeHelp = TableAttributeHelp(),
        .newHelp = kTableNewHelp,
        .make = &NewTableItem,
        .newOptions = L"usgliedpcatrnxUSGLIEDPCATRNX",
        .attribute = &TableAttribute,
        .describe = &DescribeTable,
        .release = &ReleaseSharedItem,
    };
}

} // namespace qor
