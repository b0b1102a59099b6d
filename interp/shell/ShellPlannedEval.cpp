// EVAL statements the compiler planned: the expression's program, compiled once per thread
// from the statement's text, run over the numbers its variables hold.
#include <algorithm>
#include <array>

#include "base/codes/ErrorCodes.h"
#include "base/shell/CommandRegistry.h"
#include "eval/core/ExEvalProgram.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"

namespace qor {

static_assert(kEvalPlaceholder == kExpressionPlaceholder);

namespace {

// Literals of a planned expression read without allocating; a longer one takes the full path.
constexpr std::size_t kMaxPlannedLiterals = 64;

} // namespace

bool CShell::RunPlannedEval(const SMacroStatement& statement, SStatementRun& run)
{
    const SStatementPlan& plan = *statement.plan;
    if (plan.kind != StatementPlan::evalValue || !plan.plainTarget)
        return false;
    const std::wstring_view target = statement.assign.front().text;
    // The full path hands the number to the target as its text only for a plain variable
    // that no item takes.
    if (!MayTakeNumberAsText(false, true, false, target))
        return false;
    static const CBuiltinTable& builtins = CBuiltinTable::Standard();
    const SEvalTemplate* compiled
        = CEvalProgramCache::ForThisThread().FindTemplate(plan.expression, builtins);
    if (!compiled || !compiled->program->scalar || compiled->literals.size() > kMaxPlannedLiterals)
        return false;
    const SEvalProgram& program = *compiled->program;
    // A function's name that an item has is read as the item's by the full evaluation.
    if (!m_items.IsEmpty()
        && std::any_of(program.names.begin(), program.names.end(),
            [this](const std::wstring& name) { return FindItemNode(name, ITEM_ANY) != nullptr; }))
        return false;
    std::array<double, kMaxPlannedLiterals> literals;
    std::copy(compiled->literals.begin(), compiled->literals.end(), literals.begin());
    // Each variable must hold one number that reads in its place as it reads alone (a sign,
    // blanks, a name or an empty text would change the expression's reading).
    for (std::size_t i = 0; i < plan.variables.size(); ++i) {
        double& literal = literals[compiled->placeholders[i]];
        if (const std::size_t first = plan.firstOfName[i]; first != i)
            literal = literals[compiled->placeholders[first]];
        else if (!ReadVariableNumber(
                     statement.command[plan.variables[i]].text, ReadPlaceholderNumber, literal))
            return false;
    }

    // What CmdEval and RunCommandStatement make of the expression's value.
    m_spareNumbers.reset();
    std::wstring& text = m_planResult;
    text.clear();
    double value = 0;
    int error = 0;
    if (RunScalarProgram(program, literals.data(), value, error)) {
        PassItemName(ITEM_NUMBER);
        AppendNumberW(text, value);
        run.code = 0;
        SetReturnCode(0);
        SetVariable(target, text);
    } else {
        if (statement.builtin == FindShellCommand(L"EVALCHECK"))
            run.code = kNotAnExpression;
        else
            run.code = error != 0 ? error : kNotExecuted;
        SetReturnCode(run.code);
        AssignResult(target, text);
    }
    run.ok = true;
    ReleaseStatementItems(true);
    return true;
}

} // namespace qor
