// LIST: the names of the shell's items of one kind, of the running shells, of the compiled
// code, the open sound files, the classes and the loaded sources, counted in the result and
// written into a table when one is named.
#include <array>
#include <optional>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/text/OnOffValue.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/commands/NameTarget.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/SourceFile.h"

namespace qor {

namespace {

// The listable kinds after the item kinds.
constexpr int kListDialog = 12;

// Lists names of one kind, counting them and passing them to a table when one was given. CmdList
// resolves the table, field and switches, builds one SListing, and RunListing picks the walker for
// the kind. The walkers share that SListing for the target, the filter switch and the running
// count, which becomes the result text only if the walk succeeds. Lists held by the environment
// are walked under its lock.
struct SListing {
    CShell& shell;
    CNameTarget& target;
    bool filter;
    int count = 0;

    // Counts a name and writes it to the target when there is one.
    void Add(std::wstring_view name)
    {
        target.Add(name);
        ++count;
    }
};

// The calling macro's code, against which the filter checks local code.
const CCodeItem* CallingCode(CShell& shell)
{
    const CMacroFrame* frame = shell.GetCurrentFrame();
    return frame ? frame->GetCode() : nullptr;
}

// With the filter on, global code passes, and local code passes only if the calling macro comes
// from the same source file. Without a calling macro no local code is listed, and code of any
// other style is left out. A null code passes.
bool PassesFilter(const SListing& listing, const CCodeItem* code)
{
    if (!listing.filter || !code || code->GetStyle() == CodeStyle::Global)
        return true;
    const CCodeItem* caller = CallingCode(listing.shell);
    return code->GetStyle() == CodeStyle::Local && caller && caller->GetSourceFile() == code->GetSourceFile();
}

int ListItems(SListing& listing, int kind)
{
    for (SIdNode* node = listing.shell.NextItemOfKind(nullptr, kind); node;
         node = listing.shell.NextItemOfKind(node, kind)) {
        // Writes to the target directly instead of through SListing::Add, because the outcome is
        // needed here: a failed write ends the walk, and the name is not counted.
        if (!listing.target.Add(node->Name()))
            return kCannotGrow;
        ++listing.count;
    }
    return 0;
}

int ListShells(SListing& listing)
{
    CShellEnv& env = *listing.shell.GetEnv();
    // Held for the whole walk, since each step starts from the shell found before it.
    const CriticalSectionLock hold(env.GetLock());
    for (CShell* shell = env.GetNextShell(nullptr); shell; shell = env.GetNextShell(shell))
        listing.Add(shell->GetName());
    return 0;
}

int ListCode(SListing& listing, int list, bool classesOnly)
{
    CShellEnv& env = *listing.shell.GetEnv();
    const CriticalSectionLock hold(env.GetLock());
    const CIdList* codes = env.GetCodeList(list);
    if (!codes)
        return kBadArgument1;
    for (const SIdNode* node = codes->GetHead(); node; node = node->next) {
        const auto* code = static_cast<const CCodeItem*>(node->data);
        // Sound files are listed whatever the filter says; the style rules are applied to macros
        // and SPUs only.
        if (list != CODELIST_SOUNDFILES && !PassesFilter(listing, code))
            continue;
        if (!classesOnly) {
            listing.Add(node->Name());
            continue;
        }
        // The class listing walks the same macro list and keeps only the macros marked as classes.
        const auto* macro = dynamic_cast<const CMacroCode*>(code);
        if (!macro || !macro->IsClass())
            continue;
        // A derived class is written with its parent: class B derived from A gives "B A", a class
        // without a parent just its name.
        if (const CMacroCode* parent = macro->GetParent())
            listing.Add(
                FormatW(L"%s %s", std::wstring(node->Name()).c_str(), env.GetMacroName(parent).c_str()));
        else
            listing.Add(node->Name());
    }
    return 0;
}

int ListSources(SListing& listing)
{
    CShellEnv& env = *listing.shell.GetEnv();
    const CriticalSectionLock hold(env.GetLock());
    for (const SIdNode* node = SourceFileList().GetFiles().GetHead(); node; node = node->next) {
        const auto* source = static_cast<const CSourceFile*>(node->data);
        // An owner that has ended no longer names a shell.
        CShell* owner = source->GetShell();
        if (owner && !env.FindShell(owner->GetName()))
            owner = nullptr;
        // Each entry holds the owning shell, 1 or 0 for a system library, and the source name. The
        // fixed placeholder keeps the first column filled when there is no living owner.
        listing.Add(FormatW(L"%s %d %s", owner ? owner->GetName().c_str() : L"X00000000",
            source->IsSystemLibrary() ? 1 : 0, source->GetName().c_str()));
    }
    return 0;
}

// The kinds from DIALOG on, by kind - kListDialog.
using ListingForm = int (*)(SListing& listing);
// The position is the kind less 12, so the order is part of the command's numbering: 12 lists
// menus, 13 shells, 14 macros and 18 sources. A new form belongs at the end.
constexpr std::array<ListingForm, 7> kOtherListings = {
    [](SListing& l) { return ListItems(l, ITEM_MENU); },
    ListShells,
    [](SListing& l) { return ListCode(l, CODELIST_MACROS, false); },
    [](SListing& l) { return ListCode(l, CODELIST_SPUS, false); },
    [](SListing& l) { return ListCode(l, CODELIST_SOUNDFILES, false); },
    [](SListing& l) { return ListCode(l, CODELIST_MACROS, true); },
    ListSources,
};

int RunListing(SListing& listing, int kind)
{
    // Kinds 0 to 11 are offsets from ITEM_TABLE, which relies on those item kinds being numbered
    // consecutively.
    if (kind >= 0 && kind < kListDialog)
        return ListItems(listing, kind + ITEM_TABLE);
    const int form = kind - kListDialog;
    if (form < 0 || form >= static_cast<int>(kOtherListings.size()))
        return kBadArgument1;
    return kOtherListings[static_cast<std::size_t>(form)](listing);
}

// Gives null for a word that was not supplied, so that each optional argument can be tested and
// read in one step.
const std::wstring* Word(const SCommandCall& call, int index)
{
    return index < call.argc() ? &call.argv[static_cast<std::size_t>(index)].text : nullptr;
}

} // namespace

int CmdList(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    CShellTable* table = nullptr;
    if (const std::wstring* name = Word(call, 1))
        table = FindItem<CShellTable>(shell, *name);
    int field = 0;
    // A field word is looked up only in an extended table; for other tables it is ignored and
    // field 0 is used. An unknown field ends the command before the table is cleared or written.
    if (table && table->IsExtended() && Word(call, 2)) {
        field = table->FindFieldText(*Word(call, 2));
        if (field < 0)
            return kBadArgument2;
    }
    // Both switches stay off when their word is absent.
    int clear = 0;
    int filter = 0;
    if (const std::wstring* word = Word(call, 3))
        ParseOnOffValue(*word, clear);
    if (const std::wstring* word = Word(call, 4))
        ParseOnOffValue(*word, filter);

    // Both targets are declared at this level because the reference chosen below must stay valid
    // until the listing has ended.
    CNameTarget none;
    std::optional<CNameTarget> tableTarget;
    if (table)
        tableTarget.emplace(*table, field);
    CNameTarget& target = tableTarget ? *tableTarget : none;
    // Clearing comes before the walk, so that it removes old content and not the new names.
    if (clear != 0)
        target.Clear();
    SListing listing { shell, target, filter != 0 };
    const int code = RunListing(listing, call.variant);
    // On failure the result stays empty, so no partial count is reported.
    if (code != 0)
        return code;
    call.result = FormatW(L"%d", listing.count);
    return 0;
}

} // namespace qor
