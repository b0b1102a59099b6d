// Keyword finders over plain word lists: prefix matches in four case modes, whole-word
// matches, and the numeric index fallback.
#include "base/text/TextUtils.h"

#include "base/number/SimpleEval.h"

#include <iterator>

namespace qor {

namespace {

// The list up to its first null entry.
KeywordList Entries(KeywordList list)
{
    // The size test comes first, so a list without a null entry is used whole and not read past
    // its end.
    std::size_t count = 0;
    while (count < list.size() && list[count])
        ++count;
    return list.first(count);
}

wchar_t SameChar(wchar_t c)
{
    return c;
}

// How each mode folds a character of the word and of the entry before comparing them.
struct ModeRule {
    wchar_t (*word)(wchar_t);
    wchar_t (*entry)(wchar_t);
};
// The row index is the mode number. Modes 2 and 3 fold only the word, so in mode 2 "ON" finds "on"
// but not "On".
constexpr ModeRule kModeRules[] = {
    { LowerChar, LowerChar }, // 0: case-insensitive
    { SameChar, SameChar }, // 1: case-sensitive
    { LowerChar, SameChar }, // 2: entries written in lower case
    { UpperChar, SameChar }, // 3: entries written in upper case
};

// Has to pass before CharsMatch, which indexes kModeRules with the mode unchecked.
bool IsKnownMode(int mode)
{
    return mode >= 0 && mode < static_cast<int>(std::size(kModeRules));
}

bool CharsMatch(wchar_t w, wchar_t e, int mode)
{
    const ModeRule& rule = kModeRules[mode];
    return rule.word(w) == rule.entry(e);
}

// An empty word would be a prefix of any entry, so callers reject it first.
bool IsPrefixOf(std::wstring_view word, std::wstring_view entry, int mode)
{
    if (word.size() > entry.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (!CharsMatch(word[i], entry[i], mode))
            return false;
    return true;
}

// The first match in list order wins, not the closest: in mode 0, "off" against {"Offset", "Off"}
// gives 0. A short entry has to stand before longer ones that begin with it.
int FindPrefix(std::wstring_view word, KeywordList entries, int mode)
{
    if (word.empty() || !IsKnownMode(mode))
        return -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (IsPrefixOf(word, entries[i], mode))
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Accepts only 0 to count - 1: with a count of 3, "2" gives 2 and "3" gives -1.
int KeywordIndexFromNumber(std::wstring_view word, int count)
{
    if (word.empty())
        return -1;
    int value = 0;
    if (!EvaluateInteger(word, value, nullptr))
        return -1;
    return value >= 0 && value < count ? value : -1;
}

// Names are tried before numbers, so with {"10", "20"} the word "1" gives 0 as a prefix of "10",
// not index 1.
int FindKeyword(std::wstring_view word, KeywordList list, int mode)
{
    if (word.empty() || !IsKnownMode(mode))
        return -1;
    const KeywordList entries = Entries(list);
    const int found = FindPrefix(word, entries, mode);
    return found >= 0 ? found : KeywordIndexFromNumber(word, static_cast<int>(entries.size()));
}

int FindKeyword(std::wstring_view word, std::initializer_list<const wchar_t*> list, int mode)
{
    return FindKeyword(word, KeywordList(list.begin(), list.size()), mode);
}

// A length of 0 or less, or one beyond the word, keeps the word whole. There is no numeric
// fallback here, unlike in FindKeyword.
int FindKeywordN(std::wstring_view word, KeywordList list, int mode, int length)
{
    if (length > 0 && static_cast<std::size_t>(length) < word.size())
        word = word.substr(0, static_cast<std::size_t>(length));
    return FindPrefix(word, Entries(list), mode);
}

// Compares the text alone, so a record's quoted or plain marker makes no difference.
int FindKeywordInRecords(std::wstring_view word, std::span<const tARGV_EX> records, int mode)
{
    if (word.empty() || !IsKnownMode(mode))
        return -1;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (IsPrefixOf(word, records[i].text, mode))
            return static_cast<int>(i);
    return KeywordIndexFromNumber(word, static_cast<int>(records.size()));
}

// Equal sizes turn the prefix test into a whole-word match, still folded by mode. A number is not
// taken as an index.
int FindWordIndex(std::wstring_view word, KeywordList list, int mode)
{
    if (word.empty() || !IsKnownMode(mode))
        return -1;
    const KeywordList entries = Entries(list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::wstring_view entry = entries[i];
        if (entry.size() == word.size() && IsPrefixOf(word, entry, mode))
            return static_cast<int>(i);
    }
    return -1;
}

int FindWordIndex(std::wstring_view word, std::initializer_list<const wchar_t*> list, int mode)
{
    return FindWordIndex(word, KeywordList(list.begin(), list.size()), mode);
}

} // namespace qor
