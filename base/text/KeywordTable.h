// A vocabulary of keywords that users may abbreviate. A word selects the shortest keyword of
// which it is a case-insensitive prefix, or (FindOrIndex) a keyword by its list index.
// Built once from a static word list and read-only afterwards: any thread may look up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CKeywordTable {
public:
    // words: a null-terminated array of keywords that outlives the table (the texts are not
    // copied). A null or empty array, or a longest word of 0 or more than kMaxKeywordLength
    // characters, gives an empty table on which every lookup fails.
    explicit CKeywordTable(const wchar_t* const* words);

    CKeywordTable(const CKeywordTable&) = delete;
    CKeywordTable& operator=(const CKeywordTable&) = delete;

    // The list index of the shortest keyword whose first n characters equal the word's first
    // n characters without regard to case (n <= 0: the whole word); among keywords of one
    // length the build order decides. -1 when none matches, the word is empty or begins
    // with "*", or n exceeds the longest keyword.
    int Find(std::wstring_view word, int n = 0) const;
    // As Find; when nothing matches and acceptNumber is set, the word evaluated as an
    // integer from 0 to GetCount() - 1 is the index.
    int FindOrIndex(std::wstring_view word, int n, bool acceptNumber) const;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The keyword at a list index ("" for an index out of range).
    std::wstring_view GetKeyword(int index) const;

    // Appends every keyword in the table's length order (the order Find tries them), each
    // preceded by prefix when prefix is not 0, with one blank before each but the first one
    // written into an empty text.
    void AppendOptionText(std::wstring& text, wchar_t prefix) const;

    static constexpr int kMaxKeywordLength = 127;

private:
    struct Entry {
        std::wstring_view text;
        int index;
    };

    std::vector<Entry> m_entries; // sorted by length (see the constructor)
    std::vector<std::size_t> m_start; // m_start[k - 1]: first sorted entry of length >= k
    std::vector<std::wstring_view> m_words; // in list order
    int m_longest = 0;
};

} // namespace qor
