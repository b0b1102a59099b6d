// Calls text-command handlers directly, on a headless shell's thread, with the words and
// options that a command line splits into.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "zellib/base/TextUtils.h"
#include "zellib/commands/CmdText.h"

namespace qor::test {

struct STextCommand {
    ShellCommandHandler handler;
    int variant;
    bool parseOptions; // the command's row takes option words out of the arguments
};

// The text commands as their rows describe them.
inline const std::map<std::wstring, STextCommand>& TextCommands()
{
    static const std::map<std::wstring, STextCommand> commands = {
        { L"LENGTH", { CmdLength, kLengthVariant, false } },
        { L"LINELENGTH", { CmdLength, kLineLengthVariant, false } },
        { L"SUBSTR", { CmdSubstr, 0, false } },
        { L"LOWER", { CmdLower, 0, false } },
        { L"UPPER", { CmdUpper, 0, false } },
        { L"REVERSE", { CmdReverse, 0, false } },
        { L"TRIM", { CmdTrim, 0, true } },
        { L"TRANSLATE", { CmdTranslate, 0, true } },
        { L"STRCHR", { CmdStrchr, 0, true } },
        { L"QUOTE", { CmdQuote, 0, true } },
        { L"WORD", { CmdWord, kWordVariant, false } },
        { L"TOKEN", { CmdWord, kTokenVariant, true } },
        { L"WORDS", { CmdWords, 0, false } },
        { L"KEYWORD", { CmdKeyword, 0, true } },
        { L"SPELL", { CmdSpell, 0, true } },
    };
    return commands;
}

struct SCommandOutcome {
    std::wstring result;
    int code = -1;
};

// One table row: a command line (apostrophes quote, a backquote makes the next character
// literal) and what the handler must give.
struct STextCase {
    const wchar_t* line;
    std::wstring result;
    int code;
};

// The text with every apostrophe replaced by the quote mark (character 1).
inline std::wstring QuoteMarks(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\'')
            c = kMarkQuote;
    return text;
}

inline std::ostream& operator<<(std::ostream& out, const STextCase& row)
{
    std::string line;
    for (const wchar_t* c = row.line; *c; ++c)
        line += *c < 128 ? static_cast<char>(*c) : '?';
    return out << line;
}

class CTextCommandFixture {
public:
    // Runs fn on the shell's thread (variables and items belong to it).
    void OnShell(const CProcedureInterpreter::Procedure& fn)
    {
        ASSERT_TRUE(m_world.interpreter.RunOnShell(*m_shell, fn));
    }

    void SetVariable(const std::wstring& name, const std::wstring& value)
    {
        OnShell([&](CShell& shell) { shell.SetVariable(name, value); });
    }

    // Splits the line as the interpreter does: the first word selects the command, option
    // words are parsed out where the command's row says so.
    SCommandOutcome Call(const std::wstring& line)
    {
        std::wstring marked = line;
        MarkQuotes(marked, true);
        std::vector<tARGV_EX> words, options;
        SplitArguments(marked, words);
        SCommandOutcome outcome;
        if (words.empty()) {
            ADD_FAILURE() << "empty command line";
            return outcome;
        }
        const auto command = TextCommands().find(words.front().text);
        if (command == TextCommands().end()) {
            ADD_FAILURE() << "not a text command";
            return outcome;
        }
        words.erase(words.begin());
        if (command->second.parseOptions)
            ParseOptions(words, options);
        OnShell([&](CShell& shell) {
            SCommandCall call { words, options, command->second.variant, outcome.result };
            outcome.code = command->second.handler(shell, call);
        });
        return outcome;
    }

    void ExpectCase(const STextCase& row)
    {
        const SCommandOutcome outcome = Call(row.line);
        EXPECT_EQ(outcome.result, row.result) << row;
        EXPECT_EQ(outcome.code, row.code) << row;
    }

    void ExpectCases(std::initializer_list<STextCase> rows)
    {
        for (const STextCase& row : rows)
            ExpectCase(row);
    }

    CShell& Shell() { return *m_shell; }

private:
    SShellWorld m_world;
    CShell* m_shell = m_world.env->CreateShell(nullptr, nullptr);
};

} // namespace qor::test
