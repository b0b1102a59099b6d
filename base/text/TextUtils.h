// Shared text routines of the interpreter, the compiler and the commands: marked command
// text, word splitting and slash options, keyword and option finders, wildcard and regular
// expression matching, name rules and trims. Free functions without state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Marker characters that MarkQuotes writes in place of syntax characters.
inline constexpr wchar_t kMarkQuote = 1; // apostrophe: start or end of a quoted section
inline constexpr wchar_t kMarkTilde = 2; // "~"
inline constexpr wchar_t kMarkOpenBracket = 3; // "["
inline constexpr wchar_t kMarkCloseBracket = 4; // "]"
inline constexpr wchar_t kMarkVariable = 5; // "$" not followed by "("
inline constexpr wchar_t kMarkInlineOpen = 17; // "$(": start of an inline sub-command
inline constexpr wchar_t kMarkInlineClose = 18; // the ")" that closes it

// Word markers of tARGV_EX besides option letters.
inline constexpr wchar_t kPlainWord = 32;
inline constexpr wchar_t kQuotedWord = 1; // made by SplitArguments
inline constexpr wchar_t kCompiledQuotedWord = 39; // made by the compiler's word splitter

inline constexpr int kMaxArguments = 256; // words recorded from one command line
inline constexpr int kMaxOptions = 256; // options recorded from one command line

// One word of a command line, or one parsed option (marker = the option letter, text = its
// value, empty without "="). The marker is a full wide character so that no option letter
// is truncated.
struct tARGV_EX {
    wchar_t marker = kPlainWord;
    std::wstring text;

    void Set(wchar_t newMarker, std::wstring_view newText)
    {
        marker = newMarker;
        text.assign(newText);
    }
    void Clear() { text.clear(); }
    bool IsPlain() const { return marker == kPlainWord; }
};

// Two owned texts (option name, value): the options a macro frame keeps for ARG.
struct tOPTV_EX {
    std::wstring name;
    std::wstring value;
};

// 0 and the marker characters 1, 2, 3, 4, 5, 17, 18.
constexpr bool IsMarkerChar(wchar_t c)
{
    return c == 0 || c == kMarkQuote || c == kMarkTilde || c == kMarkOpenBracket || c == kMarkCloseBracket
        || c == kMarkVariable || c == kMarkInlineOpen || c == kMarkInlineClose;
}
// Characters with code up to 32 that are not markers (nor 0). Every text the interpreter
// reads asks this per character, hence inline.
constexpr bool IsBlankChar(wchar_t c)
{
    return c <= 32 && !IsMarkerChar(c);
}

// Case mapping and letter test by Unicode, independent of the process locale.
wchar_t UpperChar(wchar_t c);
// LowerChar beyond ASCII.
wchar_t LowerNonAsciiChar(wchar_t c);
// Names, keywords and operators are compared without case character by character and are
// mostly ASCII, so ASCII is mapped inline.
inline wchar_t LowerChar(wchar_t c)
{
    if (c >= 0 && c < 0x80)
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    return LowerNonAsciiChar(c);
}
bool IsLetterChar(wchar_t c);
constexpr bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}
std::wstring UpperText(std::wstring_view text);

// --- Comparison without case ----------------------------------------------------------------
// The one case-insensitive comparison of names, keywords, options and file names: two
// characters agree when LowerChar maps them alike.

// The first n characters of a and b in the order of their LowerChar mappings: <0, 0 or >0.
inline int CompareFoldedChars(const wchar_t* a, const wchar_t* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Texts are mostly written alike: equal characters need no folding.
        if (a[i] == b[i])
            continue;
        const auto ca = static_cast<std::uint32_t>(LowerChar(a[i]));
        const auto cb = static_cast<std::uint32_t>(LowerChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}
inline bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && CompareFoldedChars(a.data(), b.data(), a.size()) == 0;
}
// text begins (ends) with affix.
inline bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && CompareFoldedChars(text.data(), prefix.data(), prefix.size()) == 0;
}
inline bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix)
{
    return text.size() >= suffix.size()
        && CompareFoldedChars(text.data() + (text.size() - suffix.size()), suffix.data(), suffix.size()) == 0;
}
// word is a non-empty abbreviation of keyword (keyword begins with it).
inline bool IsPrefixNoCase(std::wstring_view word, std::wstring_view keyword)
{
    return !word.empty() && StartsWithNoCase(keyword, word);
}
// a and b agree over the shorter of their lengths.
inline bool EqualOverShorterNoCase(std::wstring_view a, std::wstring_view b)
{
    return CompareFoldedChars(a.data(), b.data(), a.size() < b.size() ? a.size() : b.size()) == 0;
}

// --- Marking, splitting and joining -------------------------------------------------------

// Rewrites quotes and brackets as marker characters. Simple mode marks apostrophes only;
// a backquote makes the next character literal in both modes (and is dropped).
std::wstring& MarkQuotes(std::wstring& text, bool simple);
// MarkQuotes in full mode.
void NormalizeCommandText(std::wstring& text);
// What AppendSourceText writes marked text back from. In every form each marker becomes the
// syntax it stands for (apostrophe, "~", brackets, "$", "$(" and its ")") and every other
// character below 32 "\xHH", so that the text stays one line.
enum class ESourceForm {
    // Compiled text (MarkQuotes in full mode): apostrophes, "~", brackets, "$" and backquotes
    // that stand for themselves get a backquote in front, so that the text marks back alike.
    compiled,
    // An expanded command line, where quotes are the only syntax left: apostrophes and
    // backquotes that stand for themselves get a backquote, and each quoted section is set
    // off from the plain text beside it by a blank (the marked form leaves that blank out);
    // two quoted sections that meet are written together.
    command,
    // A value: written as it is.
    value,
};
void AppendSourceText(std::wstring& out, std::wstring_view marked, ESourceForm form);

// Splits a marked text into at most kMaxArguments words (plain: marker 32, quoted: marker 1);
// returns the number of words recorded. With offsets: entry 0 is 0 and entry k (k >= 1) the
// offset just after the first character, or the opening quote marker, of the k-th word.
// Words already in the list are overwritten, keeping the storage of their texts; with spare,
// the texts of words the new line does not need go there, and new words take theirs from it,
// so that a list used for lines of different lengths does not allocate again and again.
int SplitArguments(std::wstring_view marked, std::vector<tARGV_EX>& words,
    std::vector<int>* offsets = nullptr, std::vector<std::wstring>* spare = nullptr);

// Takes slash options out of the plain words (at most kMaxOptions), removing plain words
// left empty; "/-" ends option processing. Returns the number of options.
int ParseOptions(std::vector<tARGV_EX>& words, std::vector<tARGV_EX>& options);

// JoinArguments (display form) of the words SplitArguments finds in a marked text, made in one
// pass without the words: out := the plain words separated by single blanks, count := their
// number. False (out then undefined) for a text that holds what only SplitArguments handles
// exactly: a quote marker, a 0 character, or more than maxWords words.
bool JoinPlainWords(std::wstring_view marked, std::wstring& out, int& count, int maxWords = kMaxArguments);

// Display form: texts only, one blank between two consecutive plain words. Marked form:
// quoted words enclosed in their marker character, so the text splits into the same words.
std::wstring JoinArguments(std::span<const tARGV_EX> words, bool display);
// The same into out, whose content it replaces (its storage is reused).
void JoinArguments(std::span<const tARGV_EX> words, bool display, std::wstring& out);
// JoinArguments in marked form.
std::wstring JoinArgumentArray(std::span<const tARGV_EX> words);

// --- Options (letter sets are compared with case; list both cases where needed) -----------

bool HasOption(std::span<const tARGV_EX> options, std::wstring_view letters);
// The first option in parse order whose letter is in the set, or null.
const tARGV_EX* FindOption(std::span<const tARGV_EX> options, std::wstring_view letters);
// As FindOption; *index receives the letter's position in the set (-1 when none).
const tARGV_EX* FindOptionIndex(std::span<const tARGV_EX> options, std::wstring_view letters, int* index);
// True when every option's letter is in the set or is "?".
bool AreOptionsAllowed(std::span<const tARGV_EX> options, std::wstring_view letters);

// --- Keywords ----------------------------------------------------------------------------
// Modes: 0 case-insensitive prefix, 1 case-sensitive prefix, 2 the word lowered is a prefix
// (entries in lower case), 3 the word raised is a prefix (entries in upper case); any other
// mode matches nothing. Lists end at their end or at the first null entry; the first entry
// in list order that matches wins.

using KeywordList = std::span<const wchar_t* const>;

// Prefix match, else the word as an index number below the entry count, else -1.
int FindKeyword(std::wstring_view word, KeywordList list, int mode);
int FindKeyword(std::wstring_view word, std::initializer_list<const wchar_t*> list, int mode);
// Prefix match over the first length characters (the whole word when length <= 0); no
// numeric fallback.
int FindKeywordN(std::wstring_view word, KeywordList list, int mode, int length);
// FindKeyword over the texts of word records.
int FindKeywordInRecords(std::wstring_view word, std::span<const tARGV_EX> records, int mode);
// The word evaluated as an integer index from 0 to count - 1 (the simple expression
// evaluator without functions), or -1.
int KeywordIndexFromNumber(std::wstring_view word, int count);
// Whole-word match in the same modes (mode 1 exact); no numeric fallback.
int FindWordIndex(std::wstring_view word, KeywordList list, int mode);
int FindWordIndex(std::wstring_view word, std::initializer_list<const wchar_t*> list, int mode);

// --- Patterns and names ------------------------------------------------------------------

// "*" any run, "?" one character, backquote makes the next pattern character literal.
bool MatchWildcard(std::wstring_view pattern, std::wstring_view text, bool caseSensitive);
// True on a match. *code is 0 for a match or a plain mismatch, the mapped result code for a
// bad pattern.
bool MatchRegularExpression(
    std::wstring_view pattern, std::wstring_view text, int* code, bool caseInsensitive, bool extended);
// Result code of a regular-expression library error.
int MapRegexError(int regexError);

// Checks a name by the rules of mode 0-4, or, with repair, replaces every offending character
// by "x" and returns true.
bool ValidateName(std::wstring& name, int mode, bool repair);
// Item and variable name test.
bool IsValidName(std::wstring_view name, bool wildcardsAllowed);

// --- Small text helpers ------------------------------------------------------------------

inline const wchar_t* StringOrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}
// A heap copy of the new text, or null for an empty one; the old text is released.
std::unique_ptr<std::wstring> ReplaceString(std::unique_ptr<std::wstring> old, std::wstring_view text);
// Strips blanks and control characters at both ends in place.
std::wstring& TrimBlanks(std::wstring& text);
// The pieces of text between delimiter characters (any of delimiters): a run of delimiters
// separates like one, and no piece is empty.
std::vector<std::wstring> SplitTokens(std::wstring_view text, std::wstring_view delimiters);
std::wstring& TrimCString(std::wstring& text);
void FreeStringPair(tOPTV_EX& pair);

} // namespace qor
