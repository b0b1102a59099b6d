/*
 * Runs the display parsers over tables of words and expected results, from single colours and
 * label positions up to whole option lists. A colour name leads through the keyword table to an
 * index, and the index leads to a value in the colour table, so one test walks both tables in step
 * and compares the two routes. The option parsers return arrays with one number per field, where
 * -1 mostly marks a word that is absent, starred or not understood.
 */
#include "runtime/display/DisplayParsers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/text/KeywordTables.h"
#include "runtime/display/ColorTable.h"

namespace qor::test {
namespace {

// Builds the argument list that the option parsers take, with each text tagged as a plain word and
// its place in the list kept, because the parsers pick fields by position.
std::vector<tARGV_EX> Words(std::initializer_list<const wchar_t*> texts)
{
    std::vector<tARGV_EX> words;
    for (const wchar_t* text : texts)
        words.push_back({ kPlainWord, text });
    return words;
}

// RRGGBB as the COLORREF red + green * 256 + blue * 65536.
COLORREF FromHex(std::uint32_t rgb)
{
    // Swaps the byte order: 0x0080FF splits into red 0, green 128 and blue 255, which RGB packs as
    // 0xFF8000. Red needs no mask because the inputs hold nothing above 24 bits.
    return RGB(
        static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

TEST(DisplayParsersTest, ColorValues)
{
    // A value may be a triple of exactly three parts from 0 to 255, a colour name or the beginning
    // of one, or a table index from 0 to 140. When several names share a beginning the shortest
    // wins. The star and the empty text set nothing.
    const struct {
        const wchar_t* text;
        bool set;
        std::uint32_t rgb;
    } cases[] = {
        { L"255:0:0", true, 0xFF0000 },
        { L"0:128:255", true, 0x0080FF },
        { L"255:0", false, 0 },
        { L"300:0:0", false, 0 },
        { L"1:2:3:4", false, 0 },
        { L"-1:0:0", false, 0 },
        { L"a:0:0", false, 0 },
        { L"red", true, 0xFF0000 },
        { L"yel", true, 0xFFFF00 }, // YELLOW, the shorter of YELLOW and YELLOWGREEN
        { L"7", true, 0x000000 }, // BLACK by its index
        { L"140", true, 0x8BCD32 },
        { L"141", false, 0 },
        { L"BLANCHEDALMOND", true, 0xFFFFCD },
        { L"YELLOWGREEN", true, 0x8BCD32 },
        { L"", false, 0 },
        { L"*", false, 0 },
        { L"*red", false, 0 },
        { L"nosuchcolour", false, 0 },
    };
    for (const auto& c : cases) {
        // The seed shows that a failed parse leaves the caller's colour untouched, so a default
        // stored beforehand survives a bad word.
        COLORREF color = 0x123456;
        EXPECT_EQ(ParseColorValue(c.text, color), c.set) << c.text;
        EXPECT_EQ(color, c.set ? FromHex(c.rgb) : 0x123456u) << c.text;
    }
}

// The table against the named colours of CSS (the X11 colours, with the web's own values of
// GRAY, GREEN, MAROON and PURPLE); four names keep the values of our table.
TEST(DisplayParsersTest, ColorTableFollowsTheNamedColoursOfCss)
{
    // The rows must stand in the order of the keyword table, since the loop below pairs them by
    // index. A colour added to the table needs its row at the same place here.
    const struct {
        const wchar_t* name;
        std::uint32_t rgb;
    } css[] = {
        { L"ALICEBLUE", 0xF0F8FF },
        { L"ANTIQUEWHITE", 0xFAEBD7 },
        { L"AQUA", 0x00FFFF },
        { L"AQUAMARINE", 0x7FFFD4 },
        { L"AZURE", 0xF0FFFF },
        { L"BEIGE", 0xF5F5DC },
        { L"BISQUE", 0xFFE4C4 },
        { L"BLACK", 0x000000 },
        { L"BLANCHEDALMOND", 0xFFEBCD },
        { L"BLUE", 0x0000FF },
        { L"BLUEVIOLET", 0x8A2BE2 },
        { L"BROWN", 0xA52A2A },
        { L"BURLYWOOD", 0xDEB887 },
        { L"CADETBLUE", 0x5F9EA0 },
        { L"CHARTREUSE", 0x7FFF00 },
        { L"CHOCOLATE", 0xD2691E },
        { L"CORAL", 0xFF7F50 },
        { L"CORNFLOWERBLUE", 0x6495ED },
        { L"CORNSILK", 0xFFF8DC },
        { L"CRIMSON", 0xDC143C },
        { L"CYAN", 0x00FFFF },
        { L"DARKBLUE", 0x00008B },
        { L"DARKCYAN", 0x008B8B },
        { L"DARKGOLDENROD", 0xB8860B },
        { L"DARKGRAY", 0xA9A9A9 },
        { L"DARKGREEN", 0x006400 },
        { L"DARKKHAKI", 0xBDB76B },
        { L"DARKMAGENTA", 0x8B008B },
        { L"DARKOLIVEGREEN", 0x556B2F },
        { L"DARKORANGE", 0xFF8C00 },
        { L"DARKORCHID", 0x9932CC },
        { L"DARKRED", 0x8B0000 },
        { L"DARKSALMON", 0xE9967A },
        { L"DARKSEAGREEN", 0x8FBC8F },
        { L"DARKSLATEBLUE", 0x483D8B },
        { L"DARKSLATEGRAY", 0x2F4F4F },
        { L"DARKTURQUOISE", 0x00CED1 },
        { L"DARKVIOLET", 0x9400D3 },
        { L"DEEPPINK", 0xFF1493 },
        { L"DEEPSKYBLUE", 0x00BFFF },
        { L"DIMGRAY", 0x696969 },
        { L"DODGERBLUE", 0x1E90FF },
        { L"FIREBRICK", 0xB22222 },
        { L"FLORALWHITE", 0xFFFAF0 },
        { L"FORESTGREEN", 0x228B22 },
        { L"FUCHSIA", 0xFF00FF },
        { L"GAINSBORO", 0xDCDCDC },
        { L"GHOSTWHITE", 0xF8F8FF },
        { L"GOLD", 0xFFD700 },
        { L"GOLDENROD", 0xDAA520 },
        { L"GRAY", 0x808080 },
        { L"GREEN", 0x008000 },
        { L"GREENYELLOW", 0xADFF2F },
        { L"HONEYDEW", 0xF0FFF0 },
        { L"HOTPINK", 0xFF69B4 },
        { L"INDIANRED", 0xCD5C5C },
        { L"INDIGO", 0x4B0082 },
        { L"IVORY", 0xFFFFF0 },
        { L"KHAKI", 0xF0E68C },
        { L"LAVENDER", 0xE6E6FA },
        { L"LAVENDERBLUSH", 0xFFF0F5 },
        { L"LAWNGREEN", 0x7CFC00 },
        { L"LEMONCHIFFON", 0xFFFACD },
        { L"LIGHTBLUE", 0xADD8E6 },
        { L"LIGHTCORAL", 0xF08080 },
        { L"LIGHTCYAN", 0xE0FFFF },
        { L"LIGHTGOLDENRODYELLOW", 0xFAFAD2 },
        { L"LIGHTGREEN", 0x90EE90 },
        { L"LIGHTGREY", 0xD3D3D3 },
        { L"LIGHTPINK", 0xFFB6C1 },
        { L"LIGHTSALMON", 0xFFA07A },
        { L"LIGHTSEAGREEN", 0x20B2AA },
        { L"LIGHTSKYBLUE", 0x87CEFA },
        { L"LIGHTSLATEGRAY", 0x778899 },
        { L"LIGHTSTEELBLUE", 0xB0C4DE },
        { L"LIGHTYELLOW", 0xFFFFE0 },
        { L"LIME", 0x00FF00 },
        { L"LIMEGREEN", 0x32CD32 },
        { L"LINEN", 0xFAF0E6 },
        { L"MAGENTA", 0xFF00FF },
        { L"MAROON", 0x800000 },
        { L"MEDIUMAQUAMARINE", 0x66CDAA },
        { L"MEDIUMBLUE", 0x0000CD },
        { L"MEDIUMORCHID", 0xBA55D3 },
        { L"MEDIUMPURPLE", 0x9370DB },
        { L"MEDIUMSEAGREEN", 0x3CB371 },
        { L"MEDIUMSLATEBLUE", 0x7B68EE },
        { L"MEDIUMSPRINGGREEN", 0x00FA9A },
        { L"MEDIUMTURQUOISE", 0x48D1CC },
        { L"MEDIUMVIOLETRED", 0xC71585 },
        { L"MIDNIGHTBLUE", 0x191970 },
        { L"MINTCREAM", 0xF5FFFA },
        { L"MISTYROSE", 0xFFE4E1 },
        { L"MOCCASIN", 0xFFE4B5 },
        { L"NAVAJOWHITE", 0xFFDEAD },
        { L"NAVY", 0x000080 },
        { L"NAVYBLUE", 0x000080 },
        { L"OLDLACE", 0xFDF5E6 },
        { L"OLIVE", 0x808000 },
        { L"OLIVEDRAB", 0x6B8E23 },
        { L"ORANGE", 0xFFA500 },
        { L"ORANGERED", 0xFF4500 },
        { L"ORCHID", 0xDA70D6 },
        { L"PALEGOLDENROD", 0xEEE8AA },
        { L"PALEGREEN", 0x98FB98 },
        { L"PALETURQUOISE", 0xAFEEEE },
        { L"PALEVIOLETRED", 0xDB7093 },
        { L"PAPAYAWHIP", 0xFFEFD5 },
        { L"PEACHPUFF", 0xFFDAB9 },
        { L"PERU", 0xCD853F },
        { L"PINK", 0xFFC0CB },
        { L"PLUM", 0xDDA0DD },
        { L"POWDERBLUE", 0xB0E0E6 },
        { L"PURPLE", 0x800080 },
        { L"RED", 0xFF0000 },
        { L"ROSYBROWN", 0xBC8F8F },
        { L"ROYALBLUE", 0x4169E1 },
        { L"SADDLEBROWN", 0x8B4513 },
        { L"SALMON", 0xFA8072 },
        { L"SANDYBROWN", 0xF4A460 },
        { L"SEAGREEN", 0x2E8B57 },
        { L"SEASHELL", 0xFFF5EE },
        { L"SIENNA", 0xA0522D },
        { L"SILVER", 0xC0C0C0 },
        { L"SKYBLUE", 0x87CEEB },
        { L"SLATEBLUE", 0x6A5ACD },
        { L"SLATEGRAY", 0x708090 },
        { L"SNOW", 0xFFFAFA },
        { L"SPRINGGREEN", 0x00FF7F },
        { L"STEELBLUE", 0x4682B4 },
        { L"TAN", 0xD2B48C },
        { L"TEAL", 0x008080 },
        { L"THISTLE", 0xD8BFD8 },
        { L"TOMATO", 0xFF6347 },
        { L"TURQUOISE", 0x40E0D0 },
        { L"VIOLET", 0xEE82EE },
        { L"WHEAT", 0xF5DEB3 },
        { L"WHITE", 0xFFFFFF },
        { L"WHITESMOKE", 0xF5F5F5 },
        { L"YELLOW", 0xFFFF00 },
        { L"YELLOWGREEN", 0x9ACD32 },
    };
    // These values replace the expected ones of the rows above: GRAY is checked against 0x7F7F7F,
    // not 0x808080. A deliberate change to a table colour belongs here.
    const std::map<std::wstring, std::uint32_t> ours = { { L"BLANCHEDALMOND", 0xFFFFCD },
        { L"GRAY", 0x7F7F7F }, { L"NAVYBLUE", 0x9FAFDF }, { L"YELLOWGREEN", 0x8BCD32 } };
    const CKeywordTable& names = GetKeywordTable(KeywordTableId::Colors);
    // Both sizes are asserted before the loop because it indexes the rows up to kColorTableSize,
    // and a shorter array would be read past its end.
    ASSERT_EQ(names.GetCount(), kColorTableSize);
    ASSERT_EQ(std::size(css), static_cast<std::size_t>(kColorTableSize));
    for (int i = 0; i < kColorTableSize; ++i) {
        const auto& entry = css[static_cast<std::size_t>(i)];
        EXPECT_EQ(names.GetKeyword(i), entry.name) << i;
        const auto own = ours.find(entry.name);
        const std::uint32_t expected = own == ours.end() ? entry.rgb : own->second;
        COLORREF color = 0;
        ASSERT_TRUE(GetColorTableValue(i, color)) << entry.name;
        EXPECT_EQ(color, FromHex(expected)) << entry.name;
        COLORREF byName = 0;
        // A full name must find its own entry even when it also begins a longer one, as BLUE
        // begins BLUEVIOLET and GREEN begins GREENYELLOW.
        EXPECT_TRUE(ParseColorValue(entry.name, byName)) << entry.name;
        EXPECT_EQ(byName, color) << entry.name;
    }
    COLORREF color = 0;
    // The first index on either side of the valid range is refused.
    EXPECT_FALSE(GetColorTableValue(-1, color));
    EXPECT_FALSE(GetColorTableValue(kColorTableSize, color));
}

TEST(DisplayParsersTest, ColorIndexTakesNamesAndNumbersOnly)
{
    EXPECT_EQ(ParseColorIndex(L"red"), 114);
    EXPECT_EQ(ParseColorIndex(L"7"), 7);
    // A triple is a valid colour but has no place in the table, so it gives -1 here although
    // ParseColorValue accepts it.
    EXPECT_EQ(ParseColorIndex(L"255:0:0"), -1);
    EXPECT_EQ(ParseColorIndex(L"141"), -1);
    EXPECT_EQ(ParseColorIndex(L"*"), -1);
    EXPECT_EQ(ParseColorIndex(L""), -1);
}

TEST(DisplayParsersTest, LabelPositions)
{
    // Each axis has its own bits, and Both is their sum: 1 + 4 = 5 on X, 2 + 8 = 10 on Y, 16 + 32
    // = 48 on Z. A number selects a choice by position and is not the code itself: 0 is Off, 1 and
    // 2 are the two sides, 3 is Both. So "2" on Y gives 8, and "4" is out of range. Keywords of
    // another axis are refused.
    const struct {
        const wchar_t* text;
        wchar_t axis;
        int code;
    } cases[] = {
        { L"B", L'X', 5 }, // Both, the shortest keyword beginning with B
        { L"Bel", L'X', 4 },
        { L"above", L'X', 1 },
        { L"Off", L'X', 0 },
        { L"3", L'X', 5 },
        { L"1", L'X', 1 },
        { L"4", L'X', -1 },
        { L"Left", L'X', -1 },
        { L"L", L'Y', 2 },
        { L"Right", L'Y', 8 },
        { L"Both", L'Y', 10 },
        { L"2", L'Y', 8 },
        { L"Left", L'Z', 16 },
        { L"R", L'Z', 32 },
        { L"Both", L'Z', 48 },
        { L"Both", L'W', -1 },
        { L"*", L'X', -1 },
        { L"", L'Y', -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLabelPosition(c.text, c.axis), c.code) << c.text << ' ' << static_cast<char>(c.axis);
}

TEST(DisplayParsersTest, AxisOptionsReadTenFieldsAroundTheFonts)
{
    // Twelve words give ten fields because the font words, third and seventh, are skipped. The
    // fourth word, red, therefore lands in field 2 as index 114, and the eighth, 7, lands in field
    // 5. The star and the unknown x both become -1.
    const auto words = Words(
        { L"Below", L"Right", L"Arial:10", L"red", L"B", L"*", L"Arial:8", L"7", L"Off", L"1", L"3", L"x" });
    EXPECT_EQ(ParseAxisOptions(words), (AxisOptions { 4, 8, 114, 5, -1, 7, 0, 1, 3, -1 }));
    // Fewer than four words: everything from the colour on keeps.
    EXPECT_EQ(ParseAxisOptions(Words({ L"Above", L"Left", L"Arial:10" })),
        (AxisOptions { 1, 2, -1, -1, -1, -1, -1, -1, -1, -1 }));
    EXPECT_EQ(ParseAxisOptions({}), (AxisOptions { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 }));
}

TEST(DisplayParsersTest, FrameOptionsReadNineFields)
{
    // As a grid-lines word B selects Both.
    EXPECT_EQ(ParseFrameOptions(Words({ L"Above", L"Both", L"white", L"B", L"9", L"32", L"33", L"6", L"x" })),
        (FrameOptions { 1, 10, 137, 3, 9, 32, -1, 6, 0 }));
    // Here the list stops after seven words. The grid-lines word X gives 1, where Both gave 3
    // above. The last two fields fall back to 0 and not to -1, both when they are missing and, as
    // the x above shows, when the word is not understood.
    EXPECT_EQ(ParseFrameOptions(Words({ L"*", L"*", L"*", L"X", L"*", L"-1", L"0" })),
        (FrameOptions { -1, -1, -1, 1, -1, -1, 0, 0, 0 }));
    // An empty list keeps the same split: seven fields at -1, two at 0.
    EXPECT_EQ(ParseFrameOptions({}), (FrameOptions { -1, -1, -1, -1, -1, -1, -1, 0, 0 }));
}

} // namespace
} // namespace qor::test
