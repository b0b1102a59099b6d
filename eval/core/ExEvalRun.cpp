// Running a compiled program (ExEvalProgram.h): the operands on a stack, the steps in the
// order the descent would compute them, the same operations and the same failures.
#include <array>
#include <cmath>
#include <utility>

#include "base/codes/ErrorCodes.h"
#include "eval/core/ExEval.h"

namespace qor {

namespace {

// Marks the cache's buffers in use for one evaluation and empties them at its end.
class CBuffersInUse {
public:
    explicit CBuffersInUse(CEvalProgramCache& cache)
        : m_cache(cache)
    {
        m_cache.busy = true;
    }
    ~CBuffersInUse()
    {
        m_cache.operands.clear();
        m_cache.arguments.clear();
        m_cache.slots.clear();
        m_cache.busy = false;
    }
    CBuffersInUse(const CBuffersInUse&) = delete;
    CBuffersInUse& operator=(const CBuffersInUse&) = delete;

private:
    CEvalProgramCache& m_cache;
};

// The sources of a call's arguments in a program: no argument is an item's.
constexpr std::array<EvalSource, kMaxCallArgs> kNoSources {};

} // namespace

bool CExEval::FindProgram(const SEvalProgram*& program)
{
    program = nullptr;
    // An evaluation within another one's (none is known) would find the buffers in use.
    if (!m_cache || m_cache->busy)
        return false;
    program = m_cache->FindText(m_expression, m_builtins);
    if (!program)
        return false;
    // Checked before anything is computed: a name that may be an item's is read by the descent.
    if (m_resolver) {
        for (const std::wstring& name : program->names)
            if (m_resolver->MayNameItem(name))
                return false;
    }
    return true;
}

namespace {

// The stack of a running program: plain scalars as numbers, every other value as an operand.
class CProgramStack {
public:
    CProgramStack(std::vector<SEvalSlot>& slots, std::vector<CEvalOperand>& operands, std::size_t depth)
        : m_slots(slots)
        , m_operands(operands)
    {
        m_slots.reserve(depth);
        m_operands.reserve(depth);
    }

    void PushScalar(double value) { m_slots.push_back({ value, true }); }
    // A plain scalar goes on as its number.
    void Push(CEvalOperand&& operand)
    {
        if (!operand.IsChained() && !operand.IsView()) {
            const qorNumber& value = operand.Get();
            if (value.IsScalar() && !value.IsMarked()) {
                PushScalar(value.GetValue(0, 0));
                return;
            }
        }
        m_slots.push_back({ 0, false });
        m_operands.push_back(std::move(operand));
    }
    SEvalSlot& Top() { return m_slots.back(); }
    SEvalSlot& Below() { return m_slots[m_slots.size() - 2]; }
    void Drop() { m_slots.pop_back(); }
    // The top value as an operand, taken off the stack.
    CEvalOperand Pop()
    {
        CEvalOperand operand;
        if (m_slots.back().plain) {
            operand.SetScalar(m_slots.back().scalar);
        } else {
            operand = std::move(m_operands.back());
            m_operands.pop_back();
        }
        m_slots.pop_back();
        return operand;
    }
    // The top value as an operand left on the stack.
    CEvalOperand& TopOperand()
    {
        SEvalSlot& top = m_slots.back();
        if (top.plain) {
            m_operands.emplace_back().SetScalar(top.scalar);
            top.plain = false;
        }
        return m_operands.back();
    }

private:
    std::vector<SEvalSlot>& m_slots;
    std::vector<CEvalOperand>& m_operands;
};

} // namespace

bool RunScalarProgram(const SEvalProgram& program, const double* literals, double& value, int& error)
{
    // The steps of RunProgram for plain scalars, on a stack of numbers.
    std::array<double, SEvalProgram::kMaxScalarDepth> stack;
    double* top = stack.data() - 1;
    for (const SEvalStep& step : program.steps) {
        switch (step.kind) {
        case EEvalStep::Number:
            *++top = *literals++;
            break;
        case EEvalStep::Binary:
            if (!step.op->scalar(top[-1], top[0], step.dot)) {
                // A failure without a code inside a call's arguments is the call's internal one.
                error = step.op->failure == 0 && step.inCall ? kInternalParserError : step.op->failure;
                return false;
            }
            --top;
            break;
        case EEvalStep::Call:
            *top = step.unary(*top);
            break;
        case EEvalStep::Negate:
            *top = -*top;
            break;
        case EEvalStep::Not:
            *top = *top == 0 ? 1 : 0;
            break;
        case EEvalStep::Magnitude:
            *top = std::fabs(*top);
            break;
        case EEvalStep::Conditional:
            error = kInternalParserError;
            return false;
        }
    }
    value = *top;
    return true;
}

bool CExEval::RunProgram(const SEvalProgram& program, CEvalOperand& value)
{
    if (program.scalar) {
        double number = 0;
        int error = 0;
        if (!RunScalarProgram(program, m_cache->literals.data(), number, error))
            return Fail(error);
        value.SetScalar(number);
        return true;
    }
    const CBuffersInUse inUse(*m_cache);
    CProgramStack stack(m_cache->slots, m_cache->operands, static_cast<std::size_t>(program.stackDepth));
    const double* literal = m_cache->literals.data();
    for (const SEvalStep& step : program.steps) {
        bool ok = true;
        switch (step.kind) {
        case EEvalStep::Number:
            stack.PushScalar(*literal++);
            break;
        case EEvalStep::Binary: {
            if (step.op->scalar != nullptr && stack.Top().plain && stack.Below().plain) {
                double& left = stack.Below().scalar;
                ok = step.op->scalar(left, stack.Top().scalar, step.dot) || Fail(step.op->failure);
                stack.Drop();
                break;
            }
            CEvalOperand right = stack.Pop();
            ok = ApplyOperator(*step.op, stack.TopOperand(), right, step.dot) || Fail(step.op->failure);
            break;
        }
        case EEvalStep::Call: {
            std::vector<CEvalOperand>& args = m_cache->arguments;
            args.resize(static_cast<std::size_t>(step.row->SlotCount()));
            for (int i = step.count - 1; i >= 0; --i)
                args[static_cast<std::size_t>(i)] = stack.Pop();
            CEvalOperand result;
            ok = FinishCall(*step.row, step.count, args.data(), kNoSources.data(), result);
            args.clear();
            if (ok)
                stack.Push(std::move(result));
            break;
        }
        case EEvalStep::Negate: {
            if (stack.Top().plain) {
                stack.Top().scalar = -stack.Top().scalar;
                break;
            }
            CEvalOperand& operand = stack.TopOperand();
            if (operand.IsArray())
                operand.Chain({ EElementOp::Negate, EElementForm::Unary, 0, nullptr });
            else
                ok = operand.Own().Negate() || Fail(kNegationFailed);
            break;
        }
        case EEvalStep::Not: {
            if (stack.Top().plain) {
                stack.Top().scalar = stack.Top().scalar == 0 ? 1 : 0;
                break;
            }
            CEvalOperand& operand = stack.TopOperand();
            qorNumber result;
            ok = result.LogicalNot(operand.Get());
            operand.Set(std::move(result));
            ok = ok || Fail(kLogicalNotFailed);
            break;
        }
        case EEvalStep::Magnitude: {
            if (stack.Top().plain) {
                stack.Top().scalar = std::fabs(stack.Top().scalar);
                break;
            }
            // Fails without a code of its own, as in the descent.
            CEvalOperand& operand = stack.TopOperand();
            qorNumber result;
            ok = result.Magnitude(operand.Get());
            operand.Set(std::move(result));
            break;
        }
        case EEvalStep::Conditional: {
            CEvalOperand whenFalse = stack.Pop();
            CEvalOperand whenTrue = stack.Pop();
            CEvalOperand condition = stack.Pop();
            stack.Push(condition.Get().IsAnyNonZero() ? std::move(whenTrue) : std::move(whenFalse));
            break;
        }
        }
        if (!ok) {
            // A failure without a code inside a call's arguments is the call's internal one.
            if (m_error == 0 && step.inCall)
                m_error = kInternalParserError;
            return false;
        }
    }
    if (stack.Top().plain)
        value.SetScalar(stack.Top().scalar);
    else
        value = stack.Pop();
    return true;
}

} // namespace qor
