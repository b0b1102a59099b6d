/*
 * Turns the words of display commands into numbers, with -1 as the mark for a setting to keep.
 * Readers of a single word serve the two group parsers, which fill fixed arrays by position.
 * ApplyIfSet and ApplyColorIndex then carry such values into the settings and leave a field alone
 * on -1. Colours travel through the arrays as table indices and become colour values only when
 * applied. Nothing is kept between calls.
 */
#include "runtime/display/DisplayParsers.h"

#include "base/drawing/FontDescription.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "base/text/OnOffValue.h"
#include "runtime/display/ColorTable.h"

namespace qor {

namespace {

// Counts words from 1. A number past the end gives an empty text, which the readers take as
// missing, so a command may leave out its trailing words.
std::wstring_view WordAt(std::span<const tARGV_EX> words, std::size_t n)
{
    return n >= 1 && n <= words.size() ? std::wstring_view(words[n - 1].text) : std::wstring_view();
}

// A keyword of the table or its index; -1 for an empty text or one beginning with "*".
int FindKeywordOrIndex(KeywordTableId id, std::wstring_view text)
{
    if (text.empty() || text.front() == L'*')
        return -1;
    return GetKeywordTable(id).FindOrIndex(text, 0, true);
}

// On false, part may already hold the refused number: 256 is stored and then fails the range test.
// Callers must use it only on true.
bool ReadColorPart(std::wstring_view text, int& part)
{
    return !text.empty() && EvaluateInteger(text, part) && part >= 0 && part <= 255;
}

int ReadInteger(std::wstring_view text, int missing)
{
    int value = 0;
    return !text.empty() && EvaluateInteger(text, value) ? value : missing;
}

// The -1 set beforehand is the result whenever ParseOnOffValue stores nothing.
int ReadOnOff(std::wstring_view text)
{
    int value = -1;
    ParseOnOffValue(text, value);
    return value;
}

} // namespace

bool ParseColorValue(std::wstring_view text, COLORREF& color)
{
    if (text.empty() || text.front() == L'*')
        return false;
    const std::size_t first = text.find(L':');
    // Without a colon the text is a name or a table number; anything else becomes index -1, which
    // has no colour.
    if (first == std::wstring_view::npos)
        return GetColorTableValue(ParseColorIndex(text), color);
    const std::size_t second = text.find(L':', first + 1);
    // Exactly two colons are accepted. In "255:128:0" they are at 3 and 7, so the parts start at
    // 0, 4 and 8.
    if (second == std::wstring_view::npos || text.find(L':', second + 1) != std::wstring_view::npos)
        return false;
    // The parts are read into locals so that color stays unchanged when a later part fails.
    int red = 0;
    int green = 0;
    int blue = 0;
    if (!ReadColorPart(text.substr(0, first), red)
        || !ReadColorPart(text.substr(first + 1, second - first - 1), green)
        || !ReadColorPart(text.substr(second + 1), blue))
        return false;
    color = RGB(red, green, blue);
    return true;
}

int ParseColorIndex(std::wstring_view text)
{
    // An r:g:b text has no table index, so commands that take only an index treat it as keep.
    if (text.find(L':') != std::wstring_view::npos)
        return -1;
    return FindKeywordOrIndex(KeywordTableId::Colors, text);
}

void ReadFont(std::wstring_view text, LogFont& font)
{
    if (!text.empty())
        ParseFont(text, font);
}

void ApplyColorIndex(int index, int& color)
{
    COLORREF value = 0;
    if (GetColorTableValue(index, value))
        color = static_cast<int>(value);
}

// Every negative value keeps the field; 0 is stored, since it stands for Off or the first table
// entry.
void ApplyIfSet(int value, int& field)
{
    if (value >= 0)
        field = value;
}

int ParseLabelPosition(std::wstring_view text, wchar_t axis)
{
    // The codes stand in the order of the keywords, because the keyword's index picks the entry.
    // Both is index 3 and joins two flags: 1 | 4 = 5 for X, 2 | 8 = 10 for Y, 16 | 32 = 48 for Z.
    static constexpr std::array<int, 4> kX
        = { 0, LABELPOS_X_ABOVE, LABELPOS_X_BELOW, LABELPOS_X_ABOVE | LABELPOS_X_BELOW };
    static constexpr std::array<int, 4> kY
        = { 0, LABELPOS_Y_LEFT, LABELPOS_Y_RIGHT, LABELPOS_Y_LEFT | LABELPOS_Y_RIGHT };
    static constexpr std::array<int, 4> kZ
        = { 0, LABELPOS_Z_LEFT, LABELPOS_Z_RIGHT, LABELPOS_Z_LEFT | LABELPOS_Z_RIGHT };
    const std::array<int, 4>* codes = nullptr;
    KeywordTableId table {};
    switch (axis) {
    case L'X':
        codes = &kX;
        table = KeywordTableId::XLabelPositions;
        break;
    case L'Y':
        codes = &kY;
        table = KeywordTableId::YLabelPositions;
        break;
    case L'Z':
        codes = &kZ;
        table = KeywordTableId::ZLabelPositions;
        break;
    default:
        return -1;
    }
    const int index = FindKeywordOrIndex(table, text);
    // Off yields 0, which switches the labels off, while -1 leaves them as they are. The upper
    // limit keeps the index inside the four codes.
    return index >= 0 && index < 4 ? (*codes)[static_cast<std::size_t>(index)] : -1;
}

AxisOptions ParseAxisOptions(std::span<const tARGV_EX> words)
{
    // The entries fill the array in order, so field and word numbers drift apart where the fonts
    // are skipped: field 2 comes from word 4, field 5 from word 8.
    return {
        ParseLabelPosition(WordAt(words, 1), L'X'),
        ParseLabelPosition(WordAt(words, 2), L'Y'),
        ParseColorIndex(WordAt(words, 4)),
        ParseLabelPosition(WordAt(words, 5), L'X'),
        ParseLabelPosition(WordAt(words, 6), L'Y'),
        ParseColorIndex(WordAt(words, 8)),
        ReadOnOff(WordAt(words, 9)),
        ReadOnOff(WordAt(words, 10)),
        ReadInteger(WordAt(words, 11), -1),
        ReadInteger(WordAt(words, 12), -1),
    };
}

FrameOptions ParseFrameOptions(std::span<const tARGV_EX> words)
{
    // 0 and 32 are still accepted; 33 is not cut down to 32 but becomes -1, which keeps the
    // current value.
    const auto frameWidth = [&](std::size_t n) {
        const int value = ReadInteger(WordAt(words, n), -1);
        return value >= 0 && value <= 32 ? value : -1;
    };
    const int grid = FindKeywordOrIndex(KeywordTableId::FrameModes, WordAt(words, 4));
    // The last two fields fall back to 0 instead of -1, so a missing word there looks the same as
    // a typed 0.
    return {
        ParseLabelPosition(WordAt(words, 1), L'X'),
        ParseLabelPosition(WordAt(words, 2), L'Y'),
        ParseColorIndex(WordAt(words, 3)),
        grid >= 0 && grid < 4 ? grid : -1,
        ParseColorIndex(WordAt(words, 5)),
        frameWidth(6),
        frameWidth(7),
        ReadInteger(WordAt(words, 8), 0),
        ReadInteger(WordAt(words, 9), 0),
    };
}

} // namespace qor
