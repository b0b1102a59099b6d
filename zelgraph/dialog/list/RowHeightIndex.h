// CRowHeightIndex: the heights of the rows of a multi-line list, with the rows measured so
// far at their measured height and the others estimated (one text line + 5 pixels, 1 for a
// row without text). Two Fenwick trees (rows with text, measured minus estimated) give a
// row's y, the row at a y and the total height in O(log n); dropping every measurement (a
// width or font change) costs O(1) through a generation stamp on each node. GUI thread.
#pragma once

#include <cstdint>
#include <vector>

namespace qor {

class CRowHeightIndex {
public:
    int Rows() const { return static_cast<int>(m_hasText.size()); }
    // New rows are without text and unmeasured.
    void Resize(int rows);
    // The height of one text line; drops every measurement when it changes.
    void SetLineHeight(int height);
    int GetLineHeight() const { return m_nLineHeight; }
    // Drops every measurement.
    void InvalidateAll();
    // Drops the row's measurement.
    void Invalidate(int row);
    // Whether the row has text (its estimate); drops its measurement when it changes.
    void SetHasText(int row, bool hasText);
    bool HasText(int row) const { return m_hasText[row] != 0; }
    bool IsMeasured(int row) const { return m_gen[row] == m_nGeneration; }
    void SetMeasured(int row, int height);
    // Measured or estimated.
    int Height(int row) const;
    int Estimate(int row) const { return m_hasText[row] ? m_nLineHeight + 5 : 1; }
    // The sum of the heights of the rows before row (0 <= row <= Rows()).
    std::int64_t Y(int row) const;
    std::int64_t Total() const { return Y(Rows()); }
    // The first row whose bottom exceeds y; -1 for y < 0 or y >= Total().
    int RowAt(std::int64_t y) const;

private:
    std::int64_t Delta(std::size_t node) const
    {
        return m_nodeGen[node] == m_nGeneration ? m_nodeDelta[node] : 0;
    }
    void AddText(int row, int diff);
    void AddDelta(int row, std::int64_t diff);

    int m_nLineHeight = 13;
    std::uint32_t m_nGeneration = 1;
    // Per row.
    std::vector<std::uint8_t> m_hasText;
    std::vector<int> m_height;
    std::vector<std::uint32_t> m_gen;
    // Fenwick nodes, 1-based (index 0 unused).
    std::vector<std::int32_t> m_nodeText { 0 };
    std::vector<std::int64_t> m_nodeDelta { 0 };
    std::vector<std::uint32_t> m_nodeGen { 0 };
};

} // namespace qor
