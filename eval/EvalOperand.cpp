/*
 * Holds an operand as a number of its own, a view of a number kept elsewhere, or a chain of
 * elementwise steps not yet computed. Chain() appends steps; Get, Own and Take compute them first,
 * while the shape queries answer from the chain as it stands. A viewed number must outlive its
 * view.
 */
#include "eval/EvalOperand.h"

#include <utility>

namespace qor {

CEvalOperand::CEvalOperand() noexcept = default;
CEvalOperand::~CEvalOperand() = default;
CEvalOperand::CEvalOperand(CEvalOperand&& other) noexcept = default;
CEvalOperand& CEvalOperand::operator=(CEvalOperand&& other) noexcept = default;

void CEvalOperand::Set(qorNumber value)
{
    m_chain.reset();
    m_view = nullptr;
    m_own = std::move(value);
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

const qorNumber& CEvalOperand::Get()
{
    Settle();
    return Current();
}

qorNumber& CEvalOperand::Own()
{
    Settle();
    if (m_view) {
        m_own.Copy(*m_view);
        m_view = nullptr;
    }
    return m_own;
}

qorNumber CEvalOperand::Take()
{
    // Own() turns a view into a copy first, so the move never empties the viewed number.
    qorNumber value = std::move(Own());
    m_own.Free();
    return value;
}

int CEvalOperand::GetRows() const
{
    return m_chain ? m_chain->GetRows() : Current().GetRows();
}

int CEvalOperand::GetCols() const
{
    return m_chain ? m_chain->GetCols() : Current().GetCols();
}

bool CEvalOperand::IsArray() const
{
    // A pending chain counts as an array whatever its shape.
    return m_chain || (Current().IsValid() && !Current().IsScalar());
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
    // A right operand settled above has no chain left, so AsChain() wraps its computed value in a
    // new one.
    chain.Append(step, std::move(right.AsChain()));
    // Without this, right would still pass for a pending chain after its content has moved away.
    right.m_chain.reset();
}

} // namespace qor
