// Character classes, name rules and the small text helpers of TextUtils.h.
#include "base/text/TextUtils.h"

#include "base/text/UnicodeLocale.h"

#include <cwctype>

namespace qor {

// Created once on first use and kept for the life of the process; the static's initialisation is
// thread-safe. Plain "C" stands in when "C.UTF-8" can't be created.
locale_t UnicodeLocale()
{
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return locale;
}

namespace {

// Includes the space and the range 0x80 to 0x9F, but not the no-break space 0xA0.
bool IsControlChar(wchar_t c)
{
    return c <= 32 || c == 127 || (c >= 0x80 && c <= 0x9F);
}

bool IsAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// extra adds to the letters and digits allowed at any position, while notFirst takes away at
// position 0 only. Mode 2 has the dot in both, so a dot may follow but not lead; in mode 4 it may
// lead.
struct NameRule {
    std::wstring_view notFirst;
    std::wstring_view extra;
};

// Indexed by the ValidateName mode.
constexpr NameRule kNameRules[] = {
    { L"0123456789", L"!#@&" },
    { L"0123456789", L"!#@&" },
    { L"0123456789.", L"!#@&." },
    { L"0123456789", L"" },
    { L"0123456789", L"._" },
};

// Characters IsValidName refuses anywhere in a name.
constexpr std::wstring_view kNameForbidden = L"+-_=\\\",\t :'$/()[]<>";

} // namespace

wchar_t UpperChar(wchar_t c)
{
    // ASCII maps alike in every locale used here; the table lookup is the costly part.
    if (c >= 0 && c < 0x80)
        return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
    // The locale is passed explicitly, so the result doesn't depend on the one set for the thread
    // or process.
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), UnicodeLocale()));
}

wchar_t LowerNonAsciiChar(wchar_t c)
{
    return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), UnicodeLocale()));
}

bool IsLetterChar(wchar_t c)
{
    // The letters of the ASCII range are these in every locale.
    if (c >= 0 && c < 128)
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    return iswalpha_l(static_cast<wint_t>(c), UnicodeLocale()) != 0;
}

// Maps character by character, so the result keeps the length of text.
std::wstring UpperText(std::wstring_view text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = UpperChar(c);
    return out;
}

// Without repair, the first bad character ends the check and name stays as it was. With repair,
// each bad character becomes x in place: in mode 3 "1a.b" turns into "xaxb". Different names can
// therefore end up equal. An empty name or unknown mode fails even with repair.
bool ValidateName(std::wstring& name, int mode, bool repair)
{
    if (name.empty() || mode < 0 || mode > 4)
        return false;
    const NameRule& rule = kNameRules[mode];
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        bool ok = IsLetterChar(c) || IsAsciiDigit(c) || rule.extra.find(c) != std::wstring_view::npos;
        if (i == 0 && rule.notFirst.find(c) != std::wstring_view::npos)
            ok = false;
        if (ok)
            continue;
        if (!repair)
            return false;
        name[i] = L'x';
    }
    return true;
}

// A final dot is refused only when wildcards are not allowed, so "abc." passes with
// wildcardsAllowed set.
bool IsValidName(std::wstring_view name, bool wildcardsAllowed)
{
    if (name.empty() || IsAsciiDigit(name.front()) || name.front() <= 32)
        return false;
    if (name.find_first_of(kNameForbidden) != std::wstring_view::npos)
        return false;
    if (!wildcardsAllowed && (name.find_first_of(L"*?") != std::wstring_view::npos || name.back() == L'.'))
        return false;
    return true;
}

// Takes over old and frees it before text is read, so text must not view the old string. Empty
// text gives null, not an empty string.
std::unique_ptr<std::wstring> ReplaceString(std::unique_ptr<std::wstring> old, std::wstring_view text)
{
    old.reset();
    if (text.empty())
        return nullptr;
    return std::make_unique<std::wstring>(text);
}

std::wstring& TrimBlanks(std::wstring& text)
{
    // The tail is erased before the head, as erasing the head first would shift the position held
    // in end.
    std::size_t end = text.size();
    while (end > 0 && IsControlChar(text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && IsControlChar(text[begin]))
        ++begin;
    text.erase(end);
    text.erase(0, begin);
    return text;
}

// Adjacent delimiters count as one and those at either end add nothing, so no token is empty:
// ",a,,b," split at "," gives "a" and "b".
std::vector<std::wstring> SplitTokens(std::wstring_view text, std::wstring_view delimiters)
{
    std::vector<std::wstring> tokens;
    std::size_t begin = text.find_first_not_of(delimiters);
    while (begin != std::wstring_view::npos) {
        const std::size_t end = text.find_first_of(delimiters, begin);
        tokens.emplace_back(text.substr(begin, end == std::wstring_view::npos ? end : end - begin));
        begin = end == std::wstring_view::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

std::wstring& TrimCString(std::wstring& text)
{
    return TrimBlanks(text);
}

// Empties both texts only; the pair stays with the caller and can be filled again.
void FreeStringPair(tOPTV_EX& pair)
{
    pair.name.clear();
    pair.value.clear();
}

} // namespace qor
