// Lowering of code lines: labels, header arguments, control forms and command statements.
#include "runtime/macro/MacroCompiler.h"

#include "platform/WideFormat.h"
#include "runtime/macro/Condition.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/StatementWords.h"

namespace qor {

namespace {

// Blocks and loops open at the same time.
constexpr std::size_t kMaxBlockDepth = 63;

// Written in upper case because IsKeyword folds the word and not the keyword.
constexpr std::wstring_view kLogicalOperators[] = { L"||", L"&&", L"OR", L"AND" };

// Whole-word comparison with an upper-case ASCII keyword, ignoring case.
bool IsKeyword(std::wstring_view word, std::wstring_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        wchar_t c = word[i];
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

// The keyword's length comes from the literal, so no call measures it.
template <std::size_t N> bool IsKeyword(const tARGV_EX& word, const wchar_t (&keyword)[N])
{
    // N counts the terminating 0 as well: L"IF" has N = 3 and is compared as two characters.
    return IsKeyword(word.text, std::wstring_view(keyword, N - 1));
}

template <std::size_t N> bool IsOneOf(const tARGV_EX& word, const std::wstring_view (&keywords)[N])
{
    // A quick way out for long words. A keyword of more than four characters added to a list would
    // never match here.
    if (word.text.empty() || word.text.size() > 4)
        return false;
    for (std::wstring_view keyword : keywords)
        if (IsKeyword(word.text, keyword))
            return true;
    return false;
}

bool IsCompareOperator(const tARGV_EX& word)
{
    return FindConditionCompareOperator(word.text) >= 0;
}
bool IsLogicalOperator(const tARGV_EX& word)
{
    return IsOneOf(word, kLogicalOperators);
}

bool IsWhite(wchar_t c)
{
    // Counts the control characters and the 0 character as blanks too.
    return c <= 32;
}

// Letters, digits, "_" and the degree sign make up a label name.
bool IsIdentifierChar(wchar_t c)
{
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_')
        return true;
    // Characters above 127 count when they are letters; the ASCII ones were settled above without
    // a call.
    return c == 0xB0 || (c > 127 && IsLetterChar(c));
}

std::wstring_view TrimBlankChars(std::wstring_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlankChar(text[first]))
        ++first;
    std::size_t last = text.size();
    // The bound at first makes a text of blanks alone come out empty.
    while (last > first && IsBlankChar(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

const wchar_t* ArgumentCommand(int mode)
{
    // Indexed by CMacroCompiler::ArgumentMode.
    static constexpr const wchar_t* kCommands[] = { L"READVAR #ARGV", L"ARG /V /-", L"ARG /V /O /-" };
    // The array's order has to match the values of the enumeration, as the mode is used directly
    // as the index.
    return kCommands[mode];
}

} // namespace

// The compiler appends straight to the statement list of the code object, so a failed compile
// leaves a partly filled list behind.
CMacroCompiler::CMacroCompiler(CMacroCode& code, MacroCompileReport& report, bool warningMode)
    : m_code(code)
    , m_statements(code.m_statements)
    , m_report(report)
    , m_warningMode(warningMode)
{
}

// The result is always false, so that a caller can report and give up in one return statement.
bool CMacroCompiler::Error(const std::wstring& text)
{
    m_report.AppendError(text);
    return false;
}

// True means that the caller goes on. Outside warning mode the same text is an error and ends the
// compile, so each caller has to test the result.
bool CMacroCompiler::Warning(const std::wstring& text)
{
    if (!m_warningMode)
        return Error(text);
    m_report.PostWarning(text);
    return true;
}

// --- Header and label arguments -------------------------------------------------------------

bool CMacroCompiler::CompileHeader(int headerLine, std::span<const tARGV_EX> headerWords)
{
    // Finish gives this line to the closing EXIT when no code line follows.
    m_lastLine = headerLine;
    // Words 0 and 1 are the type and the name. Without further words no argument statement is
    // added, not even one that sets #ARGC.
    if (headerWords.size() <= 2)
        return true;
    // A copy, because the selector is cut off and the default values are removed from the words
    // below.
    std::vector<tARGV_EX> arguments(headerWords.begin() + 2, headerWords.end());
    ArgumentMode mode = ArgumentMode::read;
    std::wstring& first = arguments.front().text;
    const std::size_t colon = first.find(L':');
    // A colon at the very start names no selector. "argopt:a" gives mode argopt and leaves "a" as
    // the first argument.
    if (colon != std::wstring::npos && colon > 0) {
        const std::wstring_view selector = std::wstring_view(first).substr(0, colon);
        if (EqualNoCase(selector, L"arg") || EqualNoCase(selector, L"args"))
            mode = ArgumentMode::arg;
        else if (EqualNoCase(selector, L"argopt"))
            mode = ArgumentMode::argopt;
        else if (!EqualNoCase(selector, L"read"))
            return Error(FormatW(L"[line %d] error: invalid argument passing selector \"%s\" "
                                 L"(\"arg:\", \"read:\", or \"argopt:\" expected)",
                headerLine + 1, std::wstring(selector).c_str()));
        first.erase(0, colon + 1);
        // In "read: a b" the first word holds nothing after the colon and is dropped, so the list
        // starts with a. The list may end up empty; EmitArguments then still adds its #ARGC
        // statement.
        if (TrimBlankChars(first).empty())
            arguments.erase(arguments.begin());
    }
    return EmitArguments(arguments, mode, true, headerLine);
}

bool CMacroCompiler::EmitArguments(
    std::vector<tARGV_EX>& words, ArgumentMode mode, bool wordsMarked, int line)
{
    // Each default becomes an assignment statement of its own ahead of the statement that binds
    // the arguments, so that a bound value can replace it. The words "a=1 b" in read mode give a
    // := SET '1' and then #ARGC := READVAR #ARGV a b.
    for (tARGV_EX& word : words) {
        // A word that is not plain, such as a quoted one, is kept whole even with an equals sign
        // in it.
        if (word.marker != kPlainWord)
            continue;
        const std::size_t equals = word.text.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        // The name is a copy because it replaces the word's text at the end of the loop. The value
        // is a view into that text and has to be used before then.
        const std::wstring name(TrimBlankChars(std::wstring_view(word.text).substr(0, equals)));
        const std::wstring_view value = TrimBlankChars(std::wstring_view(word.text).substr(equals + 1));
        if (name.empty() || value.empty()) {
            // In warning mode the compile goes on without a default: "a=" still binds a, while
            // "=5" leaves an empty word that is removed below.
            if (!Warning(
                    FormatW(L"[line %d] warning: invalid default argument assignment (no name and/or value)",
                        line + 1)))
                return false;
        } else {
            // Header words are marked already; label words are raw source text.
            std::wstring text = name;
            if (wordsMarked) {
                text += L" := SET ";
                text += kMarkQuote;
                text += value;
                text += kMarkQuote;
            } else {
                text += L" := SET '";
                text += value;
                text += L'\'';
                MarkQuotes(text, false);
            }
            if (!AddStatement(MST_COMMAND, text, line))
                return false;
        }
        word.text = name;
    }
    // Just plain words are dropped when empty; an empty word with another marker keeps its place
    // in the list.
    std::erase_if(words, [](const tARGV_EX& word) { return word.marker == kPlainWord && word.text.empty(); });
    std::wstring text = L"#ARGC := ";
    text += ArgumentCommand(static_cast<int>(mode));
    text += L' ';
    text += JoinStatementWords(words);
    if (!AddStatement(MST_COMMAND, text, line))
        return false;
    // AddStatement adds exactly one statement, so the last one in the list is the binding just
    // built.
    if (mode == ArgumentMode::arg)
        MarkArgumentBinding(m_statements.back());
    return true;
}

bool CMacroCompiler::AddLabel(std::wstring_view name, int line)
{
    // Upper case makes label names independent of case: "Run" after "RUN" is a duplicate.
    const std::wstring upper = UpperText(name);
    // The label takes the number of the next statement, 7 when seven exist, so it has to be added
    // before any statement that belongs to it.
    if (!m_code.AddLabel(upper, static_cast<int>(m_statements.size()), line))
        return Error(FormatW(L"[line %d] error: duplicate or invalid label %s", line + 1, upper.c_str()));
    return true;
}

bool CMacroCompiler::CompilePlainLabel(std::wstring_view name, std::wstring_view rest, int line)
{
    // The label's first statement sets #ARGC to 0, which tells the code behind it that the label
    // takes no arguments. The rest of the line may be blank and then adds nothing more.
    if (!AddLabel(name, line) || !AddStatement(MST_COMMAND, L"#ARGC := 0", line))
        return false;
    return CompileStatement(rest, line);
}

bool CMacroCompiler::CompileArgumentLabel(std::wstring_view name, std::wstring_view text, int line)
{
    // The text starts behind the opening parenthesis. It is taken apart from left to right into
    // selector, argument list, closing parenthesis, colon and the statement that may follow, and
    // nothing is added to the code until that form has been checked.
    const std::wstring upper = UpperText(name);
    auto labelError = [&](const wchar_t* format) { return Error(FormatW(format, line + 1, upper.c_str())); };

    // An optional selector, which counts only when a colon follows it.
    ArgumentMode mode = ArgumentMode::read;
    // Stays 0 without a selector, so the list then begins right behind the parenthesis.
    std::size_t listStart = 0;
    std::size_t p = 0;
    while (p < text.size() && IsWhite(text[p]))
        ++p;
    static constexpr struct {
        const wchar_t* word;
        ArgumentMode mode;
    } kSelectors[] = {
        { L"args", ArgumentMode::arg },
        { L"argopt", ArgumentMode::argopt },
        { L"arg", ArgumentMode::arg },
        { L"read", ArgumentMode::read },
    };
    for (const auto& selector : kSelectors) {
        const std::wstring_view word = selector.word;
        if (!StartsWithNoCase(text.substr(p), word))
            continue;
        std::size_t q = p + word.size();
        while (q < text.size() && (text[q] == L' ' || text[q] == L'\t'))
            ++q;
        // Without the colon the word is an ordinary argument: "(arg b):" binds two variables, arg
        // and b.
        if (q >= text.size() || text[q] != L':')
            continue;
        // A doubled colon or ":=" can't end a selector, so the label is refused and not read as a
        // list.
        if (q + 1 < text.size() && (text[q + 1] == L':' || text[q + 1] == L'='))
            return labelError(L"[line %d] error: ill-formed definition for label %s");
        mode = selector.mode;
        listStart = q + 1;
        break;
    }

    // The list runs to the first ")" outside apostrophes; a backquote protects one character.
    bool quoted = false;
    std::size_t k = listStart;
    for (; k < text.size(); ++k) {
        const wchar_t c = text[k];
        if (c == L'`') {
            // A backquote at the very end has no character to protect. The message tells whether
            // an apostrophe was still open as well.
            if (k + 1 >= text.size())
                return labelError(quoted
                        ? L"[line %d] error: encountering quoted and escaped end of line in argument list "
                          L"for label %s"
                        : L"[line %d] error: encountering escaped end of line in argument list for label %s");
            ++k;
        } else if (c == L'\'') {
            quoted = !quoted;
        } else if (c == L')' && !quoted) {
            break;
        }
    }
    // The loop ran off the text, so no closing parenthesis was found outside apostrophes.
    if (k >= text.size())
        return labelError(quoted
                ? L"[line %d] error: encountering end of line in quoted part of argument list for label %s"
                : L"[line %d] error: encountering end of line in argument list for label %s");
    // From "argopt: a b='x)' ): SHOW a" the list is " a b='x)' ", because the parenthesis inside
    // the apostrophes is passed over, and the rest is " SHOW a".
    const std::wstring_view list = text.substr(listStart, k - listStart);
    ++k;
    while (k < text.size() && IsWhite(text[k]))
        ++k;
    if (k >= text.size())
        return labelError(
            L"[line %d] error: encountering end of line while expecting colon in argument list for label %s");
    if (text[k] != L':')
        return Error(FormatW(
            L"[line %d] error: encountering \"%c\" while expecting colon in argument list for label %s",
            line + 1, text[k], upper.c_str()));
    const std::wstring_view rest = text.substr(k + 1);

    // The label has to come before the argument statements, so that a jump to it runs the default
    // assignments first.
    if (!AddLabel(name, line))
        return false;
    std::vector<tARGV_EX> words;
    std::wstring error;
    if (!SplitStatementWords(list, words, line + 1, error))
        return Error(error);
    // Empty parentheses give the same first statement as a plain label.
    if (words.empty()) {
        if (!AddStatement(MST_COMMAND, L"#ARGC := 0", line))
            return false;
    } else if (!EmitArguments(words, mode, false, line)) {
        return false;
    }
    return CompileStatement(rest, line);
}

// --- Lines and statements -------------------------------------------------------------------

bool CMacroCompiler::CompileLine(std::wstring_view text, int line)
{
    // Kept for the EXIT that Finish adds, which carries the line of the last code line seen.
    m_lastLine = line;
    std::size_t start = 0;
    while (start < text.size() && IsWhite(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && IsIdentifierChar(text[end]))
        ++end;
    if (end > start) {
        const std::wstring_view name = text.substr(start, end - start);
        std::size_t colon = end;
        // Blanks may stand between the name and its colon, so "loop :" is a label too.
        while (colon < text.size() && IsWhite(text[colon]))
            ++colon;
        // A colon that begins ":=" or "::" is no label colon.
        if (colon < text.size() && text[colon] == L':'
            && !(colon + 1 < text.size() && (text[colon + 1] == L':' || text[colon + 1] == L'=')))
            return CompilePlainLabel(name, text.substr(colon + 1), line);
        // What follows the first name decides the kind of line. In "X := 1" the colon belongs to
        // ":=" and a blank follows the name, so the line is compiled as a statement.
        if (end < text.size()) {
            const wchar_t next = text[end];
            // The parenthesis has to touch the name: "SHOW (a" has a blank there and stays a
            // statement.
            if (next == L'(')
                return CompileArgumentLabel(name, text.substr(end + 1), line);
            const bool assignOrScope
                = next == L':' && end + 1 < text.size() && (text[end + 1] == L'=' || text[end + 1] == L':');
            // A blank, "$", "[", ":=" or "::" may follow the first name of a statement. Anything
            // else, as in "foo+bar", is refused here.
            if (!IsWhite(next) && next != L'$' && next != L'[' && !assignOrScope) {
                // The message quotes the text up to the next blank and not just the name.
                std::size_t stop = end;
                while (stop < text.size() && !IsWhite(text[stop]))
                    ++stop;
                return Error(FormatW(L"[line %d] error: ill-formed statement or invalid label %s", line + 1,
                    std::wstring(text.substr(start, stop - start)).c_str()));
            }
        }
    }
    return CompileStatement(text.substr(start), line);
}

bool CMacroCompiler::CompileStatement(std::wstring_view text, int line)
{
    std::wstring error;
    // The words go into a member whose storage is used again for each statement, and the compile
    // functions get views into it. Nothing they call may split another text into m_words while
    // those views are in use.
    if (!SplitStatementWords(text, m_words, line + 1, error))
        return Error(error);
    // A blank statement, such as the empty rest behind a label, is valid and adds nothing.
    if (m_words.empty())
        return true;
    const Words words(m_words);
    const tARGV_EX& first = words.front();
    if (IsKeyword(first, L"IF"))
        return CompileIf(words, false, line);
    if (IsKeyword(first, L"IFNOT"))
        return CompileIf(words, true, line);
    if (IsKeyword(first, L"ELSE"))
        return CompileElse(words, line);
    if (IsKeyword(first, L"DO")) {
        if (words.size() == 1)
            return Error(FormatW(L"[line %d] error: missing keyword in %s-statement", line + 1, L"DO"));
        // DO WHILE and WHILE share one function; the index tells it where the condition begins.
        if (IsKeyword(words[1], L"WHILE"))
            return CompileWhile(words, 2, line);
        if (IsKeyword(words[1], L"FOREVER"))
            return CompileForever(words, 2, line);
        return Error(FormatW(L"[line %d] error: invalid keyword %s in %s-statement", line + 1,
            UpperText(words[1].text).c_str(), L"DO"));
    }
    if (IsKeyword(first, L"WHILE"))
        return CompileWhile(words, 1, line);
    if (IsKeyword(first, L"FOREVER"))
        return CompileForever(words, 1, line);
    if (IsKeyword(first, L"FOR"))
        return CompileFor(words, line);
    if (IsKeyword(first, L"BREAK"))
        return CompileBreak(words, true, line);
    if (IsKeyword(first, L"CONTINUE"))
        return CompileBreak(words, false, line);
    if (IsKeyword(first, L"END"))
        return CompileEnd(words, line);
    // Without an assignment the target is empty, and each of the two expressions is compiled as a
    // command by itself.
    if (IsKeyword(first, L"COND"))
        return CompileCond({}, words.subspan(1), line);
    // Looks at the first ":=" and no further. In "x := COND c ? a : b" the target becomes "x :="
    // and the rest starts behind COND. The search begins at 1 because a target has to stand in
    // front.
    for (std::size_t k = 1; k + 1 < words.size(); ++k) {
        if (words[k].text == L":=") {
            if (IsKeyword(words[k + 1], L"COND"))
                return CompileCond(words.first(k + 1), words.subspan(k + 2), line);
            break;
        }
    }
    return AddCommandStatement(words, line);
}

// --- Control forms --------------------------------------------------------------------------

bool CMacroCompiler::CompileIf(Words words, bool ifNot, int line)
{
    // The last word picks one of three forms: THEN opens a block that END closes, BREAK or
    // CONTINUE makes a conditional jump out of or within the loop, and anything else is a command
    // guarded on the same line.
    const wchar_t* keyword = ifNot ? L"IFNOT" : L"IF";
    // The jump that skips the guarded code when the condition does not hold.
    const int skipKind = ifNot ? MST_IF_GOTO : MST_IFNOT_GOTO;
    const std::size_t n = words.size();
    const tARGV_EX& last = words.back();
    if (n >= 2 && IsKeyword(last, L"THEN")) {
        // Drops the keyword and THEN: five words leave a condition of three.
        const Words cond = words.subspan(1, n - 2);
        if (!CheckCondition(cond, 1, { L" in \"%s cond %s\"", keyword, L"THEN" }, line))
            return false;
        const int elseLabel = NewJumpLabel();
        const int endLabel = NewJumpLabel();
        // The jump goes to a label that is still unbound; the matching ELSE or END binds it.
        return OpenBlock(BlockKind::ifBlock, elseLabel, endLabel, line)
            && EmitConditionalJump(skipKind, elseLabel, cond, line);
    }
    const bool isBreak = IsKeyword(last, L"BREAK");
    if (n >= 2 && (isBreak || IsKeyword(last, L"CONTINUE"))) {
        const wchar_t* exitKeyword = isBreak ? L"BREAK" : L"CONTINUE";
        // IF blocks between this line and the loop are passed over, so BREAK works from inside
        // them.
        const SBlock* loop = InnermostLoop();
        if (!loop)
            return Error(FormatW(L"line %d: invalid %s", line + 1, exitKeyword));
        const Words cond = words.subspan(1, n - 2);
        if (!CheckCondition(cond, 1, { L" in \"%s cond %s\"", keyword, exitKeyword }, line))
            return false;
        // The jump itself is the guarded action here, so its kind is not inverted as it is in the
        // other two forms.
        return EmitConditionalJump(
            ifNot ? MST_IFNOT_GOTO : MST_IF_GOTO, isBreak ? loop->end : loop->elseOrContinue, cond, line);
    }
    // The condition ends one word after the last compare operator, searched backwards from
    // the third-last word, so that the command keeps at least one word.
    std::size_t op = 0;
    // With op for a compare operator, "IF a op 1 OR b op 2 SHOW x" has ten words. The search
    // starts at 7 and stops at the second op, word 6, so the condition is words 1 to 7 and the
    // command starts at word 8. Words 0 and 1 are left out because the keyword and a first operand
    // have to come before any operator.
    for (std::size_t k = n >= 3 ? n - 3 : 0; k >= 2; --k) {
        if (IsCompareOperator(words[k])) {
            op = k;
            break;
        }
    }
    // Also reached with fewer than five words, for then the search has no place to look.
    if (op == 0)
        return Error(FormatW(L"[line %d] error: missing compare operator", line + 1));
    const Words cond = words.subspan(1, op + 1);
    if (!CheckCondition(cond, 1, { L" in \"%s cond\"", keyword }, line))
        return false;
    // No block is opened, so this form takes no END: the label is bound right behind the single
    // command.
    const int skipLabel = NewJumpLabel();
    if (!EmitConditionalJump(skipKind, skipLabel, cond, line)
        || !AddCommandStatement(words.subspan(op + 2), line))
        return false;
    BindJumpLabel(skipLabel);
    return true;
}

bool CMacroCompiler::CompileElse(Words words, int line)
{
    // ELSE belongs to the innermost block. It is refused directly inside a loop and after a plain
    // ELSE, which has turned the block into an elseBlock.
    if (m_blocks.empty()
        || (m_blocks.back().kind != BlockKind::ifBlock && m_blocks.back().kind != BlockKind::elseIfBlock))
        return Error(FormatW(L"[line %d] error: invalid %s", line + 1, L"ELSE"));
    // The reference into the block list stays valid because nothing below opens or closes a block.
    SBlock& block = m_blocks.back();
    const std::size_t n = words.size();
    if (n == 1) {
        // The branch that ends here jumps to the end of the block. The jump has to come before the
        // label is bound, or the failed condition would land on it and skip the ELSE part.
        if (!EmitGoto(block.end, line))
            return false;
        BindJumpLabel(block.elseOrContinue);
        // Tells END that the else label is already bound.
        block.kind = BlockKind::elseBlock;
        return true;
    }
    const bool elseIfNot = IsKeyword(words[1], L"IFNOT");
    if (n < 3 || !(elseIfNot || IsKeyword(words[1], L"IF")) || !IsKeyword(words.back(), L"THEN"))
        return Error(FormatW(L"[line %d] syntax error \"%s %s\" - expected: \"%s %s|%s cond %s\"", line + 1,
            L"ELSE", UpperText(words[1].text).c_str(), L"ELSE", L"IF", L"IFNOT", L"THEN"));
    // Drops ELSE, IF or IFNOT, and THEN: six words leave a condition of three.
    const Words cond = words.subspan(2, n - 3);
    if (!CheckCondition(
            cond, 2, { L" in \"%s %s cond %s\"", L"ELSE", elseIfNot ? L"IFNOT" : L"IF", L"THEN" }, line))
        return false;
    // Emitted after the condition was checked and before the label is bound, so that the previous
    // branch leaves the chain while a failed condition reaches the new test.
    if (!EmitGoto(block.end, line))
        return false;
    BindJumpLabel(block.elseOrContinue);
    const int elseLabel = NewJumpLabel();
    // The chain stays one block with one end label, and just the else label is new for each ELSE
    // IF, so a single END closes the chain however long it is.
    block.kind = BlockKind::elseIfBlock;
    block.elseOrContinue = elseLabel;
    return EmitConditionalJump(elseIfNot ? MST_IF_GOTO : MST_IFNOT_GOTO, elseLabel, cond, line);
}

bool CMacroCompiler::CompileWhile(Words words, std::size_t condStart, int line)
{
    // The start is 1 for WHILE and 2 for DO WHILE; it is also passed on for the argument numbers
    // in messages.
    const Words cond = words.subspan(condStart);
    if (!CheckCondition(cond, static_cast<int>(condStart), { L" in \"%s cond\"", L"WHILE" }, line))
        return false;
    const int startLabel = NewJumpLabel();
    const int endLabel = NewJumpLabel();
    if (!OpenBlock(BlockKind::loop, startLabel, endLabel, line))
        return false;
    // Bound in front of the test, so that both CONTINUE and the jump that END adds test the
    // condition again.
    BindJumpLabel(startLabel);
    return EmitConditionalJump(MST_IFNOT_GOTO, endLabel, cond, line);
}

bool CMacroCompiler::CompileForever(Words words, std::size_t extraStart, int line)
{
    // In warning mode the extra words are dropped and the loop is compiled without them.
    if (words.size() > extraStart
        && !Warning(
            FormatW(L"[line %d] warning: %s-statement does not accept arguments", line + 1, L"FOREVER")))
        return false;
    // The loop has no test, so none of its own jumps leads to the end label; BREAK is what uses
    // it.
    const int startLabel = NewJumpLabel();
    const int endLabel = NewJumpLabel();
    if (!OpenBlock(BlockKind::loop, startLabel, endLabel, line))
        return false;
    BindJumpLabel(startLabel);
    return true;
}

bool CMacroCompiler::CompileFor(Words words, int line)
{
    const std::size_t n = words.size();
    std::size_t to = 0; // 0: none
    std::size_t step = 0; // 0: none
    for (std::size_t i = 1; i < n; ++i) {
        if (IsKeyword(words[i], L"TO")) {
            // TO counts once, and just in front of STEP. A later one is reported, and in warning
            // mode it stays as a word of the part it stands in.
            if (to == 0 && step == 0)
                to = i;
            else if (!Warning(FormatW(L"[line %d] warning: multiple/misplaced TO in %s-statement - ignored",
                         line + 1, L"FOR")))
                return false;
        } else if (IsKeyword(words[i], L"STEP")) {
            if (step == 0)
                step = i;
            else if (!Warning(FormatW(L"[line %d] warning: multiple/misplaced STEP in %s-statement - ignored",
                         line + 1, L"FOR")))
                return false;
        }
    }
    // Without TO there is no start part, and the words up to STEP are the condition.
    const Words init = to ? words.subspan(1, to - 1) : Words();
    const std::size_t condStart = to ? to + 1 : 1;
    const std::size_t condEnd = step ? step : n;
    // In "FOR i := 1 TO i op 5 STEP i := i + 1" TO is word 4 and STEP word 8: the start part is
    // words 1 to 3, the condition words 5 to 7, and the step begins at word 9.
    const Words cond = words.subspan(condStart, condEnd - condStart);
    const Words stepWords = step ? words.subspan(step + 1) : Words();
    // The condition may be missing; the loop then has no exit test, like FOREVER.
    if (!cond.empty()
        && !CheckCondition(cond, static_cast<int>(condStart), { L" in %s-statement", L"FOR" }, line))
        return false;
    const int continueLabel = NewJumpLabel();
    const int endLabel = NewJumpLabel();
    const int testLabel = NewJumpLabel();
    if (!OpenBlock(BlockKind::loop, continueLabel, endLabel, line))
        return false;
    // The step is placed in front of the test, since the body is not known yet, and the first pass
    // jumps over it. The order is start part, jump to the test, step, test, body, and at END a
    // jump back to the step.
    if (!AddCommandStatement(init, line) || !EmitGoto(testLabel, line))
        return false;
    // CONTINUE lands here, so the step still runs before the next test.
    BindJumpLabel(continueLabel);
    if (!stepWords.empty() && !AddCommandStatement(stepWords, line))
        return false;
    BindJumpLabel(testLabel);
    return cond.empty() || EmitConditionalJump(MST_IFNOT_GOTO, endLabel, cond, line);
}

bool CMacroCompiler::CompileBreak(Words words, bool isBreak, int line)
{
    const wchar_t* keyword = isBreak ? L"BREAK" : L"CONTINUE";
    const SBlock* loop = InnermostLoop();
    if (!loop)
        return Error(FormatW(L"[line %d] error: invalid %s", line + 1, keyword));
    // For a WHILE loop the continue label stands at the test, for a FOR loop at the step.
    const int label = isBreak ? loop->end : loop->elseOrContinue;
    if (words.size() > 1
        && !Warning(FormatW(L"[line %d] warning: %s-statement does not accept arguments", line + 1, keyword)))
        return false;
    return EmitGoto(label, line);
}

bool CMacroCompiler::CompileEnd(Words words, int line)
{
    if (m_blocks.empty())
        return Error(FormatW(L"[line %d] error: invalid END", line + 1));
    if (words.size() > 1
        && !Warning(FormatW(L"[line %d] warning: %s-statement does not accept arguments", line + 1, L"END")))
        return false;
    // A copy, because the entry is gone after the pop while its labels are still needed.
    const SBlock block = m_blocks.back();
    m_blocks.pop_back();
    switch (block.kind) {
    case BlockKind::ifBlock:
        // Without an ELSE nothing jumps to the end label, so it may stay unbound.
        BindJumpLabel(block.elseOrContinue);
        return true;
    case BlockKind::elseBlock:
        // The else label was bound when ELSE was compiled.
        BindJumpLabel(block.end);
        return true;
    case BlockKind::elseIfBlock:
        // The last condition of the chain had no ELSE, so its failure and the finished branches
        // meet at the same statement.
        BindJumpLabel(block.elseOrContinue);
        BindJumpLabel(block.end);
        return true;
    case BlockKind::loop:
        // The jump back comes before the end label is bound, so that leaving the loop lands behind
        // it.
        if (!EmitGoto(block.elseOrContinue, line))
            return false;
        BindJumpLabel(block.end);
        return true;
    }
    return true;
}

bool CMacroCompiler::CompileCond(Words target, Words rest, int line)
{
    std::size_t question = 0, colon = 0; // positions + 1; 0: none
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i].text == L"?") {
            if (question || colon)
                return Error(
                    FormatW(L"[line %d] error: multiple/misplaced \"?\" in %s-statement", line + 1, L"COND"));
            question = i + 1;
        } else if (rest[i].text == L":") {
            if (!question || colon)
                return Error(
                    FormatW(L"[line %d] error: multiple/misplaced \":\" in %s-statement", line + 1, L"COND"));
            colon = i + 1;
        }
    }
    // As the positions are one too high, 1 for the question mark means no condition, a colon
    // directly after it means no first expression, and a colon at the full size means no second
    // one.
    if (!question || !colon || question == 1 || colon == question + 1 || colon == rest.size())
        return Error(FormatW(
            L"[line %d] error: missing condition, expr1 and/or expr2 in %s-statement", line + 1, L"COND"));
    // In "a op 1 ? b : c" the question mark is stored as 4 and the colon as 6. The condition is
    // the first three words, the first expression is the one word from index 4, and the second
    // starts at index 6.
    const Words cond = rest.first(question - 1);
    if (!CheckCondition(cond, 0, { L" in %s-statement", L"COND" }, line))
        return false;
    // Puts the target in front of a copy of the expression, so that target "x :=" and expression
    // "b" become the command "x := b".
    auto assignment = [&](Words expression) {
        std::vector<tARGV_EX> words(target.begin(), target.end());
        words.insert(words.end(), expression.begin(), expression.end());
        return words;
    };
    const std::vector<tARGV_EX> first = assignment(rest.subspan(question, colon - question - 1));
    const std::vector<tARGV_EX> second = assignment(rest.subspan(colon));
    const int elseLabel = NewJumpLabel();
    const int endLabel = NewJumpLabel();
    // The first command ends in a jump over the second one, so just one of the two assignments is
    // run.
    if (!EmitConditionalJump(MST_IFNOT_GOTO, elseLabel, cond, line) || !AddCommandStatement(first, line)
        || !EmitGoto(endLabel, line))
        return false;
    BindJumpLabel(elseLabel);
    if (!AddCommandStatement(second, line))
        return false;
    BindJumpLabel(endLabel);
    return true;
}

bool CMacroCompiler::CheckCondition(Words cond, int firstIndex, const SConditionSuffix& suffix, int line)
{
    // A condition is a row of operand, compare operator and operand, joined by logical operators,
    // so a well-formed one has 3, 7, 11 words and so on. Fewer than three is an error even in
    // warning mode. The other findings are warnings, after which the condition is compiled as it
    // stands.
    const std::size_t n = cond.size();
    if (n < 3)
        return Error(FormatW(L"[line %d] error: too few condition arguments", line + 1));
    auto warn = [&](std::wstring text) {
        text += FormatW(suffix.format, suffix.keyword1, suffix.keyword2, suffix.keyword3);
        return Warning(text);
    };
    std::size_t i = 0;
    for (;;) {
        const int operand = firstIndex + static_cast<int>(i);
        // The index is in range: at least three words are left at the start of each round, by the
        // check above at first and by the one at the loop's end later.
        if (!IsCompareOperator(cond[i + 1]))
            return warn(FormatW(
                L"[line %d] warning: invalid arg%d - compare operator expected", line + 1, operand + 2));
        i += 3;
        if (i >= n)
            return true;
        if (!IsLogicalOperator(cond[i]))
            return warn(FormatW(
                L"[line %d] warning: invalid arg%d - logical operator expected", line + 1, operand + 5));
        // A logical operator needs a whole comparison behind it. With five words, as in "a op b
        // AND c", one word is left and the condition is refused.
        if (n - i - 1 < 3)
            return warn(FormatW(L"[line %d] warning: ill-formed conditional expressions", line + 1));
        ++i;
    }
}

bool CMacroCompiler::OpenBlock(BlockKind kind, int label1, int label2, int line)
{
    // Blocks and loops count together: the 64th open at once is refused.
    if (m_blocks.size() >= kMaxBlockDepth)
        return Error(FormatW(L"[line %d] error: blocks and loops nested too deeply (max.=%d)", line + 1,
            static_cast<int>(kMaxBlockDepth)));
    // The first label is the else label of an IF block but the continue label of a loop; the
    // second is the end label of either.
    m_blocks.push_back({ kind, label1, label2, line });
    return true;
}

const CMacroCompiler::SBlock* CMacroCompiler::InnermostLoop() const
{
    // Searched from the innermost block outwards. The pointer is good until a block is opened or
    // closed.
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
        if (it->kind == BlockKind::loop)
            return &*it;
    return nullptr;
}

// --- Emission -------------------------------------------------------------------------------

int CMacroCompiler::NewJumpLabel()
{
    // A label is an index into this list and holds -1 until it is bound, which lets a jump be
    // emitted before its destination is known.
    m_jumpLabels.push_back(-1);
    return static_cast<int>(m_jumpLabels.size()) - 1;
}

void CMacroCompiler::BindJumpLabel(int label)
{
    // Binds to the statement that is added next: with twelve statements present the label gets 12.
    // If the section ends there, the EXIT from Finish takes that number.
    m_jumpLabels[label] = static_cast<int>(m_statements.size());
}

bool CMacroCompiler::EmitGoto(int label, int line)
{
    SMacroStatement& statement = m_statements.emplace_back();
    statement.kind = MST_GOTO;
    statement.line = line;
    // Holds the label's index for now; Finish replaces it with the statement number.
    statement.target = label;
    return true;
}

bool CMacroCompiler::EmitConditionalJump(int kind, int label, Words cond, int line)
{
    // The target is set afterwards because AddStatement creates the statement, which is then the
    // last in the list.
    if (!AddStatement(kind, JoinStatementWords(cond), line))
        return false;
    m_statements.back().target = label;
    return true;
}

bool CMacroCompiler::AddCommandStatement(Words words, int line)
{
    // Nothing to add is no error; a FOR without a start part relies on it.
    if (words.empty())
        return true;
    // This GOTO names its label in the statement's text and keeps that text, without the keyword,
    // for the run. It is a kind of its own, apart from the numbered MST_GOTO jumps that Finish
    // resolves.
    if (IsKeyword(words.front(), L"GOTO"))
        return AddStatement(MST_GOTO_LABEL, JoinStatementWords(words.subspan(1)), line);
    if (IsKeyword(words.front(), L"EXIT"))
        return AddStatement(MST_EXIT, JoinStatementWords(words.subspan(1)), line);
    return AddStatement(MST_COMMAND, JoinStatementWords(words), line);
}

bool CMacroCompiler::AddStatement(int kind, std::wstring_view marked, int line)
{
    // The statement is in the list before its text is parsed. When parsing fails it stays there,
    // which is harmless as long as the caller drops the whole code.
    SMacroStatement& statement = m_statements.emplace_back();
    statement.kind = kind;
    statement.line = line;
    std::wstring reason;
    bool ok = ParseStatementText(statement, marked, reason);
    // Catches an assignment in the text behind a control keyword, as in "GOTO x := y", and one
    // inside a condition.
    if (ok && kind != MST_COMMAND && !statement.assign.empty()) {
        reason = L"control commands can not be used in an assignment";
        ok = false;
    }
    if (!ok)
        return Error(FormatW(L"line %d: ", line + 1) + reason);
    return true;
}

// --- End of section -------------------------------------------------------------------------

bool CMacroCompiler::Finish()
{
    // The message gives the number of blocks still open and the line of the innermost one.
    if (!m_blocks.empty())
        return Error(FormatW(L"missing END statement (level %d starting at line %d)",
            static_cast<int>(m_blocks.size()), m_blocks.back().line + 1));
    if (m_statements.empty())
        return Error(L"no code lines!");
    // The added EXIT ends a run that goes past the last line and gives labels bound at the very
    // end a statement to point to. It has to be added before the targets are resolved.
    SMacroStatement& exit = m_statements.emplace_back();
    exit.kind = MST_EXIT;
    exit.line = m_lastLine;

    const int count = static_cast<int>(m_statements.size());
    for (SMacroStatement& statement : m_statements) {
        const int kind = statement.Kind();
        if (kind >= MST_GOTO && kind <= MST_IFNOT_GOTO) {
            const int target = m_jumpLabels[statement.target];
            // A jump whose label was never bound goes to the closing EXIT.
            statement.target = target >= 0 ? target : count - 1;
        }
    }

    // Jump threading: a jump onto an unconditional jump takes that jump's final target. The
    // final target of every MST_GOTO is found once; a chain that closes on itself stops
    // inside its cycle.
    enum : unsigned char { unvisited, visiting, done };
    std::vector<unsigned char> state(static_cast<std::size_t>(count), unvisited);
    std::vector<int> finalTarget(static_cast<std::size_t>(count), 0);
    std::vector<int> chain;
    // Follows the jumps from one target to the last. If statement 3 jumps to 7, 7 to 9, and 9 is a
    // command, the result for 3 is 9, and it is stored for both 3 and 7, so a later walk stops at
    // the first of them.
    auto resolve = [&](int target) {
        chain.clear();
        while (m_statements[target].Kind() == MST_GOTO) {
            if (state[target] == done) {
                target = finalTarget[target];
                break;
            }
            // The walk has come back to a jump of this same chain. An empty FOREVER loop, a jump
            // onto itself, keeps its own number here and stays endless.
            if (state[target] == visiting)
                break;
            state[target] = visiting;
            chain.push_back(target);
            target = m_statements[target].target;
        }
        for (int goto_ : chain) {
            finalTarget[goto_] = target;
            state[goto_] = done;
        }
        return target;
    };
    for (int i = 0; i < count; ++i) {
        SMacroStatement& statement = m_statements[i];
        const int kind = statement.Kind();
        // Just the targets change. Jumps that are now passed over stay in the list, because
        // removing them would shift the statement numbers that labels and other jumps hold.
        if (kind >= MST_GOTO && kind <= MST_IFNOT_GOTO)
            statement.target = resolve(statement.target);
    }
    // The targets are statement numbers by now, so the label list has no further use.
    m_jumpLabels.clear();
    m_jumpLabels.shrink_to_fit();
    return true;
}

} // namespace qor
