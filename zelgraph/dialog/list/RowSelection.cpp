/*
 * Keeps row flags in 64-bit words: row r is bit r % 64 of word r / 64, so row 70 is bit 6 of word
 * 1. Setting flags grows the vector with zeroed words on demand, and rows past its end count as
 * unselected. The searches skip empty words and take a limit, because flags may outlive their
 * rows.
 */
#include "zelgraph/dialog/list/RowSelection.h"

#include <algorithm>
#include <bit>

namespace qor {

void CRowSelection::Set(int row, bool on)
{
    if (row < 0)
        return;
    const auto word = static_cast<std::size_t>(row) >> 6;
    if (word >= m_bits.size()) {
        if (!on)
            return;
        m_bits.resize(word + 1, 0);
    }
    const std::uint64_t bit = std::uint64_t { 1 } << (row & 63);
    m_bits[word] = on ? (m_bits[word] | bit) : (m_bits[word] & ~bit);
}

void CRowSelection::SetRange(int from, int to, bool on)
{
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    if (to < from)
        return;
    const auto last = static_cast<std::size_t>(to) >> 6;
    if (last >= m_bits.size()) {
        if (!on && (static_cast<std::size_t>(from) >> 6) >= m_bits.size())
            return;
        m_bits.resize(last + 1, 0);
    }
    for (std::size_t word = static_cast<std::size_t>(from) >> 6; word <= last; ++word) {
        const int lo = word == (static_cast<std::size_t>(from) >> 6) ? (from & 63) : 0;
        const int hi = word == last ? (to & 63) : 63;
        // Bits lo to hi: rows 3 to 5 give 63 & ~7 = 56. A full word is a case of its own because
        // shifting a 64-bit value by 64 is undefined.
        const std::uint64_t mask = (hi == 63 ? ~std::uint64_t { 0 } : ((std::uint64_t { 1 } << (hi + 1)) - 1))
            & ~((std::uint64_t { 1 } << lo) - 1);
        m_bits[word] = on ? (m_bits[word] | mask) : (m_bits[word] & ~mask);
    }
}

void CRowSelection::Clear()
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
}

int CRowSelection::First(int limit) const
{
    for (std::size_t word = 0; word < m_bits.size(); ++word) {
        if (m_bits[word] == 0)
            continue;
        const int row = static_cast<int>(word * 64) + std::countr_zero(m_bits[word]);
        // The lowest flag decides: if it is not below limit, no later one is.
        return row < limit ? row : -1;
    }
    return -1;
}

int CRowSelection::Last(int limit) const
{
    if (limit <= 0)
        return -1;
    std::size_t word = std::min(m_bits.size(), (static_cast<std::size_t>(limit - 1) >> 6) + 1);
    while (word-- > 0) {
        std::uint64_t bits = m_bits[word];
        // Flags at or above limit are masked off: limit 70 keeps bits 0 to 5 of word 1.
        if (word == (static_cast<std::size_t>(limit - 1) >> 6) && ((limit - 1) & 63) != 63)
            bits &= (std::uint64_t { 1 } << (((limit - 1) & 63) + 1)) - 1;
        if (bits != 0)
            return static_cast<int>(word * 64) + 63 - std::countl_zero(bits);
    }
    return -1;
}

} // namespace qor
