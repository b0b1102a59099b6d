/*
 * Checks the reading of font descriptions of the form face:size:style and the font requests made
 * from them. A face may also be a number, which picks from the sorted list of installed fonts, so
 * the fixture installs a known list before each test and clears it afterwards. One table covers
 * the parsed fields, and later tests cover the step from there to a LogFont.
 */
#include "base/drawing/FontDescription.h"

#include <gtest/gtest.h>

#include <string>

#include "base/drawing/InstalledFonts.h"

namespace qor {
namespace {

class FontDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Unsorted on purpose, with one vertical font (leading @) and Arial twice: six names
        // become four, with indices 0 to 3.
        SetInstalledFontNames(
            { L"Zeta Sans", L"@Vertical", L"Arial", L"Courier New", L"Arial", L"Bitstream" });
    }
    // The list is set through a free function and outlives the fixture, so it would otherwise
    // reach later tests.
    void TearDown() override { SetInstalledFontNames({}); }
};

TEST_F(FontDescriptionTest, InstalledNamesAreSortedWithoutVerticalFontsAndDuplicates)
{
    const std::vector<std::wstring> expected { L"Arial", L"Bitstream", L"Courier New", L"Zeta Sans" };
    EXPECT_EQ(GetInstalledFontNames(), expected);
    EXPECT_EQ(GetInstalledFontCount(), 4);
    std::wstring name;
    EXPECT_TRUE(GetInstalledFontName(3, name));
    EXPECT_EQ(name, L"Zeta Sans");
    EXPECT_FALSE(GetInstalledFontName(4, name));
    EXPECT_FALSE(GetInstalledFontName(-1, name));
}

struct SpecCase {
    const wchar_t* description;
    bool hasFace;
    const wchar_t* face;
    int size;
    int weight;
    bool italic;
    bool underline;
};

// "3" is index 3 of the sorted list, Zeta Sans, while 7 is past its end and stays a face name.
// "2*6" is computed to 12 and 12.7 is cut to 12. Of the weight letters the last one counts: NIB
// ends at 700, BxN at 400, and the unknown x is skipped. A wildcard or blank face gives no face,
// yet size and weight are still read.
const SpecCase kSpecCases[] = {
    { L"Arial:12:BI", true, L"Arial", 12, 700, true, false },
    { L"3:10", true, L"Zeta Sans", 10, 400, false, false },
    { L"0", true, L"Arial", 0, 400, false, false },
    { L"7:10", true, L"7", 10, 400, false, false },
    { L" Times New Roman\t:9:mu", true, L"Times New Roman", 9, 500, false, true },
    { L"Arial", true, L"Arial", 0, 400, false, false },
    { L"Arial: 2*6 :", true, L"Arial", 12, 400, false, false },
    { L"Arial:12.7", true, L"Arial", 12, 400, false, false },
    { L"Arial:x", true, L"Arial", 0, 400, false, false },
    { L"Arial::NIB", true, L"Arial", 0, 700, true, false },
    { L"Arial::BxN", true, L"Arial", 0, 400, false, false },
    { L"*:12:B", false, L"", 12, 700, false, false },
    { L"Ar?al:12", false, L"", 12, 400, false, false },
    { L" :12", false, L"", 12, 400, false, false },
    { L"", false, L"", 0, 400, false, false },
};

TEST_F(FontDescriptionTest, ParsesDescriptions)
{
    for (const SpecCase& c : kSpecCases) {
        // A new spec for each row, so no field can pass with a value left by the row before.
        FontSpec spec;
        EXPECT_EQ(ParseFontSpec(c.description, spec), c.hasFace) << std::wstring(c.description);
        EXPECT_EQ(spec.face, c.face) << std::wstring(c.description);
        EXPECT_EQ(spec.size, c.size) << std::wstring(c.description);
        EXPECT_EQ(spec.weight, c.weight) << std::wstring(c.description);
        EXPECT_EQ(spec.italic, c.italic) << std::wstring(c.description);
        EXPECT_EQ(spec.underline, c.underline) << std::wstring(c.description);
    }
}

TEST_F(FontDescriptionTest, MakesFontRequests)
{
    LogFont font;
    ASSERT_TRUE(ParseFont(L"Arial:12:BI", font));
    // The height is ten times the size: 12 gives 120.
    EXPECT_EQ(font.height, 120);
    EXPECT_EQ(font.weight, 700);
    EXPECT_TRUE(font.italic);
    EXPECT_FALSE(font.underline);
    EXPECT_EQ(font.charSet, kDefaultCharSet);
    EXPECT_EQ(font.GetFaceName(), L"Arial");
    EXPECT_EQ(font.width, 0);

    // Any weight but normal asks for bold.
    ASSERT_TRUE(ParseFont(L"Arial:8:MU", font));
    EXPECT_EQ(font.weight, 700);
    EXPECT_TRUE(font.underline);
    ASSERT_TRUE(ParseFont(L"1:8", font));
    // Normal weight is passed on as 0, not as 400.
    EXPECT_EQ(font.weight, 0);
    EXPECT_EQ(font.GetFaceName(), L"Bitstream");

    // A marker value: a description without a usable face must fail and leave the height alone.
    font.height = 77;
    EXPECT_FALSE(ParseFont(L"*:12", font));
    EXPECT_EQ(font.height, 77);
}

TEST(LogFontTest, FaceNamesAreCutToTheField)
{
    LogFont font;
    font.strikeOut = true;
    // The 40 characters are cut to 31, which leaves the last place, faceName[31], for the
    // terminator. The strike-out flag set before must be reset, and the negative height goes
    // through unscaled.
    MakeLogFont(font, -13, std::wstring(40, L'x'), false, true, true);
    EXPECT_EQ(font.GetFaceName(), std::wstring(31, L'x'));
    EXPECT_EQ(font.faceName[31], L'\0');
    EXPECT_EQ(font.height, -13);
    EXPECT_EQ(font.weight, 0);
    EXPECT_TRUE(font.italic);
    EXPECT_TRUE(font.underline);
    EXPECT_FALSE(font.strikeOut);
}

} // namespace
} // namespace qor
