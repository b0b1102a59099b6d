// The reference of the program's tables as Markdown pages: the built-in commands with their
// keywords and options, the item commands with their sub-commands, the evaluator's built-in functions with
// their argument counts and the result codes with their texts, each made from the table itself and the
// description kept beside each row, so that the pages never drift from the program. Pure functions of
// constant data; any thread.
#pragma once

#include <span>
#include <string>

#include "base/text/ArgumentHelp.h"
#include "base/text/KeywordTables.h"

namespace qor {
class CItemKindRegistry;
}

namespace qor::reference {

// One page of the reference: its file name in the reference folder, its title and the line
// the index shows for it, and the function that writes it (UTF-8 Markdown).
struct SReferencePage {
    const char* file;
    const char* title;
    const char* summary;
    std::string (*make)();
};

// The pages in the order the index lists them (index.md itself is not among them).
std::span<const SReferencePage> ReferencePages();

std::string MakeAtomsPage();
std::string MakeCommandsPage();
std::string MakeFunctionsPage();
std::string MakeErrorsPage();
std::string MakeItemCommandsPage();
std::string MakeGraphsPage();
std::string MakeDialogsPage();
// index.md: a link and its summary line per page.
std::string MakeIndexPage();

// A fuzzer's dictionary of the names the program knows: its path below the fuzz folder and
// the function that writes it (libFuzzer's dictionary format, one quoted entry a line).
struct SFuzzDictionary {
    const char* file;
    std::string (*make)();
};
std::span<const SFuzzDictionary> FuzzDictionaries();
// The script fuzzer's: every command word, every built-in as "Name(" and every atom type.
std::string MakeScriptNamesDictionary();
// The expression fuzzer's: every built-in as "Name(".
std::string MakeExpressionNamesDictionary();

// "none", "2", "1 to 3", "1 or more", "any number": a built-in's argument count.
std::string ArgumentCountText(int minArgs, int maxArgs);

// Option letters as "/A /B": each letter once, upper case, in the given order.
std::string OptionLetters(const wchar_t* letters);
// The keywords of a table in index order, joined by ", ".
std::string KeywordText(KeywordTableId id);

// The name of an item kind as NEW and LIST spell it.
std::string ItemKindName(int kind);
// The libraries' item kind rows, registered in the process-wide registry on first use as the
// program registers them at start-up (NEW's kind keywords are theirs); null when a library's
// rows could not be registered.
const CItemKindRegistry* ReferenceItemKinds();

// A table cell's text in Markdown: characters Markdown would read as markup are escaped,
// line breaks become blanks.
std::string MarkdownCell(std::wstring_view text);
// A word shown as code (a variable name, a result text); the word holds no backquote.
std::string MarkdownCode(std::wstring_view text);
// A row's help as Markdown: its usage, a table of its arguments (meaning, unit, default,
// accepted words) and a list of its result codes with their texts; empty for empty help.
std::string HelpSection(const SArgumentHelp& help);

} // namespace qor::reference
