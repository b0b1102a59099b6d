// Running a compiled program (ExEvalProgram.h): the operands on a stack, the steps in the
// order the descent would compute them, the same operations and the same failures.
#include <array>
#include <utility>

#include "eval/ExEval.h"
#include "zellib/base/ErrorCodes.h"

namespace qor {

namespace {

// A buffer of the cache, taken for one evaluation and given back emptied at its end.
template <typename T>
class CBorrowed {
public:
    explicit CBorrowed(T& home)
        : m_home(home)
        , m_value(std::move(home))
    {
    }
    ~CBorrowed()
    {
        m_value.clear();
        m_home = std::move(m_value);
    }
    CBorrowed(const CBorrowed&) = delete;
    CBorrowed& operator=(const CBorrowed&) = delete;
    T& operator*() { return m_value; }

private:
    T& m_home;
    T m_value;
};

// The sources of a call's arguments in a program: no argument is an item's.
constexpr std::array<EvalSource, kMaxCallArgs> kNoSources {};

} // namespace

bool CExEval::FindProgram(const SEvalProgram*& program)
{
    program = nullptr;
    if (!m_cache || !MakeExpressionShape(m_expression, m_cache->shape, m_cache->literals))
        return false;
    program = m_cache->Find(m_cache->shape, m_builtins);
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

bool CExEval::RunProgram(const SEvalProgram& program, CEvalOperand& value)
{
    CBorrowed<std::vector<double>> literals(m_cache->literals);
    CBorrowed<std::vector<CEvalOperand>> borrowed(m_cache->stack);
    std::vector<CEvalOperand>& stack = *borrowed;
    stack.reserve(static_cast<std::size_t>(program.stackDepth));
    const double* literal = (*literals).data();
    for (const SEvalStep& step : program.steps) {
        bool ok = true;
        switch (step.kind) {
        case EEvalStep::Number:
            stack.emplace_back().SetScalar(*literal++);
            break;
        case EEvalStep::Binary: {
            CEvalOperand right = std::move(stack.back());
            stack.pop_back();
            ok = ApplyOperator(*step.op, stack.back(), right, step.dot) || Fail(step.op->failure);
            break;
        }
        case EEvalStep::Call: {
            const std::size_t base = stack.size() - static_cast<std::size_t>(step.count);
            stack.resize(base + static_cast<std::size_t>(step.row->SlotCount()));
            CEvalOperand result;
            ok = FinishCall(*step.row, step.count, stack.data() + base, kNoSources.data(), result);
            stack.resize(base + 1);
            stack.back() = std::move(result);
            break;
        }
        case EEvalStep::Negate: {
            CEvalOperand& operand = stack.back();
            if (operand.IsArray())
                operand.Chain({ EElementOp::Negate, EElementForm::Unary, 0, nullptr });
            else
                ok = operand.Own().Negate() || Fail(kNegationFailed);
            break;
        }
        case EEvalStep::Not: {
            CEvalOperand& operand = stack.back();
            qorNumber result;
            ok = result.LogicalNot(operand.Get());
            operand.Set(std::move(result));
            ok = ok || Fail(kLogicalNotFailed);
            break;
        }
        case EEvalStep::Magnitude: {
            // Fails without a code of its own, as in the descent.
            CEvalOperand& operand = stack.back();
            qorNumber result;
            ok = result.Magnitude(operand.Get());
            operand.Set(std::move(result));
            break;
        }
        case EEvalStep::Conditional: {
            CEvalOperand whenFalse = std::move(stack.back());
            stack.pop_back();
            CEvalOperand whenTrue = std::move(stack.back());
            stack.pop_back();
            CEvalOperand& condition = stack.back();
            condition = condition.Get().IsAnyNonZero() ? std::move(whenTrue) : std::move(whenFalse);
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
    value = std::move(stack.back());
    return true;
}

} // namespace qor
