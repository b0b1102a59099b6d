#include "eval/core/ElementChain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "base/number/qorNumberKernels.h"
#include "eval/core/ElementRules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The operands of a step are separate arrays or one and the same, element for element, so a
// loop over a block carries no dependence from one element to the next.
#if defined(__clang__)
#define QOR_INDEPENDENT_ELEMENTS _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define QOR_INDEPENDENT_ELEMENTS _Pragma("GCC ivdep")
#else
#define QOR_INDEPENDENT_ELEMENTS
#endif

namespace qor {

namespace {

constexpr std::size_t kBlock = CElementChain::kBlock;

// body(i) for every i below n. A whole block has a length known to the compiler, which then
// vectorises the loop where the body allows it.
template <class Body> inline void ForEach(std::size_t n, Body body)
{
    if (n == kBlock) {
        QOR_INDEPENDENT_ELEMENTS
        for (std::size_t i = 0; i < kBlock; ++i)
            body(i);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            body(i);
    }
}

// A rule of two operands in the step's form.
template <class Rule>
inline void RunPair(
    const SElementStep& step, const double* a, const double* b, double* out, std::size_t n, Rule rule)
{
    const double s = step.scalar;
    switch (step.form) {
    case EElementForm::ArrayArray:
        ForEach(n, [&](std::size_t i) { out[i] = rule(a[i], b[i]); });
        return;
    case EElementForm::ArrayScalar:
        ForEach(n, [&](std::size_t i) { out[i] = rule(a[i], s); });
        return;
    case EElementForm::ScalarArray:
        ForEach(n, [&](std::size_t i) { out[i] = rule(s, a[i]); });
        return;
    case EElementForm::Unary:
        return;
    }
}

void SquareRoots(const double* a, double* out, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // The instruction gives the correctly rounded root, as std::sqrt does, with the same
    // results for 0, -0, negative numbers and NaN.
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(out + i, _mm_sqrt_pd(_mm_loadu_pd(a + i)));
#endif
    for (; i < n; ++i)
        out[i] = qorNumberDetail::SquareRootElement(a[i]);
}

void RunStep(const SElementStep& step, const double* a, const double* b, double* out, std::size_t n)
{
    switch (step.op) {
    case EElementOp::Add:
        RunPair(step, a, b, out, n, [](double x, double y) { return x + y; });
        return;
    case EElementOp::Subtract:
        RunPair(step, a, b, out, n, [](double x, double y) { return x - y; });
        return;
    case EElementOp::Multiply:
        RunPair(step, a, b, out, n, [](double x, double y) { return x * y; });
        return;
    case EElementOp::Divide:
        RunPair(step, a, b, out, n, [](double x, double y) { return x / y; });
        return;
    case EElementOp::Modulo:
        RunPair(step, a, b, out, n, [](double x, double y) { return std::fmod(x, y); });
        return;
    case EElementOp::GuardedDivide:
        RunPair(step, a, b, out, n, [](double x, double y) { return GuardedQuotient(x, y); });
        return;
    case EElementOp::GuardedPower:
        RunPair(step, a, b, out, n, [](double x, double y) { return GuardedPower(x, y); });
        return;
    case EElementOp::Power: {
        const bool integral = std::trunc(step.scalar) == step.scalar;
        RunPair(step, a, b, out, n,
            [integral](double x, double y) { return qorNumberDetail::PowerElement(x, y, integral); });
        return;
    }
    case EElementOp::SquareRoot:
        SquareRoots(a, out, n);
        return;
    case EElementOp::Negate:
        ForEach(n, [&](std::size_t i) { out[i] = -a[i]; });
        return;
    case EElementOp::One:
        ForEach(n, [&](std::size_t i) { out[i] = 1; });
        return;
    case EElementOp::Function: {
        double (*function)(double) = step.function;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = function(a[i]);
        return;
    }
    }
}

} // namespace

CElementChain::CElementChain(int rows, int cols)
    : m_rows(rows)
    , m_cols(cols)
{
    // Room for a few operators without growing.
    m_program.reserve(8);
}

CElementChain CElementChain::View(const qorNumber& value)
{
    CElementChain chain(value.GetRows(), value.GetCols());
    chain.AddLeaf(value.GetColumnData(0));
    return chain;
}

CElementChain CElementChain::Take(qorNumber&& value)
{
    CElementChain chain(value.GetRows(), value.GetCols());
    chain.AddLeaf(chain.Keep(std::move(value)));
    return chain;
}

const double* CElementChain::Keep(qorNumber&& value)
{
    // A value that is no scalar keeps its elements in heap storage, which moves with it.
    m_owned.push_back(std::move(value));
    return m_owned.back().GetColumnData(0);
}

void CElementChain::AddLeaf(const double* data)
{
    m_program.push_back({ EEntry::Leaf, data, {} });
    m_maxDepth = std::max(m_maxDepth, 1);
}

void CElementChain::Append(const SElementStep& step)
{
    m_program.push_back({ EEntry::Step, nullptr, step });
}

void CElementChain::Append(const SElementStep& step, CElementChain&& right)
{
    m_program.insert(m_program.end(), right.m_program.begin(), right.m_program.end());
    m_program.push_back({ EEntry::Step, nullptr, step });
    for (qorNumber& value : right.m_owned)
        m_owned.push_back(std::move(value));
    // This chain's value waits on the stack while the right one is computed.
    m_maxDepth = std::max(m_maxDepth, 1 + right.m_maxDepth);
    right.m_program.clear();
    right.m_owned.clear();
}

void CElementChain::AppendView(const SElementStep& step, const qorNumber& right)
{
    m_program.push_back({ EEntry::Leaf, right.GetColumnData(0), {} });
    m_program.push_back({ EEntry::Step, nullptr, step });
    m_maxDepth = std::max(m_maxDepth, 2);
}

void CElementChain::AppendTaken(const SElementStep& step, qorNumber&& right)
{
    m_program.push_back({ EEntry::Leaf, Keep(std::move(right)), {} });
    m_program.push_back({ EEntry::Step, nullptr, step });
    m_maxDepth = std::max(m_maxDepth, 2);
}

qorNumber CElementChain::Compute(qorNumber* spare)
{
    qorNumber result;
    if (!m_owned.empty()) {
        result = std::move(m_owned.front());
    } else if (spare && !spare->IsScalar() && spare->GetRows() == m_rows && spare->GetCols() == m_cols) {
        // Every element is written below: the spare's old elements do not matter.
        result = std::move(*spare);
        spare->Free();
    } else if (!result.Allocate(m_rows, m_cols)) {
        throw std::bad_alloc();
    }
    Run(result.GetColumnData(0), [](const double*, std::size_t) {});
    m_program.clear();
    m_owned.clear();
    return result;
}

double CElementChain::Sum() const
{
    double sum = 0;
    Run(nullptr, [&sum](const double* values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            sum += values[i];
    });
    return sum;
}

template <class Block> void CElementChain::Run(double* out, Block block) const
{
    if (m_program.empty())
        return;
    const std::size_t n = static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_cols);
    const auto depth = static_cast<std::size_t>(m_maxDepth);
    // One scratch block per stack entry, and one for the values when there is no out; short
    // values and shallow chains need no heap.
    const std::size_t stride = std::min(kBlock, n);
    const std::size_t blocks = out ? depth : depth + 1;
    constexpr std::size_t kLocalScratch = 3 * kBlock;
    double localScratch[kLocalScratch];
    std::unique_ptr<double[]> heapScratch;
    double* scratch = localScratch;
    if (blocks * stride > kLocalScratch) {
        heapScratch = std::make_unique_for_overwrite<double[]>(blocks * stride);
        scratch = heapScratch.get();
    }
    double* values = out ? nullptr : scratch + depth * stride;
    const double* localStack[kMaxDepth];
    std::vector<const double*> heapStack;
    const double** stack = localStack;
    if (depth > static_cast<std::size_t>(kMaxDepth)) {
        heapStack.resize(depth);
        stack = heapStack.data();
    }

    const std::size_t last = m_program.size() - 1;
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t count = std::min(kBlock, n - start);
        std::size_t top = 0;
        for (std::size_t k = 0; k <= last; ++k) {
            const SEntry& entry = m_program[k];
            if (entry.kind == EEntry::Leaf) {
                stack[top++] = entry.leaf + start;
                continue;
            }
            const bool pair = entry.step.form == EElementForm::ArrayArray;
            if (pair)
                --top;
            // Only the last step writes the result, so a value whose storage receives it is
            // read unchanged by every earlier step of the block.
            double* target = k != last ? scratch + (top - 1) * stride : out ? out + start : values;
            RunStep(entry.step, stack[top - 1], pair ? stack[top] : nullptr, target, count);
            stack[top - 1] = target;
        }
        if (out && m_program[last].kind == EEntry::Leaf && stack[0] != out + start)
            std::copy_n(stack[0], count, out + start);
        block(stack[0], count);
    }
}

} // namespace qor
