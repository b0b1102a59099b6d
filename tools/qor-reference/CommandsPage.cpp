// commands.md: one section per row of the command table, in table order.
#include <cwctype>
#include <set>

#include "base/text/KeywordTables.h"
#include "interp/commands/CommandHelp.h"
#include "interp/commands/CommandTable.h"
#include "platform/Text.h"
#include "tools/qor-reference/Reference.h"

namespace qor::reference {

namespace {

// The parseOptions flag is tested first, since the letter list has a meaning only for a command
// whose options are parsed. Of the parsed ones, a null list stands for "any", while a list that is
// present goes through OptionLetters, even when it holds no letter.
std::string OptionText(const tCOMMAND_EX& command)
{
    if (!command.parseOptions)
        return "none (words that begin with / stay arguments)";
    if (!command.optionLetters)
        return "any (handed to the command as given)";
    return OptionLetters(command.optionLetters);
}

} // namespace

// The letters must be a zero-terminated string and not null, since the loop reads through the
// pointer at once. The input "aAb" gives "/A /B", and an empty string gives empty text.
std::string OptionLetters(const wchar_t* letters)
{
    std::wstring text;
    std::set<wchar_t> seen;
    for (const wchar_t* p = letters; *p; ++p) {
        const auto letter = static_cast<wchar_t>(std::towupper(*p));
        // The set holds the upper-case form, so a letter listed in both cases is written once, at
        // the place where it first came.
        if (!seen.insert(letter).second)
            continue;
        if (!text.empty())
            text += L' ';
        text += L'/';
        text += letter;
    }
    return MarkdownCell(text);
}

// Walking the table by index keeps a keyword's place in the list equal to its index, counted from
// 0. A table without keywords gives empty text.
std::string KeywordText(KeywordTableId id)
{
    // NEW's kind keywords are the item kinds' rows: they are in before the table is read.
    (void)ReferenceItemKinds();
    const CKeywordTable& table = GetKeywordTable(id);
    std::wstring text;
    for (int i = 0; i < table.GetCount(); ++i) {
        if (i > 0)
            text += L", ";
        text += table.GetKeyword(i);
    }
    return MarkdownCell(text);
}

namespace {

// The anchor a Markdown viewer gives the heading of a command word.
std::string Anchor(std::wstring_view word)
{
    std::wstring anchor(word);
    for (wchar_t& c : anchor)
        c = static_cast<wchar_t>(std::towlower(c));
    return ToUtf8(anchor);
}

} // namespace

// The table is walked twice in the same order: the first walk writes a row with a link for a
// command, the second the section that the link leads to. Both take the heading from row.name, so
// a change to how one is spelled must be made to the other as well.
std::string MakeCommandsPage()
{
    std::string page = "# Commands\n\n"
                       "The built-in commands of the script language, in the order of the command table. "
                       "A statement begins with the command word; options are words that begin with `/`, "
                       "in either case. Commands with keywords take one of them as their first argument "
                       "(any abbreviation that selects it, or its index). The result variable receives the "
                       "command's result text.\n\n";
    page += "| command | description |\n|---|---|\n";
    for (const SShellCommandRow& row : GetShellCommandTable()) {
        const std::string word = ToUtf8(row.name);
        const wchar_t* text = GetCommandDescription(row.name);
        // The link shows the word as it is spelled and points to its lower-case form: a row named
        // ABC gives [ABC](#abc). A missing description leaves the cell empty, so the table keeps
        // its two columns.
        page += "| [" + word + "](#" + Anchor(row.name) + ") | " + MarkdownCell(text ? text : L"") + " |\n";
    }
    for (const SShellCommandRow& row : GetShellCommandTable()) {
        // A row must have its command record, since the pointer is followed without a test.
        const tCOMMAND_EX& command = *row.command;
        const wchar_t* text = GetCommandDescription(row.name);
        page += "\n## " + ToUtf8(row.name) + "\n\n" + MarkdownCell(text ? text : L"") + "\n\n";
        page += "- Arguments: at least " + std::to_string(command.minArguments) + "\n";
        page += "- Options: " + OptionText(command) + "\n";
        // The keyword table id counts only when the flag is set, so the flag has to be asked
        // before the id is used.
        if (command.hasSubKeywords)
            page += "- Keywords: " + KeywordText(command.subKeywords) + "\n";
        if (command.resultVariable)
            page += "- Result variable: " + MarkdownCode(command.resultVariable) + "\n";
        if (command.defaultResult)
            page += "- Result on failure: " + MarkdownCode(command.defaultResult) + "\n";
        // Help may be absent as a null pointer or present but empty; both leave the section at its
        // list of properties.
        if (const SArgumentHelp* help = GetCommandArgumentHelp(row.name); help && !help->IsEmpty())
            page += "\n" + HelpSection(*help);
    }
    return page;
}

} // namespace qor::reference
