// CRowSelection: the selected rows of a list as a bit vector (one bit per row, no node per
// row). It is not trimmed when rows go: flags beyond the row count stay until cleared.
#pragma once

#include <cstdint>
#include <vector>

namespace qor {

class CRowSelection {
public:
    bool Test(int row) const
    {
        const auto word = static_cast<std::size_t>(row) >> 6;
        return row >= 0 && word < m_bits.size() && ((m_bits[word] >> (row & 63)) & 1U) != 0;
    }
    void Set(int row, bool on);
    // Rows from .. to (inclusive, either order).
    void SetRange(int from, int to, bool on);
    void Clear();
    // The lowest / highest flagged row below limit, or -1.
    int First(int limit) const;
    int Last(int limit) const;

private:
    std::vector<std::uint64_t> m_bits;
};

} // namespace qor
