// The layout of a macro call statement, "[target :=] NAME words": what the interpreter needs
// to hand the words to the macro without expanding and splitting the statement's text.
#include "base/shell/CommandRegistry.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "runtime/macro/MacroStatement.h"

namespace qor {

namespace {

// A command name of ASCII letters, digits, underscores and number signs that neither a
// built-in command, nor an interpreter keyword, nor SET takes: the interpreter tries an item
// of that name, a member function and then a macro. The built-in commands are registered
// before any code is compiled; with none registered nothing is planned.
bool IsCallableName(std::wstring_view name)
{
    if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == L'_'))
        return false;
    for (wchar_t c : name)
        if (!(IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'_' || c == L'#'))
            return false;
    if (EqualIdNames(name, L"SET") || GetShellCommandRegistry().IsEmpty() || FindShellCommand(name))
        return false;
    const CKeywordTable& keywords = GetKeywordTable(KeywordTableId::InterpreterCommands);
    const int keyword = keywords.Find(name);
    return keyword < 0 || keywords.GetKeyword(keyword).size() != name.size();
}

} // namespace

bool PlanMacroCall(const SMacroStatement& statement, SStatementPlan& plan)
{
    const SMacroOperandList& operands = statement.command;
    if (statement.Kind() != MST_COMMAND || statement.HasFlag(MSF_BUILTIN | MSF_COMMAND_MARKED)
        || operands.empty() || (operands.front().type & ~MOP_SHORT) != MOP_TEXT)
        return false;
    std::vector<SCallWord> words;
    // Whether the text before the current operand ends inside a word.
    bool inWord = false;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        const SMacroOperand& operand = operands[i];
        const int type = operand.type & ~MOP_SHORT;
        if (type == MOP_VARIABLE) {
            // A variable stands as a word of its own: blanks or the text's ends around it.
            if (inWord || (i + 1 < operands.size() && (operands[i + 1].type & ~MOP_SHORT) != MOP_TEXT))
                return false;
            words.push_back(SCallWord { i, {} });
            inWord = true;
            continue;
        }
        if (type != MOP_TEXT)
            return false;
        const std::wstring& text = operand.text;
        // Literal words only: no quote, bracket or tilde marker, and no 0 character.
        for (wchar_t c : text)
            if (IsMarkerChar(c))
                return false;
        if (inWord && !text.empty() && !IsBlankChar(text.front()))
            return false;
        std::size_t p = 0;
        while (p < text.size()) {
            while (p < text.size() && IsBlankChar(text[p]))
                ++p;
            if (p == text.size())
                break;
            const std::size_t start = p;
            while (p < text.size() && !IsBlankChar(text[p]))
                ++p;
            words.push_back(SCallWord { SCallWord::kLiteral, text.substr(start, p - start) });
        }
        inWord = !text.empty() && !IsBlankChar(text.back());
    }
    if (words.empty() || words.size() > static_cast<std::size_t>(kMaxArguments)
        || words.front().variable != SCallWord::kLiteral || !IsCallableName(words.front().text))
        return false;
    plan.callWords = std::move(words);
    plan.kind = StatementPlan::macroCall;
    return true;
}

} // namespace qor
