// items.md: the item command of every item kind that has one, with its sub-commands, its
// attribute queries and the options NEW takes for the kind, from the kinds' rows as the
// libraries register them.
#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "platform/Text.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/ItemKind.h"
#include "sound/WaveKind.h"
#include "tools/qor-reference/Reference.h"

namespace qor::reference {

bool RegisterAllItemKinds(CItemKindRegistry& registry)
{
    const bool core = RegisterCoreItemKinds(registry);
    const bool wave = RegisterWaveKind(registry);
    const bool ipc = RegisterIpcItemKinds(registry);
    const bool display = RegisterDisplayKinds(registry);
    return core && wave && ipc && display;
}

std::string ItemKindName(int kind)
{
    const CKeywordTable& kinds = GetKeywordTable(KeywordTableId::NewKeywords);
    if (kind == ITEM_NUMBER)
        return "NUMBER";
    return ToUtf8(kinds.GetKeyword(kind - kFirstItemKind));
}

std::string MakeItemCommandsPage()
{
    CItemKindRegistry registry;
    if (!RegisterAllItemKinds(registry))
        return {};
    std::string page = "# Item commands\n\n"
                       "A statement that begins with the name of an item runs the item command of the "
                       "item's kind: `name SUBCOMMAND arguments... /options`. The sub-command may be "
                       "abbreviated as long as it selects one keyword. Attributes are read with "
                       "`name[!ATTRIBUTE,arguments...]`. NEW makes the items (see NEW in the commands).\n\n";
    for (int kind = kFirstItemKind; kind <= kLastItemKind; ++kind) {
        const SItemKind* row = registry.Find(kind);
        if (!row || !row->command)
            continue;
        page += "\n## " + ItemKindName(kind) + "\n\n" + MarkdownCell(row->help ? row->help : L"") + "\n\n";
        if (row->commands != KeywordTableId::Count) {
            page += "- Sub-commands: " + KeywordText(row->commands) + "\n";
            if (row->attributes != KeywordTableId::Count)
                page += "- Attributes: " + KeywordText(row->attributes) + "\n";
        }
        if (row->make)
            page += "- Options of NEW: "
                + (row->newOptions ? OptionLetters(row->newOptions) : std::string("any")) + "\n";
    }
    return page;
}

} // namespace qor::reference
