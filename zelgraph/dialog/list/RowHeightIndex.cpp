/*
 * Splits each row's height into an estimate, worked out at query time from the line height and the
 * count of rows with text, and a correction stored only for measured rows. SetHasText and
 * SetMeasured first take the old correction out through Invalidate, then record the new state. Y
 * and RowAt add both parts up from the tree nodes, reading corrections of an earlier generation as
 * 0.
 */
#include "zelgraph/dialog/list/RowHeightIndex.h"

namespace qor {

namespace {

// The lowest set bit is the number of rows a node covers: node 12 gives 4 and covers rows 8 to 11.
std::size_t LowBit(std::size_t i)
{
    return i & (~i + 1);
}

} // namespace

void CRowHeightIndex::Resize(int rows)
{
    if (rows < 0)
        return;
    const auto n = static_cast<std::size_t>(rows);
    const std::size_t old = m_hasText.size();
    m_hasText.resize(n, 0);
    m_height.resize(n, 0);
    m_gen.resize(n, 0);
    m_nodeText.resize(n + 1, 0);
    m_nodeDelta.resize(n + 1, 0);
    m_nodeGen.resize(n + 1, 0);
    // A new node covers its row (without text, unmeasured) and the nodes of the rows below it
    // within its span.
    for (std::size_t i = old + 1; i <= n; ++i) {
        std::int32_t text = 0;
        std::int64_t delta = 0;
        // Node 8 adds up nodes 7, 6 and 4. Shrinking needs no such pass, as a node never covers
        // rows beyond its own number.
        for (std::size_t j = i - 1; j > i - LowBit(i); j -= LowBit(j)) {
            text += m_nodeText[j];
            delta += Delta(j);
        }
        m_nodeText[i] = text;
        m_nodeDelta[i] = delta;
        m_nodeGen[i] = m_nGeneration;
    }
}

void CRowHeightIndex::SetLineHeight(int height)
{
    if (height == m_nLineHeight)
        return;
    m_nLineHeight = height;
    InvalidateAll();
}

void CRowHeightIndex::InvalidateAll()
{
    ++m_nGeneration;
}

void CRowHeightIndex::AddText(int row, int diff)
{
    for (auto i = static_cast<std::size_t>(row) + 1; i < m_nodeText.size(); i += LowBit(i))
        m_nodeText[i] += diff;
}

void CRowHeightIndex::AddDelta(int row, std::int64_t diff)
{
    for (auto i = static_cast<std::size_t>(row) + 1; i < m_nodeDelta.size(); i += LowBit(i)) {
        // The outdated sum must be cleared along with the new stamp, or it would count again.
        if (m_nodeGen[i] != m_nGeneration) {
            m_nodeGen[i] = m_nGeneration;
            m_nodeDelta[i] = 0;
        }
        m_nodeDelta[i] += diff;
    }
}

void CRowHeightIndex::Invalidate(int row)
{
    if (row < 0 || row >= Rows() || !IsMeasured(row))
        return;
    AddDelta(row, -(static_cast<std::int64_t>(m_height[row]) - Estimate(row)));
    // Generations start at 1, so a stamp of 0 reads as unmeasured.
    m_gen[row] = 0;
}

void CRowHeightIndex::SetHasText(int row, bool hasText)
{
    if (row < 0 || row >= Rows() || (m_hasText[row] != 0) == hasText)
        return;
    // Must precede the flag change, because the correction to take out was computed with the old
    // estimate.
    Invalidate(row);
    m_hasText[row] = hasText ? 1 : 0;
    AddText(row, hasText ? 1 : -1);
}

void CRowHeightIndex::SetMeasured(int row, int height)
{
    if (row < 0 || row >= Rows())
        return;
    Invalidate(row);
    m_height[row] = height;
    m_gen[row] = m_nGeneration;
    AddDelta(row, static_cast<std::int64_t>(height) - Estimate(row));
}

int CRowHeightIndex::Height(int row) const
{
    return IsMeasured(row) ? m_height[row] : Estimate(row);
}

std::int64_t CRowHeightIndex::Y(int row) const
{
    std::int64_t text = 0;
    std::int64_t delta = 0;
    for (auto i = static_cast<std::size_t>(row); i > 0; i -= LowBit(i)) {
        text += m_nodeText[i];
        delta += Delta(i);
    }
    // With a line height of 13, three unmeasured rows of which two have text give 2 * 18 + 1 = 37.
    return text * (m_nLineHeight + 5) + (row - text) + delta;
}

int CRowHeightIndex::RowAt(std::int64_t y) const
{
    const std::size_t n = m_hasText.size();
    if (y < 0 || n == 0)
        return -1;
    std::size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    std::size_t pos = 0;
    std::int64_t sum = 0;
    for (; step > 0; step /= 2) {
        const std::size_t next = pos + step;
        if (next > n)
            continue;
        const std::int64_t text = m_nodeText[next];
        const std::int64_t span
            = text * (m_nLineHeight + 5) + (static_cast<std::int64_t>(step) - text) + Delta(next);
        // With heights 18, 1, 18 and y = 18, node 2 (span 19) is refused and node 1 (span 18)
        // taken, giving row 1. At y = 37 every row is passed and the result is -1.
        if (sum + span <= y) {
            pos = next;
            sum += span;
        }
    }
    return pos < n ? static_cast<int>(pos) : -1;
}

} // namespace qor
