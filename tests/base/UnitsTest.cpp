/*
 * Checks how numbers with units and range texts turn into integer sample positions, driven by
 * tables whose rows pair an input with its outcome. Loops pass each row to the function under test
 * with a rate and a length, then compare the return value and the outputs. Named segments reach
 * the parser through an in-memory lookup that a row can switch off. Position outputs start at
 * values that no successful row expects, so one left unwritten shows up.
 */
#include "base/number/Units.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qor {
namespace {

struct UnitCase {
    double value;
    const wchar_t* unit;
    double rate;
    // -1 means that no length is given: 10 with "%" yields 100 at length 1000 but is refused at
    // -1, while time and frequency units work without it.
    int length;
    bool ok;
    int expected;
};

// Fractions are cut toward zero: 33.3 % of 10 is 3.33 and gives 3, 3 kHz at 16000 is a period of
// 5.33 and gives 5. The last row is refused because 1e10 s at 44100 is far beyond an int.
const UnitCase kUnitCases[] = {
    { 10, L"%", 16000, 1000, true, 100 },
    { 5, L"%%", 16000, 1000, true, 5 },
    { 33.3, L"%", 16000, 10, true, 3 },
    { 50, L"ms", 16000, -1, true, 800 },
    { 50, L"MS", 16000, -1, true, 800 },
    { 2, L"s", 16000, -1, true, 32000 },
    { 1.5, L"s", 44100, -1, true, 66150 },
    { 1, L"kHz", 16000, -1, true, 16 },
    { 3, L"khz", 16000, -1, true, 5 },
    { 100, L"Hz", 16000, -1, true, 160 },
    { 7.9, L"", 0, -1, true, 7 },
    { -7.9, L"", 0, -1, true, -7 },
    { 0, L"Hz", 16000, -1, false, 0 },
    { 0, L"kHz", 16000, -1, false, 0 },
    { 10, L"%", 16000, -1, false, 0 },
    { 10, L"ms", 0, 1000, false, 0 },
    { 10, L"sec", 16000, 1000, false, 0 },
    { 1e10, L"s", 44100, -1, false, 0 },
};

TEST(UnitsTest, ValueWithUnit)
{
    for (const UnitCase& c : kUnitCases) {
        int result = -99;
        EXPECT_EQ(ValueWithUnit(c.value, c.unit, c.rate, c.length, result), c.ok)
            << c.value << " " << std::wstring(c.unit);
        // A refused conversion must leave the result alone, so -99 has to survive it.
        EXPECT_EQ(result, c.ok ? c.expected : -99) << c.value << " " << std::wstring(c.unit);
    }
}

class SegmentTable : public CSegmentLookup {
public:
    // An unknown name returns false and leaves begin and end as they were.
    bool GetSegmentRange(std::wstring_view name, int& begin, int& end) const override
    {
        const auto found = m_segments.find(std::wstring(name));
        if (found == m_segments.end())
            return false;
        begin = found->second.first;
        end = found->second.second;
        return true;
    }

private:
    std::map<std::wstring, std::pair<int, int>> m_segments { { L"vowel", { 1000, 3000 } },
        { L"stop", { 5000, 5200 } } };
};

struct RangeCase {
    const wchar_t* text;
    bool withSegments;
    bool ok;
    int begin;
    int end;
    // Tells which part of the text failed: 189 for the begin, 190 for the part after "_", as in
    // "100_x".
    int code;
};

// Rate 16000, length 1000.
const RangeCase kRangeCases[] = {
    { L"1000_+500", false, true, 1000, 1500, 0 },
    { L"2000_1000", false, true, 1000, 2000, 0 },
    { L"1000_-500", false, true, 500, 1000, 0 },
    { L"500", false, true, 500, 500, 0 },
    { L"10ms_20ms", false, true, 160, 320, 0 },
    { L"50%_+10%", false, true, 500, 600, 0 },
    { L"1s+500", false, true, 16500, 16500, 0 },
    { L"1s-500_1s", false, true, 15500, 16000, 0 },
    { L"1e-3s", false, true, 16, 16, 0 },
    { L"-5", false, false, 0, 0, 189 },
    { L"100-200_300", false, false, 0, 0, 189 },
    { L"", false, false, 0, 0, 189 },
    { L"abc", false, false, 0, 0, 189 },
    { L"100 ms", false, false, 0, 0, 189 },
    { L"100_x", false, false, 0, 0, 190 },
    { L"100_", false, false, 0, 0, 190 },
    { L"vowel", false, false, 0, 0, 189 },
    { L"vowel", true, true, 1000, 3000, 0 },
    { L"vowel:B_vowel:E", true, true, 1000, 3000, 0 },
    { L"vowel+100", true, true, 1100, 3100, 0 },
    { L"vowel:e+10ms", true, true, 3160, 3160, 0 },
    { L"vowel:B_+vowel:L", true, true, 1000, 3000, 0 },
    { L"stop:E-vowel:L", true, true, 3200, 3200, 0 },
    { L"vowel_stop", true, true, 1000, 5200, 0 },
    { L"vowel:x", true, false, 0, 0, 189 },
    { L"vowel:", true, false, 0, 0, 189 },
    { L"nasal", true, false, 0, 0, 189 },
    { L"100_nasal", true, false, 0, 0, 190 },
};

TEST(UnitsTest, ParseRange)
{
    const SegmentTable segments;
    for (const RangeCase& c : kRangeCases) {
        int begin = -99, end = -99, code = 0;
        // Without the lookup "vowel" is refused with 189; with it the same text gives 1000 to
        // 3000.
        const bool ok
            = ParseRange(c.text, begin, end, &code, 16000, 1000, c.withSegments ? &segments : nullptr);
        EXPECT_EQ(ok, c.ok) << std::wstring(c.text);
        if (c.ok) {
            EXPECT_EQ(begin, c.begin) << std::wstring(c.text);
            EXPECT_EQ(end, c.end) << std::wstring(c.text);
        } else {
            EXPECT_EQ(code, c.code) << std::wstring(c.text);
        }
    }
}

TEST(UnitsTest, ParsePositionTakesTheBegin)
{
    const SegmentTable segments;
    int position = -1;
    EXPECT_TRUE(ParsePosition(L"vowel", position, 16000, -1, &segments));
    EXPECT_EQ(position, 1000);
    // The segment end 3000 less one second at rate 1000 is 2000.
    EXPECT_TRUE(ParsePosition(L"vowel:E-1s", position, 1000, -1, &segments));
    EXPECT_EQ(position, 2000);
    EXPECT_TRUE(ParsePosition(L"1.5e3", position, 16000, -1));
    EXPECT_EQ(position, 1500);
    EXPECT_TRUE(ParsePosition(L"-0.5s", position, 16000, -1));
    EXPECT_EQ(position, -8000);
    EXPECT_FALSE(ParsePosition(L"25%", position, 16000, -1));
    // Each term fits an int but the sum 4000000000 does not, so the text is refused.
    EXPECT_FALSE(ParsePosition(L"2000000000+2000000000", position, 16000, -1));
}

} // namespace
} // namespace qor
