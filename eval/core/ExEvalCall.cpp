// The calling protocol of the built-in functions: gathering the arguments, checking their
// count, calling the row's handler and writing marked arguments back into their tables.
#include "eval/core/ExEval.h"

#include <array>
#include <new>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "eval/core/BuiltinAdaptors.h"
#include "eval/math/StatisticsBuiltins.h"

namespace qor {

namespace {

int NotLValueCode(int index)
{
    return index < 8 ? kFirstNotLValue + index : kArgumentNotLValue;
}

// Sum(x) and Avr(x) of a chain not computed yet: its elements are added as the chain makes
// them, block by block, so that no array of the whole value is made (nor its pages faulted
// in) for one number. The bits are those of the handler over the computed value.
bool ReduceChain(const SBuiltinRow& row, int count, const CElementChain& chain, double& value)
{
    if (count != 1 || (row.handler != SumOf && row.handler != AverageOf))
        return false;
    value = chain.Sum();
    if (row.handler == AverageOf)
        value /= static_cast<double>(
            static_cast<std::size_t>(chain.GetRows()) * static_cast<std::size_t>(chain.GetCols()));
    return true;
}

// The handler's answer; storage it cannot get is its failure like any other, so that a size
// the machine cannot hold fails the call with the handler's code, the arguments unchanged.
bool CallHandler(const SBuiltinCall& call)
{
    try {
        return call.row.handler(call);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

bool CExEval::CallBuiltin(const SBuiltinRow& row, CEvalOperand& value)
{
    if (GatherAndCall(row, value))
        return true;
    if (m_error == 0)
        m_error = kInternalParserError;
    return false;
}

bool CExEval::GatherAndCall(const SBuiltinRow& row, CEvalOperand& value)
{
    SkipBlank();
    const int slots = row.SlotCount();
    // Slots for the row's maximum even without brackets, so that a handler may look at
    // every argument position its row admits; the few of most rows need no allocation.
    constexpr int kInlineSlots = 4;
    std::array<CEvalOperand, kInlineSlots> inlineArgs;
    std::array<EvalSource, kInlineSlots> inlineSources {};
    std::vector<CEvalOperand> manyArgs;
    std::vector<EvalSource> manySources;
    if (slots > kInlineSlots) {
        manyArgs.resize(static_cast<std::size_t>(slots));
        manySources.resize(static_cast<std::size_t>(slots), nullptr);
    }
    CEvalOperand* args = slots > kInlineSlots ? manyArgs.data() : inlineArgs.data();
    EvalSource* sources = slots > kInlineSlots ? manySources.data() : inlineSources.data();
    int count = 0;
    if (Peek() == L'(') {
        ++m_cursor;
        SkipBlank();
        if (Peek() == L')') {
            ++m_cursor;
        } else {
            if (slots == 0)
                return Fail(kTooManyArguments);
            for (;;) {
                if (!ParseConditional(args[count], sources[count]))
                    return false;
                ++count;
                SkipBlank();
                const wchar_t c = Peek();
                if (c == L')') {
                    ++m_cursor;
                    break;
                }
                if (c != L',')
                    return Fail(kCommaExpected);
                if (count == slots)
                    return Fail(kTooManyArguments);
                ++m_cursor;
            }
        }
    }
    return FinishCall(row, count, args, sources, value);
}

bool CExEval::FinishCall(
    const SBuiltinRow& row, int count, CEvalOperand* args, const EvalSource* sources, CEvalOperand& value)
{
    if (count < row.minArgs)
        return Fail(kTooFewArguments);
    if (!row.handler) {
        m_errorDetail = L"the built-in function \"" + std::wstring(row.name) + L"\" is "
            + GetErrorMessageText(kNotSupported);
        return Fail(kNotSupported);
    }
    // A function applied element by element joins its argument's chain; it neither fails
    // for a valid argument nor changes or marks it.
    SElementStep step;
    if (count == 1 && args[0].IsArray() && GetElementStep(row, count, step)) {
        args[0].Chain(step);
        value = std::move(args[0]);
        return true;
    }
    const CElementChain* chain = count > 0 ? args[0].GetChain() : nullptr;
    if (double reduced = 0; chain && ReduceChain(row, count, *chain, reduced)) {
        value.SetScalar(reduced);
        return true;
    }
    qorNumber result;
    const SBuiltinCall call { row, count, args, result };
    if (!CallHandler(call) || !result.IsValid())
        return Fail(kFunctionFailed);
    if (!WriteBack(args, sources, count))
        return false;
    value.Set(std::move(result));
    return true;
}

bool CExEval::WriteBack(CEvalOperand* args, const EvalSource* sources, int count)
{
    for (int i = 0; i < count; ++i) {
        // Only a value of the call's own can carry a mark: not an item's value seen in place,
        // nor a chain the handler did not read.
        if (args[i].IsView() || args[i].IsChained() || !args[i].Get().IsMarked())
            continue;
        if (!sources[i] || !m_resolver)
            return Fail(NotLValueCode(i));
        if (const int code = m_resolver->ReplaceTable(sources[i], args[i].Get()))
            return Fail(code);
    }
    return true;
}

} // namespace qor
