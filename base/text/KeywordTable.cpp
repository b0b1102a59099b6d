/*
 * Finds abbreviated keywords by scanning entries sorted by length, so that the first prefix match
 * is a shortest one. The constructor builds everything: m_words keeps the list order, m_entries
 * the sorted order with each list index, and m_start tells where to begin for a given word length.
 */
#include "base/text/KeywordTable.h"

#include "base/text/TextUtils.h"

#include <algorithm>
#include <utility>

namespace qor {

CKeywordTable::CKeywordTable(const wchar_t* const* words)
{
    if (!words)
        return;
    std::vector<std::wstring_view> list;
    std::size_t longest = 0;
    for (const wchar_t* const* w = words; *w; ++w) {
        list.emplace_back(*w);
        longest = std::max(longest, list.back().size());
    }
    // The members stay empty and m_longest stays 0, which makes Find turn down every word before
    // it touches m_start.
    if (longest == 0 || longest > static_cast<std::size_t>(kMaxKeywordLength))
        return;

    m_words = std::move(list);
    m_longest = static_cast<int>(longest);
    for (std::size_t i = 0; i < m_words.size(); ++i)
        m_entries.push_back({ m_words[i], static_cast<int>(i) });

    // This exact exchange sort: keywords of equal length end up in the order it leaves them,
    // and the lookup's tie-break between them depends on that order.
    const std::size_t count = m_entries.size();
    // A stable sort would not do: AAA, BBB, C becomes C, BBB, AAA, because C changes places with
    // AAA.
    for (std::size_t p = 0; p + 1 < count; ++p)
        for (std::size_t q = p + 1; q < count; ++q)
            if (m_entries[q].text.size() < m_entries[p].text.size())
                std::swap(m_entries[p], m_entries[q]);

    // The sort leaves the entries in ascending length.
    m_start.assign(longest, count);
    std::size_t e = 0;
    // For entry lengths 2, 2, 4 this gives m_start 0, 0, 2, 2.
    for (std::size_t k = 1; k <= longest; ++k) {
        while (e < count && m_entries[e].text.size() < k)
            ++e;
        m_start[k - 1] = e;
    }
}

int CKeywordTable::Find(std::wstring_view word, int n) const
{
    if (n > 0 && static_cast<std::size_t>(n) < word.size())
        word = word.substr(0, static_cast<std::size_t>(n));
    // The length check also keeps the index into m_start within range.
    if (word.empty() || word.front() == L'*' || word.size() > static_cast<std::size_t>(m_longest))
        return -1;
    const std::size_t length = word.size();
    // Entries from here on have at least length characters, so keyword[i] stays in bounds. With
    // Off and On in the list, "O" meets On first and returns its list index 1.
    for (std::size_t e = m_start[length - 1]; e < m_entries.size(); ++e) {
        const std::wstring_view keyword = m_entries[e].text;
        std::size_t i = 0;
        while (i < length && LowerChar(keyword[i]) == LowerChar(word[i]))
            ++i;
        if (i == length)
            return m_entries[e].index;
    }
    return -1;
}

int CKeywordTable::FindOrIndex(std::wstring_view word, int n, bool acceptNumber) const
{
    // A keyword match wins over a reading as a number.
    const int found = Find(word, n);
    if (found >= 0 || !acceptNumber)
        return found;
    // Find shortened only its own copy of the view, so the cut is repeated.
    if (n > 0 && static_cast<std::size_t>(n) < word.size())
        word = word.substr(0, static_cast<std::size_t>(n));
    if (word.empty() || word.front() == L'*')
        return -1;
    return KeywordIndexFromNumber(word, GetCount());
}

std::wstring_view CKeywordTable::GetKeyword(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_words.size()))
        return {};
    // Takes the numbers Find returns, not positions in m_entries.
    return m_words[static_cast<std::size_t>(index)];
}

void CKeywordTable::AppendOptionText(std::wstring& text, wchar_t prefix) const
{
    for (const Entry& entry : m_entries) {
        if (!text.empty())
            text += L' ';
        if (prefix != 0)
            text += prefix;
        text += entry.text;
    }
}

} // namespace qor
