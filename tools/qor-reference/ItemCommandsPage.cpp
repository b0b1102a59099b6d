// items.md: the item command of every item kind that has one, with its sub-commands, its
// attribute queries and the options NEW takes for the kind, from the kinds' rows as the
// libraries register them. The rows go into the process-wide registry, as the program's
// start-up puts them, since NEW's kind keywords are theirs.
#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "platform/Text.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/ItemKind.h"
#include "sound/wave/WaveKind.h"
#include "tools/qor-reference/Reference.h"

namespace qor::reference {

namespace {

// The results are kept in variables before they are combined. With the calls written directly into
// the && chain, one failure would keep the later libraries from registering.
bool RegisterAllItemKinds(CItemKindRegistry& registry)
{
    const bool core = RegisterCoreItemKinds(registry);
    const bool wave = RegisterWaveKind(registry);
    const bool ipc = RegisterIpcItemKinds(registry);
    const bool display = RegisterDisplayKinds(registry);
    return core && wave && ipc && display;
}

} // namespace

// The pointer is to the process-wide registry, which the caller does not own.
const CItemKindRegistry* ReferenceItemKinds()
{
    // A local static is initialised once, even with several threads, so the kinds are not
    // registered a second time. A failure is remembered too: later calls return null without a new
    // attempt.
    static const bool registered = RegisterAllItemKinds(ItemKindRegistry());
    return registered ? &ItemKindRegistry() : nullptr;
}

// NUMBER is answered before the registry is asked, so its name does not depend on the
// registration. A kind without a row or keyword, or a failed registration, gives an empty string.
std::string ItemKindName(int kind)
{
    if (kind == ITEM_NUMBER)
        return "NUMBER";
    const CItemKindRegistry* kinds = ReferenceItemKinds();
    const SItemKind* row = kinds ? kinds->Find(kind) : nullptr;
    return row && row->keyword ? ToUtf8(row->keyword) : std::string();
}

// If the kinds could not be registered, the page is an empty string, without even its heading.
std::string MakeItemCommandsPage()
{
    const CItemKindRegistry* kinds = ReferenceItemKinds();
    if (!kinds)
        return {};
    const CItemKindRegistry& registry = *kinds;
    std::string page = "# Item commands\n\n"
                       "A statement that begins with the name of an item runs the item command of the "
                       "item's kind: `name SUBCOMMAND arguments... /options`. The sub-command may be "
                       "abbreviated as long as it selects one keyword. Attributes are read with "
                       "`name[!ATTRIBUTE,arguments...]`. NEW makes the items (see NEW in the commands).\n\n";
    // Both ends of the range belong to it. Unlike the walk over dialog kinds, a number without a
    // row is skipped and does not end the loop, and so is a kind that has no item command.
    for (int kind = kFirstItemKind; kind <= kLastItemKind; ++kind) {
        const SItemKind* row = registry.Find(kind);
        if (!row || !row->command)
            continue;
        page += "\n## " + ItemKindName(kind) + "\n\n" + MarkdownCell(row->help ? row->help : L"") + "\n\n";
        // KeywordTableId::Count is no table but the mark for "none", so it must not reach
        // KeywordText. Attributes are looked at only for a kind that has sub-commands.
        if (row->commands != KeywordTableId::Count) {
            page += "- Sub-commands: " + KeywordText(row->commands) + "\n";
            if (row->attributes != KeywordTableId::Count)
                page += "- Attributes: " + KeywordText(row->attributes) + "\n";
        }
        // A kind without a make function gets no line on NEW's options. For the others a null
        // option list reads "any", while a list that is present is spelled out letter by letter.
        if (row->make)
            page += "- Options of NEW: "
                + (row->newOptions ? OptionLetters(row->newOptions) : std::string("any")) + "\n";
        // The name is part of the headings below, so that sub-commands with the same word under
        // two kinds get different headings.
        const std::string kindName = ItemKindName(kind);
        if (!row->newHelp.IsEmpty())
            page += "\n### NEW " + kindName + "\n\n" + HelpSection(row->newHelp);
        // Sub-commands and attributes come one level below the kind's heading, and the "!" in an
        // attribute's heading tells it from a sub-command with the same word.
        for (const SWordHelp& word : row->commandHelp)
            page += "\n### " + kindName + " " + ToUtf8(word.word) + "\n\n"
                + MarkdownCell(word.text ? word.text : L"") + "\n\n" + HelpSection(word.help);
        for (const SWordHelp& word : row->attributeHelp)
            page += "\n### " + kindName + " !" + ToUtf8(word.word) + "\n\n"
                + MarkdownCell(word.text ? word.text : L"") + "\n\n" + HelpSection(word.help);
    }
    return page;
}

} // namespace qor::reference
