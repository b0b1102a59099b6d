// Chains of element-wise operations over values of one shape, computed in one pass.
//
// Operator by operator, "Sqrt(x ?* x + y ?* y)" would read and write a whole new value per
// operator. Instead, while the operands of element-wise operators are values of one shape
// or scalars, the evaluator records the operations in a chain and computes the chain once,
// block by block, when its value is needed: one pass over memory, one result array, and
// every element goes through the same operations in the same order, so the bits are the
// same as operator by operator.
//
// A chain reads its leaf values in place: values that outlive it (viewed) or values it took
// over, whose storage then receives the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/number/qorNumber.h"

namespace qor {

enum class EElementOp : std::uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo, // fmod
    GuardedDivide, // GuardedQuotient
    GuardedPower,
    Power, // qorNumber::Power's rule with the scalar as exponent
    SquareRoot, // qorNumber::Power's rule for 0.5
    Negate,
    One, // every element 1 (a power with exponent 0)
    Function, // the step's function
};

// How a step finds its operands: a the chain so far, b the chain it is combined with, s the
// step's scalar.
enum class EElementForm : std::uint8_t {
    ArrayArray, // a op b
    ArrayScalar, // a op s
    ScalarArray, // s op a
    Unary, // op a
};

struct SElementStep {
    EElementOp op = EElementOp::Add;
    EElementForm form = EElementForm::ArrayArray;
    double scalar = 0;
    double (*function)(double) = nullptr;
};

class CElementChain {
public:
    // Deeper chains than this are computed before they are combined further.
    static constexpr int kMaxDepth = 32;
    // Elements computed per step before the next step runs.
    static constexpr std::size_t kBlock = 512;

    // A chain of one value that is no scalar: viewed in place (it must outlive the chain and
    // stay unchanged), or taken over.
    static CElementChain View(const qorNumber& value);
    static CElementChain Take(qorNumber&& value);

    int GetRows() const { return m_rows; }
    int GetCols() const { return m_cols; }
    // Operand entries the computation holds at once.
    int GetDepth() const { return m_maxDepth; }

    // Appends a step of form ArrayScalar, ScalarArray or Unary.
    void Append(const SElementStep& step);
    // Appends a step of form ArrayArray whose second operand (of the same shape) is the chain
    // right, a value viewed in place, or a value taken over.
    void Append(const SElementStep& step, CElementChain&& right);
    void AppendView(const SElementStep& step, const qorNumber& right);
    void AppendTaken(const SElementStep& step, qorNumber&& right);

    // The chain's value. The storage of the first value taken over is reused, else that of
    // spare when it has the chain's shape (spare is left empty then); otherwise a new value
    // is allocated (std::bad_alloc when that fails). The chain is spent afterwards.
    qorNumber Compute(qorNumber* spare = nullptr);
    // The sum of the chain's elements, added one at a time in column-major order as the sum
    // over its computed value adds them (the same bits), with no array of the whole value in
    // between. The chain stays as it is.
    double Sum() const;

private:
    CElementChain(int rows, int cols);

    enum class EEntry : std::uint8_t { Leaf, Step };
    struct SEntry {
        EEntry kind;
        const double* leaf; // the elements a leaf reads
        SElementStep step;
    };

    void AddLeaf(const double* data);
    // The storage of a value taken over stays where it is while the value moves.
    const double* Keep(qorNumber&& value);
    // Computes the chain block by block; block(values, count) receives each block's values,
    // written to out + start when out is given, else to a block of scratch.
    template <class Block> void Run(double* out, Block block) const;

    int m_rows;
    int m_cols;
    int m_maxDepth = 0;
    std::vector<SEntry> m_program; // postfix: leaves push, steps combine
    std::vector<qorNumber> m_owned; // values taken over; leaves read them
};

} // namespace qor
