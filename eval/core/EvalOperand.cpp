/*
 * Moves an operand between its three states: an own value, a view and a pending chain. The setters
 * replace whatever was there, changing or taking the value settles a chain or copies a view, and
 * chaining turns the operand into a chain. Through all of it m_chain and m_view are never both
 * set, so code can test one and then the other.
 */
#include "eval/core/EvalOperand.h"

#include <utility>

namespace qor {

void CEvalOperand::Set(qorNumber&& value)
{
    m_chain.reset();
    m_view = nullptr;
    m_own = std::move(value);
}

void CEvalOperand::SetScalar(double value)
{
    m_chain.reset();
    m_view = nullptr;
    m_own.SetFilled(value, 1, 1);
}

void CEvalOperand::SetView(const qorNumber& value)
{
    m_chain.reset();
    m_own.Free();
    m_view = &value;
}

void CEvalOperand::Settle()
{
    if (m_chain) {
        m_own = m_chain->Compute();
        m_chain.reset();
    }
}

void CEvalOperand::MakeOwn()
{
    Settle();
    if (m_view) {
        m_own.Copy(*m_view);
        m_view = nullptr;
    }
}

qorNumber CEvalOperand::Take(qorNumber* spare)
{
    // Spare serves a pending chain alone; the other Take moves an own value or copies a view and
    // leaves spare untouched.
    if (m_chain && spare) {
        m_own = m_chain->Compute(spare);
        m_chain.reset();
    }
    return Take();
}

qorNumber CEvalOperand::Take()
{
    qorNumber value = std::move(Own());
    m_own.Free();
    return value;
}

CElementChain& CEvalOperand::AsChain()
{
    if (!m_chain) {
        if (m_view)
            m_chain = std::make_unique<CElementChain>(CElementChain::View(*m_view));
        else
            m_chain = std::make_unique<CElementChain>(CElementChain::Take(std::move(m_own)));
        m_view = nullptr;
        m_own.Free();
    }
    return *m_chain;
}

void CEvalOperand::Chain(const SElementStep& step)
{
    AsChain().Append(step);
}

void CEvalOperand::Chain(const SElementStep& step, CEvalOperand&& right)
{
    CElementChain& chain = AsChain();
    // A deep right operand is computed first so that the computation's depth stays bounded.
    if (right.m_chain && 1 + right.m_chain->GetDepth() > CElementChain::kMaxDepth)
        right.Settle();
    // With kMaxDepth at 32, a right chain of depth 32 was settled above (1 + 32 > 32) and goes in
    // as a taken value; depth 31 is still merged.
    if (right.m_chain)
        chain.Append(step, std::move(*right.m_chain));
    else if (right.m_view)
        chain.AppendView(step, *right.m_view);
    else
        chain.AppendTaken(step, std::move(right.m_own));
    right.m_chain.reset();
    right.m_view = nullptr;
    right.m_own.Free();
}

} // namespace qor
