/*
 * Turns help texts into structures, one line at a time. Both parsers split their text into views
 * of its non-blank lines, trim each line and take it apart, copying what they keep, so the results
 * do not depend on the caller's text afterwards. New entries are appended to the vector given. The
 * first bad line ends the parse, and the entries made before it stay in the vector.
 */
#include "base/text/ArgumentHelp.h"

#include <cwctype>

namespace qor {

namespace {

std::wstring Trim(std::wstring_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return std::wstring(text.substr(first, last - first));
}

// The views point into text, which must outlive them. Null gives no lines, and blank lines are
// dropped, so a line break at the end adds nothing.
std::vector<std::wstring_view> Lines(const wchar_t* text)
{
    std::vector<std::wstring_view> lines;
    if (!text)
        return lines;
    std::wstring_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find(L'\n');
        const std::wstring_view line = rest.substr(0, end);
        if (!Trim(line).empty())
            lines.push_back(line);
        if (end == std::wstring_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// "word: meaning; word: meaning" (a word alone has no meaning).
bool ParseWords(std::wstring_view text, std::vector<SArgumentWord>& words)
{
    // A semicolon as the very last character leaves nothing to parse and is accepted; an empty
    // item before another, as in "a;;b", fails for want of a word.
    while (!text.empty()) {
        const std::size_t end = text.find(L';');
        const std::wstring_view item = text.substr(0, end);
        const std::size_t colon = item.find(L':');
        SArgumentWord word { Trim(item.substr(0, colon)),
            colon == std::wstring_view::npos ? L"" : Trim(item.substr(colon + 1)) };
        if (word.word.empty())
            return false;
        words.push_back(std::move(word));
        if (end == std::wstring_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return true;
}

bool ParseArgumentLine(std::wstring_view line, SArgumentLine& out)
{
    const std::size_t separator = line.find(L": ");
    std::wstring_view head = line.substr(0, separator);
    std::wstring_view tail
        = separator == std::wstring_view::npos ? std::wstring_view() : line.substr(separator + 2);
    if (separator == std::wstring_view::npos && !line.empty() && line.back() == L':')
        head = line.substr(0, line.size() - 1);
    // head: NAME[unit]=default
    const std::size_t equals = head.find(L'=');
    // The default is cut off before the unit is looked for, so brackets in a default stay part of
    // it. "W[px]=10" gives the default "10" and leaves "W[px]" for the unit.
    if (equals != std::wstring_view::npos) {
        out.hasDefault = true;
        out.defaultValue = Trim(head.substr(equals + 1));
        head = head.substr(0, equals);
    }
    const std::size_t open = head.find(L'[');
    if (open != std::wstring_view::npos) {
        const std::size_t close = head.find(L']', open);
        if (close == std::wstring_view::npos || !Trim(head.substr(close + 1)).empty())
            return false;
        out.unit = Trim(head.substr(open + 1, close - open - 1));
        head = head.substr(0, open);
    }
    out.name = Trim(head);
    if (out.name.empty() || out.name.find(L' ') != std::wstring::npos)
        return false;
    // tail: meaning {words}
    std::wstring meaning = Trim(tail);
    if (!meaning.empty() && meaning.back() == L'}') {
        // The last opening brace starts the group; an earlier one stays in the meaning and is
        // refused below. In "size {a: b}" it is at 5, and 11 - 5 - 2 = 4 characters are the words.
        const std::size_t brace = meaning.rfind(L'{');
        if (brace == std::wstring::npos)
            return false;
        if (!ParseWords(std::wstring_view(meaning).substr(brace + 1, meaning.size() - brace - 2), out.words))
            return false;
        meaning = Trim(std::wstring_view(meaning).substr(0, brace));
    }
    // A brace left in the meaning is a group not closed at the end of the line.
    if (meaning.find_first_of(L"{}") != std::wstring::npos)
        return false;
    out.meaning = std::move(meaning);
    // A name alone is not enough: the line needs a meaning or at least one accepted word.
    return !out.meaning.empty() || !out.words.empty();
}

} // namespace

bool ParseArgumentLines(const wchar_t* text, std::vector<SArgumentLine>& lines, std::wstring* bad)
{
    for (const std::wstring_view line : Lines(text)) {
        SArgumentLine parsed;
        if (!ParseArgumentLine(Trim(line), parsed)) {
            if (bad)
                *bad = std::wstring(line);
            return false;
        }
        lines.push_back(std::move(parsed));
    }
    return true;
}

bool ParseErrorLines(const wchar_t* text, std::vector<SErrorLine>& lines, std::wstring* bad)
{
    for (const std::wstring_view line : Lines(text)) {
        const std::wstring trimmed = Trim(line);
        std::size_t digits = 0;
        while (digits < trimmed.size() && std::iswdigit(trimmed[digits]))
            ++digits;
        // At most six digits keep the number within int for stoi. The line is trimmed, so a blank
        // after the colon means that some text follows.
        if (digits == 0 || digits > 6 || trimmed.compare(digits, 2, L": ") != 0) {
            if (bad)
                *bad = trimmed;
            return false;
        }
        lines.push_back(SErrorLine {
            std::stoi(trimmed.substr(0, digits)), Trim(std::wstring_view(trimmed).substr(digits + 2)) });
    }
    return true;
}

} // namespace qor
