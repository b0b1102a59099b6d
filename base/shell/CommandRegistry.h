// The built-in shell commands as the interpreter sees them: the handler contract, the
// command descriptor (tCOMMAND_EX) and the process-wide registry of command words and of the
// item-command handlers. The command table (interp/commands) installs its rows once at
// start-up; RegisterShellCommands fills the registry from them when it is still empty.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/shell/IdList.h"
#include "base/shell/ItemObject.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"

namespace qor {

class CShell;

// The arguments a handler receives. argv: the words after the command word; optv: the
// parsed options (marker = option letter, text = value, empty without "="). The handler
// writes its result text into result and returns a code (0 success, 0x8000 warning bit).
struct SCommandCall {
    std::span<tARGV_EX> argv;
    std::span<tARGV_EX> optv;
    int variant = 0;
    std::wstring& result;
    // Not null when the statement turns a result that names a scalar number item into the
    // number's text at once: a handler may then give the text as its result and set this
    // true, naming the item it would have made (MakeItemName) without making it.
    bool* numberAsText = nullptr;
    // True when argv is empty and result holds the words as JoinArguments shows them joined
    // (a row with joinedWords; the result is the handler's to replace as usual).
    bool joined = false;
    // A handler that returns a non-zero code may put here the text EMSG then shows in place
    // of the code's own, naming the cause; empty keeps the code's text.
    std::wstring message {};

    int argc() const { return static_cast<int>(argv.size()); }
    int optc() const { return static_cast<int>(optv.size()); }
};

// Handlers run on the calling shell's thread.
using ShellCommandHandler = int (*)(CShell& shell, SCommandCall& call);
// A shortcut for the commonest argument texts of a command: given the text after the command
// word as a statement expanded it, it either makes the result the handler would make of its
// words (the call succeeded with code 0) and gives true, or gives false and leaves the call
// to the handler. variant is the row's.
using ShellQuickHandler = bool (*)(std::wstring_view text, int variant, std::wstring& result);
// The result the quick handler makes of an argument text that reads as the value (whole
// numbers joined by operators), given the value.
using ShellQuickValueHandler = void (*)(double value, int variant, std::wstring& result);

struct tCOMMAND_EX {
    ShellCommandHandler handler;
    bool parseOptions; // take option words out of the arguments
    int minArguments; // fewest argument words after options are taken out
    int variant; // passed to the handler when there is no sub-keyword table
    bool hasSubKeywords; // the first argument selects a keyword of subKeywords
    KeywordTableId subKeywords;
    const wchar_t* resultVariable; // null: none
    const wchar_t* defaultResult; // null: none
    const wchar_t* optionLetters; // null: any option passes
    ShellQuickHandler quick = nullptr; // null: none
    bool numberAsText = false; // the handler may give a scalar number as text (SCommandCall)
    ShellQuickValueHandler quickValue = nullptr; // null: none
    // The handler reads its words only as JoinArguments shows them joined, so the shell may
    // hand it that text instead of the words (SCommandCall::joined). Only for a row without
    // options and sub-keywords.
    bool joinedWords = false;
    // quickValue gives a whole value of the 32-bit range (but a negative zero) as its decimal
    // digits alone: the shell may then write the value's digits itself.
    bool quickWhole = false;
};

// One row of the command table: the command word and its descriptor.
struct SShellCommandRow {
    const wchar_t* name;
    const tCOMMAND_EX* command;
};

// The registry shared by all shells (node data: const tCOMMAND_EX*, value 0). Read-only once
// the first environment exists.
CIdNameList& GetShellCommandRegistry();

// The rows RegisterShellCommands adds, in table order. Called by the command table before the
// first environment is created; the rows must outlive the process's environments.
void SetShellCommandRows(std::span<const SShellCommandRow> rows);

// Adds every row of the command table to an empty registry, in table order; does nothing when
// the registry already holds commands (a second environment in the same process).
void RegisterShellCommands();

// The descriptor of a built-in command word, or null.
const tCOMMAND_EX* FindShellCommand(std::wstring_view name);

// The sub-keyword index that a descriptor's first argument selects: the shortest keyword of
// which the word is a case-insensitive prefix, else the word as an integer index below the
// keyword count. -1 for none, for an empty word, for one beginning with "*" and for a
// descriptor without sub-keywords.
int SelectCommandKeyword(const tCOMMAND_EX& command, std::wstring_view word);

// --- Item commands ------------------------------------------------------------------------
// A statement whose first word names an item of the shell runs the item command of the item's
// kind (the command of its row, runtime/items/ItemKind.h). A kind without one answers 261
// ("SET called on unsupported item type").

// What an item command receives: argv[0] is the item's name, argv[1] the sub-command (which
// counts as word 2 in error codes); optv the parsed options (marker = letter, text = value).
// Item commands return only a code; the interpreter makes their result text.
struct SItemCommandCall {
    std::span<tARGV_EX> argv;
    std::span<tARGV_EX> optv;
    SIdNode* node; // the item's list node
    CItemObject* object; // the object the item list holds for it

    int argc() const { return static_cast<int>(argv.size()); }
};

} // namespace qor
