// An operand of the evaluator. It is one of three things:
// - a value of its own (a temporary), which operations may change in place;
// - a view of a value that outlives the evaluation (a number item's), only ever read, so
//   that naming an item costs no copy;
// - a chain of element-wise operations not computed yet (ElementChain.h).
// Whoever needs the value asks for it to read (Get), to change (Own) or to keep (Take); a
// chain is computed then, a view copied only to be changed or kept.
#pragma once

#include <memory>

#include "base/number/qorNumber.h"
#include "eval/core/ElementChain.h"

namespace qor {

class CEvalOperand {
public:
    CEvalOperand() noexcept = default;
    ~CEvalOperand() = default;
    CEvalOperand(CEvalOperand&& other) noexcept = default;
    CEvalOperand& operator=(CEvalOperand&& other) noexcept = default;
    CEvalOperand(const CEvalOperand&) = delete;
    CEvalOperand& operator=(const CEvalOperand&) = delete;

    // The operand becomes value, a value of its own.
    void Set(qorNumber&& value);
    void SetScalar(double value);
    // The operand reads value in place; value must stay alive and unchanged while the
    // operand or a chain made from it is in use.
    void SetView(const qorNumber& value);

    // The value to read.
    const qorNumber& Get()
    {
        if (m_chain)
            Settle();
        return Current();
    }
    // The operand's own value, to change.
    qorNumber& Own()
    {
        if (m_chain || m_view)
            MakeOwn();
        return m_own;
    }
    // The value; the operand is empty afterwards.
    qorNumber Take();
    // As Take; a chain computes into the storage of spare when it has the chain's shape.
    qorNumber Take(qorNumber* spare);

    bool IsView() const { return m_view != nullptr; }
    bool IsChained() const { return m_chain != nullptr; }
    // The chain not computed yet, or null: for a reduction that reads it block by block.
    const CElementChain* GetChain() const { return m_chain.get(); }
    // The shape, also of a chain not computed yet.
    int GetRows() const { return m_chain ? m_chain->GetRows() : Current().GetRows(); }
    int GetCols() const { return m_chain ? m_chain->GetCols() : Current().GetCols(); }
    bool IsScalar() const { return !m_chain && Current().IsScalar(); }
    // Valid and no scalar: an operand element-wise steps apply to.
    bool IsArray() const { return m_chain || (Current().IsValid() && !Current().IsScalar()); }
    // The value of a scalar operand.
    double GetScalar() const { return Current().GetValue(0, 0); }

    // Records a step of form ArrayScalar, ScalarArray or Unary on this array operand.
    void Chain(const SElementStep& step);
    // Records a step of form ArrayArray with right, an array operand of the same shape, as
    // its second operand; right is empty afterwards.
    void Chain(const SElementStep& step, CEvalOperand&& right);

private:
    const qorNumber& Current() const { return m_view ? *m_view : m_own; }
    // Computes a chain into the operand's own value.
    void Settle();
    // Computes a chain or copies a viewed value into the operand's own value.
    void MakeOwn();
    // The operand as a chain (an array operand becomes one of its value).
    CElementChain& AsChain();

    qorNumber m_own;
    const qorNumber* m_view = nullptr;
    std::unique_ptr<CElementChain> m_chain;
};

} // namespace qor
