// Statement records and the statement-text parser.
#include "runtime/macro/MacroStatement.h"

#include "base/shell/CommandRegistry.h"
#include "base/shell/IdList.h"
#include "base/shell/PlanSwitch.h"
#include "base/text/TextUtils.h"
#include "runtime/macro/Condition.h"

#include "platform/WideFormat.h"

namespace qor {

namespace {

// Tests ASCII ranges by hand, so the result does not depend on the locale. Both the name rule of
// variables and the word scan of an EXIT head build on it.
bool IsAsciiAlnum(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// Letters, digits, "#", "@" and "&" continue a variable name.
bool IsVariableNameChar(wchar_t c)
{
    if (IsAsciiAlnum(c) || c == L'#' || c == L'@' || c == L'&')
        return true;
    // Beyond ASCII a name accepts letters alone. ASCII characters such as "_" and "." have already
    // failed the test above and end the name, so "$a.txt" is the variable "a" followed by the text
    // ".txt".
    return c > 127 && IsLetterChar(c);
}

bool IsBlankOrTab(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool HasBracketOrTildeMarker(const std::wstring& text)
{
    // The closing bracket is left out here. Code that cares about it, such as IsPlainTarget, has
    // to look for it itself.
    for (wchar_t c : text)
        if (c == kMarkTilde || c == kMarkOpenBracket)
            return true;
    return false;
}

// Walks the marked text of one command level. `operands` gathers the current list; an
// assignment moves it into `assign`.
class StatementTextParser {
public:
    // Keeps references to the statement and the error text, so both must outlive the parser. One
    // parser serves one Parse call, because the operand list and the assignment flag are not
    // reset.
    StatementTextParser(SMacroStatement& statement, std::wstring& error)
        : m_statement(statement)
        , m_error(error)
    {
    }

    // Scans once from left to right, with `start` marking the first character not yet put into an
    // operand. "$a := x" gives the target operands "a" and " " and the command operand " x"; the
    // blanks are trimmed later by NormalizeOperandList. On failure the error text has been
    // extended and the statement may be half filled.
    bool Parse(std::wstring_view text)
    {
        enum class State { plain, variable, inline_ };
        State state = State::plain;
        bool quoted = false;
        int depth = 0;
        std::size_t start = 0;
        const std::size_t n = text.size();
        std::size_t i = 0;
        while (i < n) {
            const wchar_t c = text[i];
            if (state == State::variable) {
                if (IsVariableNameChar(c)) {
                    ++i;
                    continue;
                }
                // A "$" must be followed by at least one name character, unless it is the last
                // character of the text, which is handled after the loop.
                if (i == start)
                    return Fail(L"invalid empty variable name");
                if (!AddOperand(MOP_VARIABLE, text.substr(start, i - start)))
                    return false;
                state = State::plain;
                start = i;
                // `i` stays where it is because this character may itself matter: it can open the
                // next variable, toggle quoting or begin ":=".
                continue; // the character is taken again in the plain state
            }
            if (state == State::inline_) {
                // Within an inline command just the nesting is tracked. Quotes, variables and ":="
                // are left in the text for the nested parse, so an inline command can have an
                // assignment of its own without clashing with the outer one.
                if (c == kMarkInlineOpen) {
                    ++depth;
                } else if (c == kMarkInlineClose && --depth == 0) {
                    // Rejects an inline command with no characters at all. One that holds just
                    // blanks passes here and ends up as a sub-statement with an empty command
                    // list.
                    if (i == start)
                        return Fail(L"invalid empty inline-command");
                    if (!AddOperand(MOP_INLINE, text.substr(start, i - start)))
                        return false;
                    state = State::plain;
                    start = i + 1;
                }
                ++i;
                continue;
            }
            if (c == kMarkVariable) {
                if (!FlushText(text, start, i))
                    return false;
                state = State::variable;
                start = i + 1;
            } else if (c == kMarkInlineOpen) {
                if (!FlushText(text, start, i))
                    return false;
                state = State::inline_;
                depth = 1;
                start = i + 1;
            } else if (c == kMarkQuote) {
                // The quote marker remains in the text; the flag serves to keep a quoted ":=" from
                // being taken as an assignment.
                quoted = !quoted;
            } else if (c == L':' && !quoted && i + 1 < n && text[i + 1] == L'=') {
                if (!FlushText(text, start, i))
                    return false;
                if (m_hasAssign)
                    return Fail(L"invalid multiple assignments on one command level");
                // What was gathered so far turns out to be the target. The list is cleared
                // explicitly because a moved-from vector has no guaranteed content, and the
                // command operands are collected in it next.
                m_statement.assign = std::move(m_operands);
                m_operands.clear();
                m_hasAssign = true;
                i += 2;
                start = i;
                continue;
            }
            ++i;
        }
        if (state == State::inline_)
            return Fail(L"missing ')'");
        if (state == State::variable) {
            // A lone "$" at the end adds nothing.
            if (i > start && !AddOperand(MOP_VARIABLE, text.substr(start, i - start)))
                return false;
        } else if (!FlushText(text, start, n)) {
            return false;
        }
        // Without ":=" this is the whole text; otherwise it is the part to the right of it, which
        // may be empty.
        m_statement.command = std::move(m_operands);
        return true;
    }

    // Tells ":= x", where the target is missing, from a plain "x". Both leave the assign list
    // empty.
    bool HasAssign() const { return m_hasAssign; }

private:
    bool Fail(const wchar_t* reason)
    {
        m_error += reason;
        return false;
    }

    bool FlushText(std::wstring_view text, std::size_t start, std::size_t end)
    {
        // An empty stretch, as between two adjacent variables, counts as success. It must not
        // reach AddOperand, since SMacroOperand::Set refuses empty text.
        return end <= start || AddOperand(MOP_TEXT, text.substr(start, end - start));
    }

    bool AddOperand(int type, std::wstring_view text)
    {
        // The reference stays valid during Set even for inline commands, because the nested parse
        // gathers its operands in the list of its own parser.
        SMacroOperand& operand = m_operands.emplace_back();
        return SMacroOperand::Set(operand, type, text, m_error);
    }

    SMacroStatement& m_statement;
    std::wstring& m_error;
    SMacroOperandList m_operands;
    bool m_hasAssign = false;
};

} // namespace

// Fills an operand from marked text. For an inline command it parses the text recursively through
// ParseStatementText, so the sub-statement is already resolved and planned when the outer
// statement gets its own plan; PlanStatement depends on that.
bool SMacroOperand::Set(SMacroOperand& operand, int type, std::wstring_view text, std::wstring& error)
{
    if (text.empty()) {
        error += L"invalid empty sub-command";
        return false;
    }
    switch (type) {
    case MOP_TEXT:
    case MOP_VARIABLE:
        operand.type = type;
        operand.text.assign(text);
        operand.statement.reset();
        return true;
    case MOP_INLINE:
        operand.type = type;
        operand.text.clear();
        operand.statement = std::make_unique<SMacroStatement>();
        return ParseStatementText(*operand.statement, text, error);
    default:
        error += FormatW(L"invalid sub-command type %d", type);
        return false;
    }
}

SMacroOperand SMacroOperand::Copy() const
{
    // The sub-statement is held by a unique pointer, so the copy is built by hand and recursively.
    // The two operands share no sub-statement afterwards.
    SMacroOperand copy;
    copy.type = type;
    copy.text = text;
    if (statement)
        copy.statement = std::make_unique<SMacroStatement>(statement->Copy());
    return copy;
}

SMacroOperandList SMacroOperand::CopyList(const SMacroOperandList& list)
{
    SMacroOperandList copy;
    copy.reserve(list.size());
    for (const SMacroOperand& operand : list)
        copy.push_back(operand.Copy());
    return copy;
}

SMacroStatement SMacroStatement::Copy() const
{
    // Member by member, since the operand lists and the plan cannot be copied implicitly. A plan
    // refers to operands by their index in the command list; CopyList keeps the order, so the
    // copied plan fits the copied list.
    SMacroStatement copy;
    copy.kind = kind;
    copy.line = line;
    copy.target = target;
    copy.builtin = builtin;
    copy.assign = SMacroOperand::CopyList(assign);
    copy.command = SMacroOperand::CopyList(command);
    if (plan)
        copy.plan = std::make_unique<SStatementPlan>(*plan);
    copy.condition = condition;
    return copy;
}

void SMacroStatement::Clear()
{
    // Assigning the bare kind also drops the MSF flags, which are stored in the same integer.
    kind = MST_COMMAND;
    line = 0;
    target = 0;
    builtin = nullptr;
    assign.clear();
    command.clear();
    plan.reset();
    condition.reset();
}

// Trims the outer ends of the list, drops text operands that are empty and reports whether a
// remaining text holds a tilde or open bracket marker. Blanks next to a variable or inline command
// inside the list are kept because they separate words. A list with nothing but blanks becomes
// empty.
bool NormalizeOperandList(SMacroOperandList& list)
{
    if (!list.empty() && list.front().type == MOP_TEXT) {
        std::wstring& text = list.front().text;
        std::size_t k = 0;
        while (k < text.size() && IsBlankOrTab(text[k]))
            ++k;
        text.erase(0, k);
    }
    // With a single text operand this is the same one as above, so " a " loses the blanks on both
    // sides.
    if (!list.empty() && list.back().type == MOP_TEXT) {
        std::wstring& text = list.back().text;
        std::size_t k = text.size();
        while (k > 0 && IsBlankOrTab(text[k - 1]))
            --k;
        text.resize(k);
    }
    bool marked = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        SMacroOperand& operand = list[i];
        if (operand.type == MOP_TEXT) {
            if (operand.text.empty())
                continue;
            marked = marked || HasBracketOrTildeMarker(operand.text);
        }
        // Closes the gaps left by dropped operands. The test avoids moving an operand onto itself.
        if (out != i)
            list[out] = std::move(operand);
        ++out;
    }
    list.resize(out);
    return marked;
}

// Looks up the first word and, if it is a shell command, removes it and the blanks after it, so
// that the command list begins with the arguments. It needs a normalized list: a leading blank
// would make the word empty and end the search.
void ResolveBuiltinCommand(SMacroStatement& statement)
{
    if (statement.Kind() != MST_COMMAND || statement.command.empty())
        return;
    SMacroOperand& first = statement.command.front();
    if (first.type != MOP_TEXT)
        return;
    std::wstring& text = first.text;
    std::size_t end = 0;
    while (end < text.size() && !IsBlankOrTab(text[end]) && text[end] != kMarkQuote)
        ++end;
    // The word must end inside this text. If it reaches the end, a following variable or inline
    // command could continue it, as in "AR$x", and the name would not be known yet. A lone command
    // word without arguments is therefore not resolved here either.
    if (end == 0 || end == text.size())
        return;
    const tCOMMAND_EX* command = FindShellCommand(std::wstring_view(text).substr(0, end));
    if (!command)
        return;
    statement.kind |= MSF_BUILTIN;
    statement.builtin = command;
    while (end < text.size() && IsBlankOrTab(text[end]))
        ++end;
    text.erase(0, end);
    // For "EVAL $x" the text "EVAL " is used up completely, and the variable becomes the first
    // operand. `first` and `text` must not be used after the erase.
    if (text.empty())
        statement.command.erase(statement.command.begin());
}

namespace {

constexpr std::wstring_view kArgumentBindingPrefix = L"/V /- ";

bool IsLiteralWordChar(wchar_t c)
{
    return c > 32 && !IsMarkerChar(c);
}

} // namespace

// Recognises "name := ARG /V /- name name ..." with literal words throughout and sets
// MSF_ARGUMENT_BINDING for it. It relies on the flags, the built-in and the trimmed texts from
// ParseStatementText, so it has to run after that; parsing the statement again clears the flag.
void MarkArgumentBinding(SMacroStatement& statement)
{
    if (!PlansOn() || statement.Kind() != MST_COMMAND
        || statement.HasFlag(MSF_ASSIGN_MARKED | MSF_COMMAND_MARKED) || !statement.HasFlag(MSF_BUILTIN)
        || statement.builtin != FindShellCommand(L"ARG") || statement.assign.size() != 1
        || statement.command.size() != 1)
        return;
    const SMacroOperand& target = statement.assign.front();
    const SMacroOperand& command = statement.command.front();
    if ((target.type & ~MOP_SHORT) != MOP_TEXT || (command.type & ~MOP_SHORT) != MOP_TEXT
        || target.text.empty())
        return;
    for (const wchar_t c : target.text)
        if (!IsLiteralWordChar(c))
            return;
    const std::wstring_view text = command.text;
    // The built-in's name is already gone from the text, so the switches come first. The
    // comparison is exact in case and blanks: "/v /- a" or two blanks between the switches leave
    // the statement unmarked.
    if (!text.starts_with(kArgumentBindingPrefix))
        return;
    // Names separated by single blanks, no more than a command line records.
    const std::wstring_view names = text.substr(kArgumentBindingPrefix.size());
    // Counts one name plus one for each separating blank, so "a b c" gives 3. A leading, trailing
    // or doubled blank would stand for an empty name and ends the check.
    int words = 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == L' ') {
            if (i == 0 || i + 1 == names.size() || names[i + 1] == L' ')
                return;
            ++words;
        } else if (!IsLiteralWordChar(names[i])) {
            return;
        }
    }
    // The two switches of the prefix take up two of the words, hence the lower limit for the
    // names.
    if (names.empty() || words > kMaxArguments - 2)
        return;
    statement.kind |= MSF_ARGUMENT_BINDING;
}

std::wstring_view ArgumentBindingNames(const SMacroStatement& statement)
{
    // Call it just for statements with MSF_ARGUMENT_BINDING, which guarantees one command operand
    // that starts with the prefix. The view points into that operand's text and is invalid once
    // the text changes or the statement goes away.
    return std::wstring_view(statement.command.front().text).substr(kArgumentBindingPrefix.size());
}

namespace {

int BaseType(const SMacroOperand& operand)
{
    // MOP_SHORT is an extra bit on the operand type, so types are compared without it.
    return operand.type & ~MOP_SHORT;
}

// [blanks] variable [whole numbers and operators] after a built-in with a quick value form.
bool PlanQuickValue(const SMacroStatement& statement, SStatementPlan& plan)
{
    if (!statement.HasFlag(MSF_BUILTIN) || statement.HasFlag(MSF_COMMAND_MARKED) || !statement.builtin
        || !statement.builtin->quickValue)
        return false;
    const SMacroOperandList& operands = statement.command;
    std::size_t i = 0;
    if (i < operands.size() && BaseType(operands[i]) == MOP_TEXT) {
        for (wchar_t c : operands[i].text)
            if (c != L' ' && c != L'\t')
                return false;
        ++i;
    }
    if (i >= operands.size() || BaseType(operands[i]) != MOP_VARIABLE)
        return false;
    // Stored as an index into the command list, so operands must not be inserted or removed after
    // planning.
    plan.variable = i++;
    plan.steps = SShortTail();
    if (i < operands.size()) {
        // The tail has to be one literal text that ends the list. A second variable or an inline
        // command rules this layout out.
        if (BaseType(operands[i]) != MOP_TEXT || i + 1 != operands.size())
            return false;
        if (!operands[i].text.empty() && !ReadShortTail(operands[i].text, plan.steps))
            return false;
    }
    // The kind is set last. After a failure the plan may hold a variable index and steps, but not
    // this kind.
    plan.kind = StatementPlan::quickValue;
    return true;
}

// One literal target text without a marker that its expansion would change.
bool IsPlainTarget(const SMacroStatement& statement)
{
    if (statement.assign.size() != 1 || statement.HasFlag(MSF_ASSIGN_MARKED))
        return false;
    const SMacroOperand& operand = statement.assign.front();
    // The closing bracket needs its own search because MSF_ASSIGN_MARKED reports just the tilde
    // and the open bracket.
    return BaseType(operand) == MOP_TEXT && operand.text.find(kMarkCloseBracket) == std::wstring::npos;
}

bool IsTailOperator(wchar_t c)
{
    return std::wstring_view(L"+-*/%^&|").find(c) != std::wstring_view::npos;
}

// The text next to a variable of the tail keeps the variable's number a word of its own.
bool EndsApart(std::wstring_view text)
{
    // Empty text gives false here but true in StartsApart. Two variables side by side are thereby
    // refused, since their numbers would run together, while a variable may still end the tail.
    return !text.empty() && (IsBlankOrTab(text.back()) || IsTailOperator(text.back()));
}

bool StartsApart(std::wstring_view text)
{
    return text.empty() || IsBlankOrTab(text.front()) || IsTailOperator(text.front());
}

// "count QUICK " before the first variable of an EXIT statement: digits, blanks, a built-in
// word with a quick value form, blanks.
bool ReadExitHead(std::wstring_view text, SStatementPlan& plan)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9')
        ++i;
    // The count must be a literal number followed by a blank. From "2 EVAL " the count would be
    // "2" and the word "EVAL".
    if (i == 0 || i == text.size() || !IsBlankOrTab(text[i]))
        return false;
    plan.count.assign(text.substr(0, i));
    while (i < text.size() && IsBlankOrTab(text[i]))
        ++i;
    const std::size_t start = i;
    while (i < text.size() && IsAsciiAlnum(text[i]))
        ++i;
    if (i == start || i == text.size() || !IsBlankOrTab(text[i]))
        return false;
    plan.word.assign(text.substr(start, i - start));
    while (i < text.size() && IsBlankOrTab(text[i]))
        ++i;
    // Anything after the word other than blanks would come before the variable as a further
    // argument, so the layout does not apply.
    if (i != text.size())
        return false;
    plan.command = FindShellCommand(plan.word);
    return plan.command && plan.command->quickValue && !EqualIdNames(plan.word, L"SET");
}

// EXIT count QUICK variable [whole numbers, variables and operators]. A variable of the
// tail is read as a placeholder number, which takes its place among the steps.
bool PlanExitValue(const SMacroStatement& statement, SStatementPlan& plan)
{
    // An EXIT statement is skipped by ResolveBuiltinCommand, so its command word is still in the
    // first text and ReadExitHead has to find it.
    const SMacroOperandList& operands = statement.command;
    if (statement.HasFlag(MSF_COMMAND_MARKED) || operands.size() < 2 || BaseType(operands[0]) != MOP_TEXT
        || BaseType(operands[1]) != MOP_VARIABLE || !ReadExitHead(operands[0].text, plan))
        return false;
    plan.variable = 1;
    plan.stepVariables.fill(SStatementPlan::kNoStepVariable);
    std::wstring tail;
    std::wstring_view previous; // the text before the current operand
    for (std::size_t i = 2; i < operands.size(); ++i) {
        const SMacroOperand& operand = operands[i];
        if (BaseType(operand) == MOP_TEXT) {
            if (!StartsApart(operand.text))
                return false;
            tail += operand.text;
            previous = operand.text;
            continue;
        }
        if (BaseType(operand) != MOP_VARIABLE || !EndsApart(previous))
            return false;
        // The placeholder is the last number of the tail read so far.
        tail += L'1';
        // The tail is read again after every placeholder to learn which step the variable belongs
        // to. With the operands head, $a, " + ", $b, " * 2" the tail is first " + 1", so step 0
        // takes its number from operand 3; the complete tail " + 1 * 2" then adds a step with the
        // literal 2.
        SShortTail steps;
        // A sign before the variable would join the placeholder ("- -$v"): not this layout.
        if (!ReadShortTail(tail, steps) || steps.count == 0 || steps.operands[steps.count - 1] != 1)
            return false;
        plan.stepVariables[steps.count - 1] = i;
        previous = std::wstring_view();
    }
    // Reads the complete tail once more, because literal text may follow the last variable, and an
    // empty tail has not been read at all.
    if (!ReadShortTail(tail, plan.steps))
        return false;
    plan.kind = StatementPlan::exitQuickValue;
    return true;
}

// Characters that may continue a number or a name of an expression: no variable's number may
// stand next to one.
bool JoinsNumber(wchar_t c)
{
    return IsAsciiAlnum(c) || c == L'.' || c == L'#' || c == L'@' || c == L'&' || c == L'_' || c > 127
        || c == kEvalPlaceholder;
}

// target := EVAL texts and variables: the joined text as JoinPlainWords makes it of the
// expanded operands (a variable's number holds no blank), the variables as placeholders.
bool PlanEvalValue(const SMacroStatement& statement, SStatementPlan& plan)
{
    // The built-in is compared by its registry entry, so the spelling used in the macro does not
    // matter here.
    if (!plan.plainTarget || !statement.HasFlag(MSF_BUILTIN) || statement.HasFlag(MSF_COMMAND_MARKED)
        || (statement.builtin != FindShellCommand(L"EVAL")
            && statement.builtin != FindShellCommand(L"EVALCHECK")))
        return false;
    std::wstring& text = plan.expression;
    text.clear();
    plan.variables.clear();
    plan.firstOfName.clear();
    bool pendingBlank = false;
    int words = 0;
    // Blanks are held back until another character follows. Runs of blanks shrink to one, and
    // those at either end vanish. A word is counted when the first character arrives or when one
    // follows a held blank.
    const auto append = [&](wchar_t c) {
        if (text.empty() || pendingBlank)
            ++words;
        if (pendingBlank && !text.empty())
            text += L' ';
        pendingBlank = false;
        text += c;
    };
    bool afterVariable = false; // the last character appended is a placeholder
    for (std::size_t i = 0; i < statement.command.size(); ++i) {
        const SMacroOperand& operand = statement.command[i];
        if (BaseType(operand) == MOP_VARIABLE) {
            // Without a blank between them, "1$a" with a = 2 would read as 12. The placeholder
            // itself counts as joining, so "$a$b" is refused too.
            if (!pendingBlank && !text.empty() && JoinsNumber(text.back()))
                return false;
            append(kEvalPlaceholder);
            // Finds the earliest variable with the same name; a new name refers to itself. For "$a
            // + $b * $a" the variables are operands 0, 2 and 4, firstOfName is 0, 1, 0, and the
            // expression has 5 words.
            std::size_t first = plan.variables.size();
            for (std::size_t k = 0; k < plan.variables.size(); ++k) {
                if (statement.command[plan.variables[k]].text == operand.text) {
                    first = k;
                    break;
                }
            }
            plan.firstOfName.push_back(first);
            plan.variables.push_back(i);
            afterVariable = true;
            continue;
        }
        if (BaseType(operand) != MOP_TEXT)
            return false;
        for (const wchar_t c : operand.text) {
            if (IsMarkerChar(c))
                return false;
            if (IsBlankChar(c)) {
                pendingBlank = true;
                continue;
            }
            // The mirror case of the test before a variable: in "$a5" style joins across operands,
            // the text must not extend the variable's number.
            if (afterVariable && !pendingBlank && JoinsNumber(c))
                return false;
            afterVariable = false;
            append(c);
        }
        afterVariable = false;
    }
    if (plan.variables.empty() || words > kMaxArguments)
        return false;
    plan.kind = StatementPlan::evalValue;
    return true;
}

} // namespace

// Tries the layouts in a fixed order and keeps the first that fits; a statement without a plan is
// left with a null pointer. The flags, the built-in and the normalized lists must be in place
// beforehand. Call it again after changing the operands, as plans store operand indexes.
void PlanStatement(SMacroStatement& statement)
{
    statement.plan.reset();
    if (!PlansOn())
        return;
    if (statement.Kind() == MST_EXIT) {
        SStatementPlan plan;
        if (PlanExitValue(statement, plan))
            statement.plan = std::make_unique<SStatementPlan>(std::move(plan));
        return;
    }
    if (statement.Kind() != MST_COMMAND)
        return;
    SStatementPlan plan;
    plan.plainTarget = IsPlainTarget(statement);
    // PlanQuickValue does not look at the target, so a quick value plan may have plainTarget
    // false. PlanEvalValue requires it to be true.
    if (PlanQuickValue(statement, plan) || PlanEvalValue(statement, plan)) {
        statement.plan = std::make_unique<SStatementPlan>(std::move(plan));
        return;
    }
    if ((plan.plainTarget || statement.assign.empty()) && PlanMacroCall(statement, plan)) {
        statement.plan = std::make_unique<SStatementPlan>(std::move(plan));
        return;
    }
    // target := $(QUICK variable steps): the sub-command's result is the command text.
    if (!plan.plainTarget || statement.HasFlag(MSF_BUILTIN) || statement.HasFlag(MSF_COMMAND_MARKED)
        || statement.command.size() != 1 || BaseType(statement.command.front()) != MOP_INLINE)
        return;
    // The sub-statement was planned during its own parse. Its quick value plan implies a built-in,
    // so `builtin` can be dereferenced in the last test; an assignment inside the sub-command
    // rules the layout out.
    const SMacroStatement* sub = statement.command.front().statement.get();
    if (!sub || sub->Kind() != MST_COMMAND || !sub->assign.empty() || !sub->plan
        || sub->plan->kind != StatementPlan::quickValue || !sub->builtin->quick)
        return;
    plan.kind = StatementPlan::inlineQuickValue;
    statement.plan = std::make_unique<SStatementPlan>(plan);
}

bool ParseStatementText(SMacroStatement& statement, std::wstring_view marked, std::wstring& error)
{
    statement.assign.clear();
    statement.command.clear();
    // Keeps the statement kind, which the caller sets before the call, and drops the flags of an
    // earlier parse.
    statement.kind &= MST_KIND_MASK;
    statement.builtin = nullptr;
    statement.condition.reset();
    StatementTextParser parser(statement, error);
    if (!parser.Parse(marked))
        return false;
    if (NormalizeOperandList(statement.assign))
        statement.kind |= MSF_ASSIGN_MARKED;
    // Tested after trimming, so a target of blanks alone is refused as well. An empty command
    // after ":=" is accepted.
    if (parser.HasAssign() && statement.assign.empty()) {
        error += L"invalid assignment - target is empty";
        return false;
    }
    if (NormalizeOperandList(statement.command))
        statement.kind |= MSF_COMMAND_MARKED;
    // The order matters: trimming exposes the command word, resolving sets the built-in, and
    // planning reads both.
    ResolveBuiltinCommand(statement);
    PlanStatement(statement);
    const int kind = statement.Kind();
    // Conditions are prepared for unmarked text alone. Otherwise `condition` stays as reset above.
    if ((kind == MST_IF_GOTO || kind == MST_IFNOT_GOTO) && !statement.HasFlag(MSF_COMMAND_MARKED)
        && PlansOn())
        statement.condition = PrepareCondition(statement.command);
    return true;
}

} // namespace qor
