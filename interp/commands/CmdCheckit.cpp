// CHECKIT (what a name is; the macro call stack) and ATTRIBUTES (the attribute keywords of
// an item, or the names of a variable store).
#include <array>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/shell/CommandRegistry.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellItem.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/SourceFile.h"

namespace qor {

namespace {

// Answers what a name stands for, and lists attribute keywords or variable names. CmdCheckit takes
// the environment lock, then either prints the call stack or collects what is known of the name
// into one SNameFacts, from which a table entry picked by the option makes the text. CmdAttributes
// looks for an item first and treats the word as a variable store only when there is none. Both
// leave their text in call.result. CallingCode gives null when no macro frame is active.
const CCodeItem* CallingCode(const CShell& shell)
{
    const CMacroFrame* frame = shell.GetCurrentFrame();
    return frame ? frame->GetCode() : nullptr;
}

// ---- CHECKIT -------------------------------------------------------------------------------

// /T: the shell and, innermost first, "; macro:line" of its frames.
void AppendCallStack(CShell& shell, const std::wstring& limit, std::wstring& result)
{
    result = shell.GetName();
    int count = 0;
    // The limit is read in one of two ways: as a number it caps how many frames are listed,
    // otherwise it is the macro name at which the list stops.
    const bool counted = EvaluateInteger(limit, count);
    CShellEnv& env = *shell.GetEnv();
    int written = 0;
    for (const CMacroFrame* frame = shell.GetCurrentFrame(); frame; frame = frame->GetPrevious()) {
        const std::wstring name = env.GetMacroName(frame->GetCode());
        // Tested before the frame is appended, so the named macro itself is left out. With frames
        // C, B, A from the innermost and limit 2, C and B are listed; with limit A the result is
        // the same.
        if (counted ? written >= count : EqualIdNames(name, limit))
            break;
        // Frame lines count from 0 and are shown from 1.
        result += FormatW(L"; %s:%d", name.c_str(), frame->GetCurrentLine() + 1);
        ++written;
    }
}

// Borrows everything it points to, so it may be used only while CmdCheckit holds the environment
// lock. Both item and code may be null, and each form has to test the one it reads.
struct SNameFacts {
    CShell& shell;
    const std::wstring& name;
    const SIdNode* item;
    const CCodeItem* code; // the macro of that name, else the SPU of that name
    bool isMacro;
};

bool AccessibleFromCaller(const SNameFacts& facts)
{
    return facts.code && IsAccessibleFrom(*facts.code, CallingCode(facts.shell), *facts.shell.GetEnv());
}

// Leaves result untouched when no item has the name; CmdCheckit relies on that emptiness to fall
// back to the code type.
void ItemKindText(const SNameFacts& facts, std::wstring& result)
{
    if (facts.item)
        facts.shell.AppendItemType(facts.name, result);
}

void CodeTypeText(const SNameFacts& facts, std::wstring& result)
{
    if (facts.code)
        result = facts.code->GetTypeName();
}

// By option: E, I, C, V, F, S.
using CheckitForm = void (*)(const SNameFacts& facts, std::wstring& result);
// The order must match the letter pairs in CmdCheckit's option string, because the entry is the
// letter's position divided by 2: v is at position 7, and 7 / 2 = 3 picks the accessibility form.
constexpr std::array<CheckitForm, 6> kCheckitForms = {
    [](const SNameFacts& f, std::wstring& r) {
        // Whether the name can be run: as an item whose kind runs as a command, as a macro the
        // caller may reach, or as a shell command. Code found only as an SPU does not count.
        const bool instance = f.item && ItemKindHas(ItemKindOf(f.item->value), kItemRunsAsCommand);
        const bool macro = f.isMacro && AccessibleFromCaller(f);
        r = instance || macro || FindShellCommand(f.name) ? L"1" : L"0";
    },
    ItemKindText,
    CodeTypeText,
    [](const SNameFacts& f, std::wstring& r) { r = AccessibleFromCaller(f) ? L"1" : L"0"; },
    [](const SNameFacts& f, std::wstring& r) {
        if (f.code && f.code->GetSourceFile())
            r = f.code->GetSourceFile()->GetName();
    },
    [](const SNameFacts& f, std::wstring& r) {
        if (f.code)
            r = GetStyleName(f.code->GetStyle());
    },
};

// ---- ATTRIBUTES ----------------------------------------------------------------------------

void AppendItemKeywords(const SIdNode& node, std::wstring& result)
{
    const int kind = ItemKindOf(node.value);
    // A kind without a row, or whose row names no keyword table, adds nothing and is still a
    // success for CmdAttributes.
    if (const SItemKind* row = FindItemKind(kind); row && row->attributes != KeywordTableId::Count) {
        GetKeywordTable(row->attributes).AppendOptionText(result, L'!');
        if (row->appendNames && node.data)
            row->appendNames(node, result);
    }
}

// GLOBAL, SHELL, MACRO, INSTANCE: the first of which the word is a prefix, else an index.
int SelectVariableStore(const std::wstring& word)
{
    static constexpr std::array<std::wstring_view, 4> kStores
        = { L"GLOBAL", L"SHELL", L"MACRO", L"INSTANCE" };
    // An empty word would be a prefix of every store name and select GLOBAL, so it skips the name
    // match.
    if (!word.empty()) {
        for (std::size_t i = 0; i < kStores.size(); ++i) {
            // The length test rejects words longer than the store name. M gives 2 for MACRO.
            if (word.size() <= kStores[i].size() && EqualIdNames(kStores[i].substr(0, word.size()), word))
                return static_cast<int>(i);
        }
    }
    // Names are tried before numbers; an index outside 0 to 3 gives -1, which AppendStoreNames
    // turns into an error.
    int index = -1;
    if (EvaluateInteger(word, index) && index >= 0 && index < static_cast<int>(kStores.size()))
        return index;
    return -1;
}

// By store: GLOBAL, SHELL, MACRO, INSTANCE.
using StoreLister = int (*)(CShell& shell, std::wstring& result);
// Must stay in the order of kStores, since SelectVariableStore's index is used here directly.
constexpr std::array<StoreLister, 4> kStoreListers = {
    [](CShell& shell, std::wstring& result) -> int {
        CShellEnv& env = *shell.GetEnv();
        // This store belongs to the environment, not to the calling shell, so the lock is held
        // while its names are read.
        const CriticalSectionLock hold(env.GetLock());
        env.GetVariables().ListNames(result, L'@');
        return 0;
    },
    [](CShell& shell, std::wstring& result) -> int {
        shell.GetShellVariables().ListNames(result, 0);
        return 0;
    },
    [](CShell& shell, std::wstring& result) -> int {
        CMacroFrame* frame = shell.GetCurrentFrame();
        if (!frame)
            return kBadArgument1;
        frame->GetVariables().ListNames(result, L'#');
        return 0;
    },
    [](CShell& shell, std::wstring& result) -> int {
        CMacroFrame* frame = shell.GetCurrentFrame();
        // Members exist only while a macro runs on an instance; otherwise the store is refused.
        if (!frame || !frame->GetInstance())
            return kBadArgument1;
        frame->GetInstance()->GetMembers().ListNames(result, L'&');
        return 0;
    },
};

int AppendStoreNames(CShell& shell, int store, std::wstring& result)
{
    if (store < 0 || store >= static_cast<int>(kStoreListers.size()))
        return kBadArgument1;
    return kStoreListers[static_cast<std::size_t>(store)](shell, result);
}

} // namespace

int CmdCheckit(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    const std::wstring& name = call.argv[0].text;
    CShellEnv& env = *shell.GetEnv();
    // Taken before the lookups and kept until return, because the facts hold raw pointers to code
    // found in the environment.
    const CriticalSectionLock hold(env.GetLock());
    // Handled before any lookup, since the word is here a limit for the stack and not a name to
    // examine.
    if (HasOption(call.optv, L"tT")) {
        AppendCallStack(shell, name, call.result);
        return 0;
    }
    const CCodeItem* macro = env.FindMacroCode(name);
    // A macro hides an SPU of the same name; isMacro keeps the two apart after they share the code
    // field.
    const SNameFacts facts { shell, name, shell.FindItemNode(name, ITEM_ANY),
        macro ? macro : env.FindSpuCode(name), macro != nullptr };
    int option = -1;
    FindOptionIndex(call.optv, L"EeIiCcVvFfSs", &option);
    if (option >= 0) {
        kCheckitForms[static_cast<std::size_t>(option / 2)](facts, call.result);
        return 0;
    }
    ItemKindText(facts, call.result);
    if (call.result.empty())
        CodeTypeText(facts, call.result);
    return 0;
}

int CmdAttributes(CShell& shell, SCommandCall& call)
{
    call.result.clear();
    const std::wstring& name = call.argv[0].text;
    // An item named like a store, such as GLOBAL, wins over the store.
    if (const SIdNode* node = shell.FindItemNode(name, ITEM_ANY)) {
        AppendItemKeywords(*node, call.result);
        return 0;
    }
    const int code = AppendStoreNames(shell, SelectVariableStore(name), call.result);
    if (code != 0)
        call.result.clear();
    return code;
}

} // namespace qor
