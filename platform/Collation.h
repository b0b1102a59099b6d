// Text order by the collation rules of the German locale ("Äpfel" next to "Apfel", not after
// "Zebra"), independent of the process locale, which is never changed.
//
// Threads: a CCollator keeps lazily built state, so one object serves one thread at a time;
// separate objects may be used concurrently.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qor {

class CCollator {
public:
    // Case-insensitive collation ignores case differences only; accents still count.
    explicit CCollator(bool caseSensitive);
    ~CCollator();
    CCollator(const CCollator&) = delete;
    CCollator& operator=(const CCollator&) = delete;

    bool IsCaseSensitive() const { return m_caseSensitive; }

    // Negative, 0 or positive as a sorts before, with or after b.
    int Compare(std::wstring_view a, std::wstring_view b) const;

    // The rank of every text in collation order: texts that collate equal get the same rank,
    // and rank order is Compare order. Cheaper than Compare in a sort over many texts, since
    // each text's collation key is computed once.
    std::vector<std::uint32_t> Ranks(std::span<const std::wstring_view> texts) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_caseSensitive;
};

} // namespace qor
