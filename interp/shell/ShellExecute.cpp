// The statement interpreter: one compiled statement at a time, the command text of a
// statement (SET, item commands, built-in commands, interpreter keywords, member functions
// and macros), the checks of a built-in command's descriptor, RC and EMSG after every
// statement, and the program-check box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <span>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/shell/CommandRegistry.h"
#include "base/text/KeywordTables.h"
#include "interp/shell/MarkedNames.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "interp/shell/ShellJumps.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemKind.h"
#include "runtime/macro/Condition.h"
#include "runtime/macro/MacroCode.h"

namespace qor {

namespace {

// Indexes of the interpreter keywords table.
enum InterpreterKeyword { kwShift, kwGosub, kwGosubX, kwDispatch, kwMacro, kwMacroX, kwShell };

bool IsCommandLetter(wchar_t c)
{
    return IsAsciiLetter(c) || (c > 127 && IsLetterChar(c));
}

// A letter or an underscore, then letters, digits, underscores, number signs or colons.
bool IsCommandName(std::wstring_view text)
{
    if (text.empty() || !(IsCommandLetter(text[0]) || text[0] == L'_'))
        return false;
    for (wchar_t c : text.substr(1)) {
        if (!(IsCommandLetter(c) || (c >= L'0' && c <= L'9') || c == L'_' || c == L'#' || c == L':'))
            return false;
    }
    return true;
}

bool IsCommandWord(const tARGV_EX& word)
{
    return word.IsPlain() && IsCommandName(word.text);
}

// A text that SplitArguments finds as one plain word, as it is.
bool IsPlainWordText(std::wstring_view text)
{
    if (text.empty())
        return false;
    for (wchar_t c : text)
        if (c <= 32 && (c == kMarkQuote || c == 0 || IsBlankChar(c)))
            return false;
    return true;
}

// A command text that is one plain word which cannot be a command name (a number, mostly: the
// result of a sub-command standing alone): SplitArguments finds the word as it is, and no
// command runs, so the word is the statement's result.
bool IsPlainNonCommandWord(std::wstring_view text)
{
    return !text.empty() && !IsCommandLetter(text[0]) && text[0] != L'_' && IsPlainWordText(text);
}

// The interpreter keyword the word is, as a whole word without regard to case; -1 for none.
int FindInterpreterKeyword(std::wstring_view word)
{
    const CKeywordTable& table = GetKeywordTable(KeywordTableId::InterpreterCommands);
    const int index = table.Find(word);
    if (index < 0 || table.GetKeyword(index).size() != word.size())
        return -1;
    return index;
}

// A sub-command whose first word is GOTO or EXIT is a control statement: it cannot leave or
// move the frame of the statement it is part of. The word is read from the command text's
// start up to a blank or any marker: of a quoted first word nothing, of a plain one the part
// before its first marker.
bool StartsWithControlWord(std::span<const tARGV_EX> words)
{
    if (words.empty() || !words.front().IsPlain())
        return false;
    std::wstring_view word = words.front().text;
    std::size_t end = 0;
    while (end < word.size() && !IsMarkerChar(word[end]))
        ++end;
    word = word.substr(0, end);
    return EqualIdNames(word, L"GOTO") || EqualIdNames(word, L"EXIT");
}

// The assignment target of a statement whose target list is one literal text that its
// expansion leaves as it is (no marker of any kind), or null.
const std::wstring* PlainTargetText(const SMacroStatement& statement)
{
    if (statement.assign.size() != 1 || statement.HasFlag(MSF_ASSIGN_MARKED))
        return nullptr;
    const SMacroOperand& operand = statement.assign.front();
    if ((operand.type & ~MOP_SHORT) != MOP_TEXT)
        return nullptr;
    for (wchar_t c : operand.text)
        if (c == kMarkCloseBracket)
            return nullptr;
    return &operand.text;
}

// The commonest command text, SET and words that name no item (so no item command runs), in
// one pass: result := the words after SET joined as JoinArguments shows them, which is what
// SplitArguments and the SET command make of the text. False, with the result to be made by
// them, for a text that is no such line or that holds what only they handle exactly: a quote
// marker, a 0 character or more words than a line records.
bool JoinSetWords(const CShell& shell, std::wstring_view text, std::wstring& result)
{
    std::size_t p = 0;
    while (p < text.size() && IsBlankChar(text[p]))
        ++p;
    if (text.size() - p < 3 || !EqualIdNames(text.substr(p, 3), L"SET"))
        return false;
    p += 3;
    if (p < text.size() && !IsBlankChar(text[p]))
        return false;
    while (p < text.size() && IsBlankChar(text[p]))
        ++p;
    // The words after SET, and with it at most a line's words.
    int count = 0;
    if (!JoinPlainWords(text.substr(p), result, count, kMaxArguments - 1)) {
        result.clear();
        return false;
    }
    const std::wstring_view first = std::wstring_view(result).substr(0, result.find(L' '));
    if (!first.empty() && IsCommandName(first) && shell.FindItemNode(first, ITEM_ANY)) {
        result.clear();
        return false;
    }
    return true;
}

int IntegerOr(const std::wstring& text, int fallback)
{
    int value = 0;
    return EvaluateInteger(text, value) ? value : fallback;
}

} // namespace

// ---------------------------------------------------------------------------------------
// One statement

// The paths below run for every statement: they are separate in the source and one function
// in the program.
[[gnu::always_inline]] inline bool CShell::ExpandStatementText(const SMacroOperandList& operands,
    std::wstring& out, bool marked, bool target, int depth, SStatementRun& run)
{
    const bool expanded = ExpandArguments(operands, out, marked, target);
    // A sub-command that ended the frame ends the statement with it.
    if (m_depth < depth)
        run.end = StatementEnd::returnTrue;
    else if (!expanded)
        run.end = StatementEnd::returnFalse;
    return run.end == StatementEnd::checks;
}

// GOTO, IF/IFNOT ... GOTO, GOTO with a computed label and EXIT: they move or leave the
// current frame and so cannot be sub-commands.
[[gnu::always_inline]] inline void CShell::RunControlStatement(
    const SMacroStatement& statement, bool sub, SStatementRun& run)
{
    const int kind = statement.Kind();
    CMacroFrame* frame = GetCurrentFrame();
    bool release = true;
    if (sub) {
        run.code = kNotExecuted;
    } else if (!frame) {
        run.code = kUnknownMacro;
    } else if (RunJump(statement, *frame, run)) {
        // GOTO, or IF/IFNOT ... GOTO whose condition's layout is known.
    } else if (kind == MST_EXIT && statement.plan && !m_interpret && !m_debug
        && RunPlannedExit(statement, run)) {
        release = false;
    } else {
        CStatementScratchPool::CLease scratch(m_scratch);
        std::wstring& text = scratch->command;
        if (!ExpandStatementText(
                statement.command, text, statement.HasFlag(MSF_COMMAND_MARKED), false, m_depth, run))
            return;
        if (kind == MST_IF_GOTO || kind == MST_IFNOT_GOTO) {
            bool truth = false;
            if (!m_plans || !EvaluatePlainComparison(text, truth))
                run.code = EvaluateCondition(scratch->Split(text), truth);
            if (run.code == 0 && truth == (kind == MST_IF_GOTO))
                run.ok = frame->SetStatementIndex(statement.target);
            else
                run.ok = run.code == 0;
        } else if (std::vector<tARGV_EX>& words = scratch->Split(text); kind == MST_GOTO_LABEL) {
            run.code = GotoLabel(words);
            run.ok = run.code == 0;
        } else if (kind == MST_EXIT) {
            release = false;
            run.code = ExitStatement(words);
            run.ok = true;
        }
    }
    if (run.code != 0)
        SetReturnCode(run.code);
    if (release)
        ReleaseStatementItems(!sub);
}

int CShell::ExitStatement(std::vector<tARGV_EX>& words)
{
    int code = 0;
    std::wstring value;
    std::wstring countWord;
    if (!words.empty())
        countWord = words.front().text;
    if (words.size() > 1) {
        words.erase(words.begin());
        bool handled = false;
        int commandCode = 0;
        if (ExecuteCommand(words, false, handled, commandCode, value))
            code = commandCode;
        else
            value = JoinArguments(words, true);
    }
    LeaveWithValue(words.empty() && countWord.empty() ? nullptr : &countWord, value);
    return code;
}

bool CShell::RunPlannedExit(const SMacroStatement& statement, SStatementRun& run)
{
    const SStatementPlan& plan = *statement.plan;
    // An item of the command's name would take the command word.
    if (plan.kind != StatementPlan::exitQuickValue
        || (!m_items.IsEmpty() && FindItemNode(plan.word, ITEM_ANY)))
        return false;
    double first = 0;
    if (!ReadShortInteger(statement.command[plan.variable].text, first))
        return false;
    SShortTail steps = plan.steps;
    for (std::size_t i = 0; i < steps.count; ++i) {
        const std::size_t variable = plan.stepVariables[i];
        if (variable == SStatementPlan::kNoStepVariable)
            continue;
        // A signed number after an operator is left to the full reading.
        double number = 0;
        if (!ReadShortInteger(statement.command[variable].text, number) || std::signbit(number))
            return false;
        steps.operands[i] = number;
    }
    plan.command->quickValue(EvaluateShortTail(first, steps), plan.command->variant, m_exitValue);
    // Leaving may end the frame that holds the statement.
    const std::wstring count = plan.count;
    LeaveWithValue(&count, m_exitValue);
    // Without items RESULT holds the value as it is, until the next statement runs.
    m_exitValueHeld = m_items.IsEmpty();
    run.code = 0;
    run.ok = true;
    return true;
}

void CShell::LeaveWithValue(const std::wstring* countWord, const std::wstring& value)
{
    ExitMacro(countWord);
    SetVariable(L"RESULT", value, true);
    // A temporary item made by the macro goes to its caller as a local item.
    if (SIdNode* node = value.empty() ? nullptr : FindItemNode(value, ITEM_ANY)) {
        if ((node->value & ITEM_TEMPORARY) && ItemLevelOf(node->value) > m_depth) {
            SetItemWord(*node, MakeItemWord(0, m_depth, (node->value & ITEM_HANDOVER_MASK) | ITEM_LOCAL));
            NoteItemWordChanged(node->value);
        }
    }
}

[[gnu::always_inline]] inline void CShell::RunCommandText(const SMacroStatement& statement,
    std::wstring_view commandText, bool sub, bool wanted, SStatementScratch& scratch, std::wstring& text,
    SStatementRun& run, bool* numberAsText)
{
    const int depth = m_depth;
    bool handled = false;
    if (statement.HasFlag(MSF_BUILTIN) && statement.builtin) {
        const tCOMMAND_EX& command = *statement.builtin;
        int count = 0;
        if (m_plans && command.quick && command.quick(commandText, command.variant, text)) {
            run.ok = true;
        } else if (m_plans && command.joinedWords && JoinPlainWords(commandText, text, count) && count > 0
            && count >= command.minArguments) {
            // The words' joined text, made without the words: what the handler would join.
            run.code = CallJoinedCommand(command, text, numberAsText);
            run.ok = true;
        } else {
            run.code = CallBuiltinCommand(command, scratch.Split(commandText), text, handled, numberAsText);
            run.ok = handled;
        }
        return;
    }
    if (m_plans && IsPlainNonCommandWord(commandText)) {
        // What ExecuteCommandWords makes of such a word, without splitting it: the result,
        // and nothing handled.
        if (wanted)
            text.assign(commandText);
        return;
    }
    if (m_plans && JoinSetWords(*this, commandText, text)) {
        // SET with words that are no item command: their text is the result.
        run.ok = true;
        return;
    }
    std::vector<tARGV_EX>& words = scratch.Split(commandText);
    if (sub && StartsWithControlWord(words)) {
        run.code = kNotExecuted;
    } else if (!words.empty()) {
        run.code = ExecuteCommandWords(words, wanted ? &text : nullptr, handled);
        if (m_depth < depth)
            run.end = StatementEnd::returnTrue;
        run.ok = handled;
    }
}

// A command statement: [target :=] command text, or an inline sub-command (result not null)
// whose result text is wanted.
[[gnu::always_inline]] inline void CShell::RunCommandStatement(
    const SMacroStatement& statement, std::wstring* result, SStatementRun& run)
{
    // A macro header's names bound to the frame's arguments: no text to expand or split.
    if (statement.HasFlag(MSF_ARGUMENT_BINDING) && !result && !m_interpret && !m_debug
        && BindArguments(statement)) {
        run.ok = true;
        return;
    }
    // A layout the compiler planned, run without expanding and splitting its text.
    if (statement.plan && !result && !m_interpret && !m_debug
        && (statement.plan->kind == StatementPlan::evalValue ? RunPlannedEval(statement, run)
                                                             : RunPlannedStatement(statement, run)))
        return;
    const int depth = m_depth;
    const bool sub = result != nullptr;
    CStatementScratchPool::CLease scratch(m_scratch);
    const bool interpret = m_interpret;
    m_interpret = false;
    const bool hasTarget = !statement.assign.empty();
    std::wstring_view target;
    if (hasTarget) {
        if (const std::wstring* text = m_plans ? PlainTargetText(statement) : nullptr) {
            // The usual target, one name, expands to itself.
            target = *text;
        } else {
            if (!ExpandStatementText(statement.assign, scratch->target, statement.HasFlag(MSF_ASSIGN_MARKED),
                    true, depth, run))
                return;
            target = scratch->target;
        }
    }
    // The command text is needed only as its words.
    std::wstring& commandText = scratch->command;
    commandText.clear();
    std::wstring& text = result ? *result : scratch->result;
    bool numberAsText = false;
    if (RunQuickValue(statement, text)) {
        // What the quick form of the command makes of the expanded text.
        run.ok = true;
    } else {
        if (!statement.command.empty()
            && !ExpandStatementText(
                statement.command, commandText, statement.HasFlag(MSF_COMMAND_MARKED), false, depth, run))
            return;
        text.clear();
        // Only for the commands that can give it, so that other statements pay nothing.
        bool* const mayTakeNumberAsText = statement.HasFlag(MSF_BUILTIN) && statement.builtin
                && statement.builtin->numberAsText && MayTakeNumberAsText(sub, hasTarget, interpret, target)
            ? &numberAsText
            : nullptr;
        RunCommandText(statement, commandText, sub, sub || hasTarget || interpret, *scratch, text, run,
            mayTakeNumberAsText);
    }
    if (run.end != StatementEnd::checks)
        return;
    SetReturnCode(run.code);
    if (m_debug && !sub && m_debug->IsObserving())
        m_debug->TraceCommand(statement.HasFlag(MSF_BUILTIN) ? statement.builtin : nullptr, commandText,
            hasTarget ? &target : nullptr, text);

    if (hasTarget) {
        if (numberAsText) {
            // What AssignResult makes of a scalar number item for a plain variable.
            SetVariable(target, text);
            run.ok = true;
        } else if (!target.empty()) {
            // A failed command leaves an item target's data as it was (its empty result would
            // wipe a VALUE item or a table); variables take the result whatever the code.
            if (run.code == 0 || !text.empty() || !NamesDataItem(target))
                AssignResult(target, text);
            run.ok = true;
        } else if (run.code == 0 && run.ok) {
            run.code = kEmptyTarget;
            SetReturnCode(run.code);
        }
    } else if (!sub && !interpret) {
        ReleaseStatementItems(true);
        return;
    } else if (SIdNode* node = text.empty() || numberAsText ? nullptr : FindItemNode(text, ITEM_NUMBER)) {
        NumberItemToText(node, text);
    }
    if (interpret)
        QueueInterpretEvent(run.code, run.ok, target, text);
    ReleaseStatementItems(!sub);
}

bool CShell::RunQuickSubCommand(
    const SMacroStatement& statement, std::wstring& commandText, std::wstring& result)
{
    if (statement.Kind() != MST_COMMAND || !statement.assign.empty() || !statement.HasFlag(MSF_BUILTIN)
        || statement.HasFlag(MSF_COMMAND_MARKED) || !statement.builtin || !statement.builtin->quick
        || statement.command.empty() || m_debug || m_interpret || !m_plans)
        return false;
    for (const SMacroOperand& operand : statement.command)
        if ((operand.type & ~MOP_SHORT) == MOP_INLINE)
            return false;
    // Literal texts and variables only: the expansion runs nothing and reads what the full
    // path would read.
    if (!RunQuickValue(statement, result)) {
        ExpandArguments(statement.command, commandText, false, false);
        const tCOMMAND_EX& command = *statement.builtin;
        if (!command.quick(commandText, command.variant, result))
            return false;
    }
    // What RunCommandStatement does after a quick command of a sub-command without a target.
    SetReturnCode(0);
    if (SIdNode* node = result.empty() ? nullptr : FindItemNode(result, ITEM_NUMBER))
        NumberItemToText(node, result);
    ReleaseStatementItems(false);
    return true;
}

bool CShell::ComputeQuickValue(const SMacroStatement& statement, double& value) const
{
    const SStatementPlan* plan = statement.plan.get();
    if (!plan || plan->kind != StatementPlan::quickValue || m_debug)
        return false;
    // The variable is read once, as the expansion would read it.
    double first = 0;
    if (!ReadShortInteger(statement.command[plan->variable].text, first))
        return false;
    // One step of + or -, a loop's STEP, without walking the chain.
    const SShortTail& steps = plan->steps;
    if (steps.count == 1 && steps.operators[0] == L'+')
        value = first + steps.operands[0];
    else if (steps.count == 1 && steps.operators[0] == L'-')
        value = first - steps.operands[0];
    else
        value = EvaluateShortTail(first, steps);
    return true;
}

bool CShell::RunQuickValue(const SMacroStatement& statement, std::wstring& result)
{
    double value = 0;
    if (!ComputeQuickValue(statement, value))
        return false;
    statement.builtin->quickValue(value, statement.builtin->variant, result);
    return true;
}

bool CShell::RunPlannedStatement(const SMacroStatement& statement, SStatementRun& run)
{
    const SStatementPlan& plan = *statement.plan;
    if (plan.kind == StatementPlan::macroCall)
        return RunPlannedCall(statement, run);
    if (!plan.plainTarget)
        return false;
    if (plan.kind == StatementPlan::evalValue)
        return RunPlannedEval(statement, run);
    std::wstring* text = &m_planResult;
    // Working texts for a command text that runs a command, which may run statements.
    std::optional<CStatementScratchPool::CLease> scratch;
    if (plan.kind == StatementPlan::quickValue) {
        double value = 0;
        if (!ComputeQuickValue(statement, value))
            return false;
        if (SetWholeResult(statement, *statement.builtin, value, run))
            return true;
        statement.builtin->quickValue(value, statement.builtin->variant, *text);
    } else {
        // The sub-command as ExpandArguments and RunQuickSubCommand run it: its result is
        // the whole command text.
        const SMacroStatement& sub = *statement.command.front().statement;
        double value = 0;
        if (!HasCallRoom(false) || !ComputeQuickValue(sub, value))
            return false;
        // A whole number's digits are a plain word that runs no command, and no item is
        // named by them: the number is the statement's result as it stands.
        if (SetWholeResult(statement, *sub.builtin, value, run))
            return true;
        sub.builtin->quickValue(value, sub.builtin->variant, *text);
        SetReturnCode(0);
        if (SIdNode* node = text->empty() ? nullptr : FindItemNode(*text, ITEM_NUMBER))
            NumberItemToText(node, *text);
        ReleaseStatementItems(false);
        if (!IsPlainNonCommandWord(*text)) {
            // A command text that runs a command: the rest of the full path.
            scratch.emplace(m_scratch);
            (*scratch)->command = *text;
            text = &(*scratch)->result;
            text->clear();
            RunCommandText(statement, (*scratch)->command, false, true, **scratch, *text, run, nullptr);
            if (run.end != StatementEnd::checks)
                return true;
        }
    }
    FinishPlannedStatement(statement, *text, run);
    return true;
}

bool CShell::SetWholeResult(
    const SMacroStatement& statement, const tCOMMAND_EX& command, double value, SStatementRun& run)
{
    const std::wstring_view target
        = statement.assign.empty() ? std::wstring_view() : statement.assign.front().text;
    if (!command.quickWhole || target.empty() || !m_items.IsEmpty() || value != std::trunc(value)
        || value < static_cast<double>(INT32_MIN) || value > static_cast<double>(INT32_MAX)
        || (value == 0 && std::signbit(value)))
        return false;
    // What FinishPlannedStatement does with the number's digits, but that the variable keeps
    // the number and makes the digits only when its text is read.
    SetReturnCode(run.code);
    SetWholeVariable(target, static_cast<std::int32_t>(value));
    run.ok = true;
    ReleaseStatementItems(true);
    return true;
}

void CShell::FinishPlannedStatement(const SMacroStatement& statement, std::wstring& text, SStatementRun& run)
{
    // What RunCommandStatement does after the command with a plain target or none.
    SetReturnCode(run.code);
    if (!statement.assign.empty()) {
        const std::wstring_view target = statement.assign.front().text;
        if (target.empty()) {
            if (run.code == 0 && run.ok) {
                run.code = kEmptyTarget;
                SetReturnCode(run.code);
            }
        } else {
            if (m_items.IsEmpty() && std::find(text.begin(), text.end(), L'.') == text.end()) {
                // No item to assign to, and none (nor a port) that the text could name: what
                // AssignResult makes of it.
                SetVariable(target, text);
            } else if (run.code == 0 || !text.empty() || !NamesDataItem(target)) {
                AssignResult(target, text);
            }
            run.ok = true;
        }
    }
    ReleaseStatementItems(true);
}

bool CShell::RunPlannedCall(const SMacroStatement& statement, SStatementRun& run)
{
    const std::vector<SCallWord>& planned = statement.plan->callWords;
    // An item named like the command word takes the words as an item command.
    if (FindItemNode(planned.front().text, ITEM_ANY))
        return false;
    CStatementScratchPool::CLease scratch(m_scratch);
    std::vector<tARGV_EX>& words = scratch->Words(planned.size());
    for (std::size_t i = 0; i < planned.size(); ++i) {
        tARGV_EX& word = words[i];
        word.marker = kPlainWord;
        if (planned[i].variable == SCallWord::kLiteral) {
            word.text.assign(planned[i].text);
            continue;
        }
        // The variable's text as the expansion gives it; one that SplitArguments would not
        // find as one plain word (empty, blanks, quote markers) is left to the full path.
        word.text.clear();
        AppendVariable(statement.command[planned[i].variable].text, word.text);
        if (!IsPlainWordText(word.text))
            return false;
    }
    const int depth = m_depth;
    std::wstring& text = scratch->result;
    text.clear();
    bool handled = false;
    run.code = CallMacroWords(words, statement.assign.empty() ? nullptr : &text, handled);
    if (m_depth < depth) {
        run.end = StatementEnd::returnTrue;
        return true;
    }
    run.ok = handled;
    FinishPlannedStatement(statement, text, run);
    return true;
}

bool CShell::NamesDataItem(std::wstring_view target) const
{
    const std::size_t delimiter = FindDelimiter(target);
    if (delimiter != std::wstring_view::npos && target[delimiter] != kMarkOpenBracket)
        return false;
    const SIdNode* node = FindItemNode(target.substr(0, delimiter), ITEM_ANY);
    return node && (ItemKindOf(node->value) == ITEM_VALUE || ItemKindOf(node->value) == ITEM_TABLE);
}

bool CShell::MayTakeNumberAsText(bool sub, bool hasTarget, bool interpret, std::wstring_view target) const
{
    // A sub-command with a target gives the item's name as its own result.
    if (interpret || m_debug || !m_plans || sub == hasTarget)
        return false;
    if (sub)
        return true;
    // A plain name (no delimiter) that names no item, nor could name the number item itself.
    if (target.empty() || FindDelimiter(target) != std::wstring_view::npos || FindItemNode(target, ITEM_ANY))
        return false;
    const std::wstring_view prefix = GetItemNamePrefix(ITEM_NUMBER);
    return !(target.size() > prefix.size() && target[prefix.size()] == L'#'
        && EqualIdNames(target.substr(0, prefix.size()), prefix));
}

bool CShell::ExecuteStatements(const SMacroStatement& statement, std::wstring* result)
{
    // A command's own text for its code holds for the statement that ran the command.
    struct SCodeTextScope {
        std::wstring& text;
        ~SCodeTextScope()
        {
            if (!text.empty())
                text.clear();
        }
    } codeTextScope { m_codeText };
    if (result)
        result->clear();
    m_exitValueHeld = false;
    SStatementRun run;
    try {
        if (statement.Kind() == MST_COMMAND)
            RunCommandStatement(statement, result, run);
        else
            RunControlStatement(statement, result != nullptr, run);
        if (run.end != StatementEnd::checks)
            return run.end == StatementEnd::returnTrue;
    } catch (const std::exception& e) {
        ReportStatementException(&e);
        return false;
    } catch (...) {
        ReportStatementException(nullptr);
        return false;
    }
    // A statement that took effect without a code needs no checks.
    if (!run.ok || run.code != 0)
        CheckStatementRun(run);
    return true;
}

void CShell::CheckStatementRun(SStatementRun& run)
{
    if (!run.ok && run.code == 0) {
        run.code = kIneffectiveStatement;
        SetReturnCode(run.code);
    }
    if (run.code != 0 && m_debug && !m_debug->IsRunningOwnMacro())
        m_debug->OnError(FormatW(L"RC=%d, %s", run.code & kCodeMask, GetErrorMessageText(run.code)),
            IsErrorCode(run.code));
    if (run.code != 0 && IsErrorCode(run.code)) {
        SetReturnCode(run.code);
        ShowProgramCheck(run.code);
    }
}

// The INTERPRET event of a statement run for the MSG INTERPRET request.
void CShell::QueueInterpretEvent(int code, bool ok, std::wstring_view target, const std::wstring& text)
{
    std::wstring message = GetVariable(L"EMSG");
    if (!ok) {
        if (!message.empty())
            message += L" -- ";
        message += GetErrorMessageText(kIneffectiveStatement);
    }
    QueueEventText(FormatW(L"SHELL %s INTERPRET %d %d %d %d %s%s%s", GetName().c_str(), code,
        static_cast<int>(target.size()), static_cast<int>(text.size()), static_cast<int>(message.size()),
        std::wstring(target).c_str(), text.c_str(), message.c_str()));
}

void CShell::ShowProgramCheck(int code)
{
    // A shell with a debugger reports its errors there (CheckStatementRun): no second report.
    CMacroFrame* frame = GetCurrentFrame();
    if (!frame || m_debug || !m_env->GetProgramCheck())
        return;
    const int line = frame->GetCurrentLine() + 1;
    const int number = code & kCodeMask;
    const std::wstring text = FormatW(
        L"Program check interruption #%d in macro %s, line %d:\n\n %s.\n\nChoose \"Retry\" to debug your "
        L"application, choose \"Ignore\" to ignore this error once, or choose \"Abort\" to ignore any "
        L"further "
        L"errors.",
        number, MacroNameOf(frame->GetCode()).c_str(), line, GetErrorMessageText(code));
    const PromptAnswer answer
        = AskUser(text, L"QOr", PromptButtons::AbortRetryIgnore, PromptIcon::Error, 2, true);
    if (answer == PromptAnswer::Retry) {
        const std::wstring message = FormatW(L"Program check interruption in line %d - RC=%d, EMSG=%s", line,
            number, GetVariable(L"EMSG").c_str());
        const bool enabled = m_debuggingEnabled;
        m_debuggingEnabled = true;
        EnterDebugMode(true, &message, number);
        m_debuggingEnabled = enabled;
    } else if (answer == PromptAnswer::Abort) {
        m_env->SetProgramCheck(false);
    }
}

void CShell::ReportStatementException(const std::exception* exception)
{
    const char* what = exception ? exception->what() : nullptr;
    CMacroFrame* frame = GetCurrentFrame();
    const int line = frame ? frame->GetCurrentLine() + 1 : 0;
    const std::wstring macro = frame ? MacroNameOf(frame->GetCode()) : std::wstring();
    std::wstring text;
    if (what && *what) {
        text = FormatW(
            L"_sh_interpret was crippled by the following exception: %s\nThis exception happened while "
            L"executing - or rather, try\u00EDng to execute - line %d of macro %s",
            FromUtf8(what).c_str(), line, macro.c_str());
    } else {
        text = FormatW(
            L"_sh_interpret encountered the the unmentionable while executing - or rather, trying to "
            L"execute - line %d of macro %s",
            line, macro.c_str());
    }
    AskUser(text, L"QOr", PromptButtons::Ok, PromptIcon::Error);
    // The statement did not happen for want of storage: RC says so, not the last code.
    if (dynamic_cast<const std::bad_alloc*>(exception))
        SetReturnCode(kOutOfMemory);
}

// ---------------------------------------------------------------------------------------
// Command text

int CShell::ExecuteCommandText(std::wstring_view text, std::wstring* result, bool& handled)
{
    CStatementScratchPool::CLease scratch(m_scratch);
    return ExecuteCommandWords(scratch->Split(text), result, handled);
}

int CShell::ExecuteCommandWords(std::vector<tARGV_EX>& words, std::wstring* result, bool& handled)
{
    handled = false;
    if (words.empty())
        return 0;
    if (!IsCommandWord(words[0])) {
        if (result)
            JoinArguments(words, true, *result);
        return 0;
    }
    // A result nobody wants still needs a place.
    std::optional<CStatementScratchPool::CLease> scratch;
    if (!result)
        scratch.emplace(m_scratch);
    std::wstring& out = result ? *result : (*scratch)->result;
    const std::size_t framesBefore = m_frames.size();
    int code = 0;
    bool framePushed = false;
    if (ExecuteCommand(words, true, handled, code, out, &framePushed)) {
        if (!framePushed)
            return code;
    } else if (const int keyword = FindInterpreterKeyword(words[0].text); keyword >= 0) {
        handled = true;
        const std::span<const tARGV_EX> rest = std::span<const tARGV_EX>(words).subspan(1);
        if (keyword == kwShift) {
            if (!GetCurrentFrame()) {
                code = kUnknownMacro;
            } else {
                const int count = rest.size() > 0 ? IntegerOr(rest[0].text, 1) : 1;
                const int index = rest.size() > 1 ? IntegerOr(rest[1].text, 0) : 0;
                ShiftArguments(count, index);
            }
        } else if (rest.empty()) {
            code = kMissingLabelOrMacro;
        } else if (keyword == kwGosub || keyword == kwGosubX) {
            code = CallLocalLabel(rest, keyword == kwGosubX);
        } else if (keyword == kwDispatch) {
            code = Dispatch(words);
        } else {
            const int variant = keyword == kwMacro ? MACRO_CALL
                : keyword == kwMacroX              ? MACRO_CALL_SHARED
                                                   : MACRO_SHELL;
            code = StartMacro(rest, variant);
            if (variant == MACRO_SHELL && code == 0) {
                out = JoinArguments(words, true);
                return 0;
            }
        }
        if (code == kStackOverflow)
            return code;
        framePushed = m_frames.size() > framesBefore;
        if (!framePushed)
            return code;
    } else {
        return CallMacroWords(words, result, handled);
    }
    return RunCalledFrame(code, result);
}

int CShell::CallMacroWords(std::span<const tARGV_EX> words, std::wstring* result, bool& handled)
{
    int code = CallMember(words, nullptr);
    if (code != 0 && code != kStackOverflow)
        code = StartMacro(words, MACRO_CALL);
    if (code == kStackOverflow) {
        handled = true;
        return code;
    }
    if (code != 0) {
        if (result)
            *result = JoinArguments(words, true);
        return 0;
    }
    handled = true;
    return RunCalledFrame(0, result);
}

int CShell::RunCalledFrame(int code, std::wstring* result)
{
    // A frame was pushed: the call runs now when its result is wanted, else in the loop.
    ++m_depth;
    if (result) {
        m_stackOverflow = false;
        // Only an EXIT of this call, with no statement after it, leaves its value held.
        m_exitValueHeld = false;
        RunUntilReturn();
        if (m_exitValueHeld && m_items.IsEmpty()) {
            // The text RESULT holds, handed over instead of read.
            result->swap(m_exitValue);
        } else {
            result->clear();
            AppendVariable(L"RESULT", *result);
        }
        m_exitValueHeld = false;
        code = m_stackOverflow ? kStackOverflow : 0;
        m_stackOverflow = false;
    }
    return code;
}

bool CShell::ExecuteCommand(std::vector<tARGV_EX>& words, bool memberCalls, bool& handled, int& code,
    std::wstring& result, bool* framePushed)
{
    if (words.empty() || !IsCommandWord(words[0]))
        return false;
    if (EqualIdNames(words[0].text, L"SET")) {
        handled = true;
        if (words.size() > 1 && IsCommandWord(words[1])) {
            if (SIdNode* node = FindItemNode(words[1].text, ITEM_ANY)) {
                words.erase(words.begin());
                code = ItemCommand(node, words, memberCalls, handled, result, framePushed);
                return true;
            }
        }
        JoinArguments(std::span<const tARGV_EX>(words).subspan(1), true, result);
        code = 0;
        return true;
    }
    if (SIdNode* node = FindItemNode(words[0].text, ITEM_ANY)) {
        code = ItemCommand(node, words, memberCalls, handled, result, framePushed);
        return true;
    }
    const tCOMMAND_EX* command = FindShellCommand(words[0].text);
    if (!command)
        return false;
    words.erase(words.begin());
    code = CallBuiltinCommand(*command, words, result, handled);
    return true;
}

int CShell::CallBuiltinCommand(const tCOMMAND_EX& command, std::vector<tARGV_EX>& args, std::wstring& result,
    bool& handled, bool* numberAsText)
{
    handled = true;
    std::vector<tARGV_EX> options;
    if (command.parseOptions)
        ParseOptions(args, options);
    if (command.optionLetters && !options.empty() && !AreOptionsAllowed(options, command.optionLetters))
        return kOptionNotAllowed;
    result.clear();
    int code = 0;
    int variant = command.variant;
    if (static_cast<int>(args.size()) < command.minArguments) {
        code = kTooFewArguments;
    } else if (command.hasSubKeywords) {
        const std::wstring_view word = args.empty() ? std::wstring_view() : std::wstring_view(args[0].text);
        const int index = word.empty() || word[0] == L'*'
            ? -1
            : GetKeywordTable(command.subKeywords).FindOrIndex(word, 0, true);
        if (index < 0)
            code = kBadArgument1;
        else
            variant = index;
    }
    if (code == 0) {
        SCommandCall call { args, options, variant, result, numberAsText };
        code = command.handler(*this, call);
        if (!call.message.empty() && code != 0) {
            m_codeText = std::move(call.message);
            m_codeTextCode = code;
        } else if (!m_codeText.empty()) {
            m_codeText.clear();
        }
    }
    return FinishBuiltinCommand(command, code, result);
}

int CShell::CallJoinedCommand(const tCOMMAND_EX& command, std::wstring& joined, bool* numberAsText)
{
    SCommandCall call { {}, {}, command.variant, joined, numberAsText, true };
    return FinishBuiltinCommand(command, command.handler(*this, call), joined);
}

int CShell::FinishBuiltinCommand(const tCOMMAND_EX& command, int code, std::wstring& result)
{
    if (code == 0) {
        if (command.resultVariable)
            result = EqualIdNames(command.resultVariable, L"RC") ? std::wstring(L"0")
                                                                 : GetVariable(command.resultVariable);
    } else if (command.defaultResult) {
        result = command.defaultResult;
    } else if (command.resultVariable) {
        result = DecimalW(code);
    }
    return code;
}

int CShell::ItemCommand(SIdNode* node, std::vector<tARGV_EX>& words, bool memberCalls, bool& handled,
    std::wstring& result, bool* framePushed)
{
    handled = true;
    if (words.size() <= 1) {
        result = node->Name();
        return 0;
    }
    const int kind = ItemKindOf(node->value);
    if (kind == ITEM_INSTANCE && memberCalls) {
        auto* instance = ItemCast<CShellInstance>(node);
        const int code = CallMember(std::span<const tARGV_EX>(words).subspan(1), instance);
        if (code == 0 && framePushed)
            *framePushed = true;
        if (code == 0 || code == kStackOverflow)
            return code;
    }
    std::vector<tARGV_EX> options;
    ParseOptions(words, options);
    const SItemKind* row = FindItemKind(kind);
    int code = kUnsupportedItemType;
    if (row && row->command) {
        if (m_debug)
            m_debug->OnItemAccess(*node, kWatchCommand, nullptr);
        SItemCommandCall call { words, options, node, ItemObjectOf(node) };
        code = row->command(*this, call);
        if (m_debug && code != 0 && IsErrorCode(code))
            m_debug->OnItemAccess(*node, kWatchFailure, nullptr);
    }
    result = DecimalW(code);
    return code;
}

int CShell::EvaluateCondition(std::span<const tARGV_EX> words, bool& result)
{
    return EvaluateConditionList(words, result);
}

void CShell::SetVariable(std::wstring_view name, std::wstring_view value, bool numberItem)
{
    if (numberItem && !value.empty()) {
        if (SIdNode* node = FindItemNode(value, ITEM_NUMBER)) {
            std::wstring text;
            NumberItemToText(node, text);
            SetVariable(name, text);
            return;
        }
    }
    SetVariable(name, value);
}

} // namespace qor
