// INT, NUM, INTCHECK, NUMCHECK, EVAL, EVALCHECK and FORMAT: words read as numbers, as
// expressions of the evaluator, or as the values of a format.
#include "interp/commands/CmdEval.h"

#include <span>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/ValueFormatter.h"
#include "eval/core/ExEval.h"
#include "interp/commands/ShellEvalResolver.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

bool IsIntegerVariant(int variant)
{
    return variant == kIntVariant || variant == kIntCheckVariant;
}

void FormatIntResult(double value, int variant, std::wstring& result)
{
    if (IsIntegerVariant(variant))
        AppendDecimalW(result, SaturateToInt32(value));
    else
        result = NumberW(value);
}

} // namespace

int CmdInt(CShell&, SCommandCall& call)
{
    call.result.clear();
    const bool check = call.variant == kIntCheckVariant || call.variant == kNumCheckVariant;
    if (call.argv.empty())
        return check ? kNotAnExpression : kTooFewArguments;

    // The joined words are one value for the formatter's "%d" or "%.20lg", which reads it as
    // a simple expression; both conversions are made here directly. A value that is no
    // number is the formatter's only failure with these formats (442).
    double value = 0;
    if (!EvaluateDouble(std::span<const tARGV_EX>(call.argv), value))
        return check ? kNotAnExpression : kNonNumericArgument;
    FormatIntResult(value, call.variant, call.result);
    return 0;
}

bool CmdIntQuick(std::wstring_view text, int variant, std::wstring& result)
{
    // A text that EvaluateShortExpression reads holds digits, signs, one operator, blanks and
    // tabs only: its words are plain, and their joined text reads as the same value.
    double value = 0;
    if (!EvaluateShortExpression(text, value))
        return false;
    CmdIntQuickValue(value, variant, result);
    return true;
}

void CmdIntQuickValue(double value, int variant, std::wstring& result)
{
    result.clear();
    FormatIntResult(value, variant, result);
}

int CmdEval(CShell& shell, SCommandCall& call)
{
    // The joined words are the expression; the result's storage holds them while the
    // evaluator reads them and is then handed back for the result.
    if (!call.joined)
        JoinArguments(call.argv, true, call.result);
    CShellEvalResolver resolver(shell);
    CExEval evaluator(&resolver);
    // The array a VALUE item let go at the last assignment from EVAL: a loop evaluating into
    // the same item computes into the same storage instead of faulting in a new array.
    const std::unique_ptr<qorNumber> spare = shell.TakeSpareNumbers();
    // A statement run again (a loop) evaluates texts of one shape: compiled once per thread.
    // With the plans off every text is parsed, and every result has storage of its own.
    if (shell.UsesPlans()) {
        evaluator.SetSpareStorage(spare.get());
        evaluator.SetProgramCache(&CEvalProgramCache::ForThisThread());
    }
    evaluator.SetExpression(std::move(call.result));
    const bool evaluated = evaluator.Evaluate();
    call.result = evaluator.ReleaseExpression();
    call.result.clear();
    if (evaluated) {
        if (const qorNumber* result = evaluator.GetResult()) {
            std::wstring name;
            if (call.numberAsText && result->IsScalar()) {
                // The statement would turn the number item into its text at once: the item is
                // named, so that later items are named as they would be, but not made (the
                // name is made in the result's storage and replaced by the number).
                if (!shell.MakeItemName(nullptr, call.result, ITEM_NUMBER)) {
                    call.result.clear();
                    return kOutOfMemory;
                }
                call.result.clear();
                AppendNumberW(call.result, result->GetValue(0, 0));
                *call.numberAsText = true;
                return 0;
            }
            if (shell.AddNumberItem(name, evaluator.TakeResult())) {
                call.result = name;
                return 0;
            }
            call.result.clear();
            return kOutOfMemory;
        }
    }
    call.result.clear();
    if (call.variant == kEvalCheckVariant)
        return kNotAnExpression;
    return evaluator.GetError() != 0 ? evaluator.GetError() : kNotExecuted;
}

int CmdFormat(CShell&, SCommandCall& call)
{
    if (call.argv.empty()) {
        call.result.clear();
        return kTooFewArguments;
    }
    int code = 0;
    if (FormatValue(call.argv.subspan(1), call.argv.front().text.c_str(), call.result, code))
        return 0;
    return code != 0 ? code : kNotExecuted;
}

} // namespace qor
