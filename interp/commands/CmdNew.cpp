// NEW: the common checks (options, protection marks, name), the construction by the kind's
// row and the registration of the new entry.
#include "interp/commands/CmdNew.h"

#include <memory>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/Sync.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellItem.h"

namespace qor {

namespace {

// What NEW's own path (option Z) needs: the calling shell beside
// the words.
struct SNewContext {
    CShell& shell;
    const SItemNewCall& call;

    int argc() const { return call.argc(); }
    std::wstring_view Arg(int k) const { return call.Arg(k); }
    bool Has(std::wstring_view letters) const { return call.Has(letters); }
    int Soft(int code) const { return call.Soft(code); }
};

// The row of the kind whose keyword NEW's sub-keyword variant selected; a kind's row
// (ItemKind.h) knows its keywords, makes its items and names its option letters.
const SItemKind* KindOfVariant(int variant)
{
    const CKeywordTable& keywords = GetKeywordTable(KeywordTableId::NewKeywords);
    if (variant < 0 || variant >= keywords.GetCount())
        return nullptr;
    return ItemKindRegistry().FindByKeyword(keywords.GetKeyword(variant));
}

// Option Z: the same object under a new name, its share count raised.
SItemMade ShareItem(const SNewContext& c, int kind)
{
    if (!AreOptionsAllowed(c.call.optv, L"iIusgzUSGZ"))
        return { nullptr, kOptionNotAllowed };
    if (c.argc() < 3)
        return { nullptr, c.Soft(kTooFewArguments) };
    if (!ItemKindHas(kind, kItemShareable))
        return { nullptr, c.Soft(kTypeMismatch) };
    CShellEnv* env = c.shell.GetEnv();
    CShell* owner = &c.shell;
    std::unique_ptr<CriticalSectionLock> hold;
    if (env)
        hold = std::make_unique<CriticalSectionLock>(env->GetLock());
    if (c.argc() >= 4 && c.Arg(4) != L"=") {
        owner = env ? env->FindShell(c.Arg(4)) : nullptr;
        if (!owner)
            return { nullptr, kShellCancelled };
    }
    // Another shell's list changes on that shell's thread: the lookup and the share are made
    // under its item list's lock, so the item found is never one that is being deleted.
    const CItemRef found = owner->FindItemShared(c.Arg(3), kind);
    CShellItem* item = found.Get();
    if (!item)
        return { nullptr, c.Soft(kNoSuchShell) };
    item->AddShare();
    return { item, 0 };
}

// An object that NEW made but could not register: a CShellItem's first share goes; any other
// object goes as its maker says.
void DropMadeObject(int kind, const SItemMade& made)
{
    if (CShellItem* item = ShellItemCast(made.object, kind))
        item->ReleaseShare();
    else if (made.discard)
        made.discard(made.object);
}

bool AnyGuardMark(CShell& shell)
{
    for (SIdNode* node = shell.GetItems().GetHead(); node; node = node->next)
        if (node->value & (ITEM_GUARDED | ITEM_GUARDIAN))
            return true;
    return false;
}

} // namespace

int CmdNew(CShell& shell, SCommandCall& call)
{
    // A kind whose library registered no row is as unknown to NEW as a misspelt keyword.
    const SItemKind* row = KindOfVariant(call.variant);
    if (!row || !row->make)
        return kBadArgument1;
    const int kind = row->kind;
    const bool sharing = HasOption(call.optv, L"zZ");
    const wchar_t* letters = row->newOptions;
    if (!sharing && letters && !AreOptionsAllowed(call.optv, letters))
        return kOptionNotAllowed;

    const bool guardian = HasOption(call.optv, L"U");
    const bool isProtected = HasOption(call.optv, L"u");
    const bool soft = HasOption(call.optv, call.variant == 0 ? L"lL?" : L"iI?");
    if (guardian && AnyGuardMark(shell))
        return kInvalidOption;

    std::wstring name;
    const std::wstring requested = call.argc() >= 2 ? call.argv[1].text : std::wstring();
    if (!shell.MakeItemName(call.argc() >= 2 ? requested.c_str() : nullptr, name, kind))
        return kNameInUse;
    shell.SetVariable(L"#NEW", L"*");

    const SItemNewCall newCall { shell, call.argv, call.optv, soft, name };
    const SNewContext context { shell, newCall };
    const SItemMade made = sharing ? ShareItem(context, kind) : row->make(newCall);
    if (!made.object)
        return made.code ? made.code : newCall.Soft(kNoObject);

    std::uint32_t flags = 0;
    if (HasOption(call.optv, L"gG"))
        flags |= ITEM_TEMPORARY;
    if (guardian)
        flags |= ITEM_GUARDIAN;
    if (isProtected)
        flags |= ITEM_PROTECTED;
    shell.SetVariable(L"#NEW", name);
    if (!shell.AddItem(name, made.object, MakeItemWord(kind, shell.GetDepth(), flags))) {
        DropMadeObject(kind, made);
        shell.SetVariable(L"#NEW", L"*");
        return 1; // out of storage
    }
    if (guardian) {
        for (SIdNode* node = shell.GetItems().GetHead(); node; node = node->next) {
            const int itemKind = ItemKindOf(node->value);
            if (itemKind != ITEM_ANY && itemKind != ITEM_NUMBER)
                shell.SetItemWord(*node, node->value | ITEM_GUARDED);
        }
    }
    return 0;
}

} // namespace qor
