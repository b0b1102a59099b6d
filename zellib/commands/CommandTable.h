// The built-in shell commands: one constant descriptor per command word, in the order of
// the command table, and the handler contract. The statement interpreter checks a command
// line against its descriptor (options, minimum words, sub-keyword) before calling the
// handler, and turns the handler's code into the command's result text.
#pragma once

#include <span>
#include <string>

#include "zellib/base/KeywordTables.h"
#include "zellib/base/TextUtils.h"
#include "zellib/shell/CommandRegistry.h"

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
};

// The 66 command words with their descriptors, in table order.
std::span<const SShellCommandRow> GetShellCommandTable();

// Installs the table's rows for RegisterShellCommands (once, before the first environment).
void InstallShellCommandTable();

// The registered word of a descriptor ("" for an unknown one).
const wchar_t* GetShellCommandName(const tCOMMAND_EX* command);

// The sub-keyword index that a descriptor's first argument selects: the shortest keyword of
// which the word is a case-insensitive prefix, else the word as an integer index below the
// keyword count. -1 for none, for an empty word, for one beginning with "*" and for a
// descriptor without sub-keywords.
int SelectCommandKeyword(const tCOMMAND_EX& command, std::wstring_view word);

} // namespace qor
