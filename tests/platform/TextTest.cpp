/*
 * Checks the conversions between wide strings and bytes in windows-1252 and UTF-8, then the byte
 * order mark detection that picks a decoder for text of unknown encoding. Most tests walk a table
 * of rows, often running a conversion in both directions so that the encoder and decoder are held
 * to the same mapping. The expected strings rely on a wchar_t wide enough for a whole code point:
 * U+1F600 counts as one character. Bad input is expected to yield replacement characters, except
 * UTF-32, which is refused.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Builds a string byte by byte, so that 0x00 is kept as data where a plain literal converted from
// const char* would end. Taking unsigned values lets rows write 0xC2 without a cast, since that
// would be a narrowing error in a list of signed char.
std::string Bytes(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values)
        s += static_cast<char>(v);
    return s;
}

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    // The counter is an int because an 8-bit one would wrap before reaching 256.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::wstring wide = FromCp1252(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_TRUE(FitsCp1252(wide));
    // Starts as the opposite of the expected result, so a call that left the flag untouched would
    // fail.
    bool lossless = false;
    EXPECT_EQ(ToCp1252(wide, &lossless), all);
    EXPECT_TRUE(lossless);
    // Outside 0x80..0x9F the code page is Latin-1.
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80 || b > 0x9F) {
            EXPECT_EQ(static_cast<int>(wide[b]), b) << "byte " << b;
        }
    }
}

// Pins the 32 bytes that the Latin-1 rule leaves out. Five of them (0x81, 0x8D, 0x8F, 0x90 and
// 0x9D) have no printable character and map to the control character of the same number; without
// that, the round trip of all 256 bytes could not hold.
TEST(Cp1252, UpperControlRangeTable)
{
    struct Row {
        unsigned byte;
        wchar_t character;
    };
    const Row rows[] = {
        { 0x80, L'€' },
        { 0x81, L'\x81' },
        { 0x82, L'‚' },
        { 0x83, L'ƒ' },
        { 0x84, L'„' },
        { 0x85, L'…' },
        { 0x86, L'†' },
        { 0x87, L'‡' },
        { 0x88, L'ˆ' },
        { 0x89, L'‰' },
        { 0x8A, L'Š' },
        { 0x8B, L'‹' },
        { 0x8C, L'Œ' },
        { 0x8D, L'\x8D' },
        { 0x8E, L'Ž' },
        { 0x8F, L'\x8F' },
        { 0x90, L'\x90' },
        { 0x91, L'‘' },
        { 0x92, L'’' },
        { 0x93, L'“' },
        { 0x94, L'”' },
        { 0x95, L'•' },
        { 0x96, L'–' },
        { 0x97, L'—' },
        { 0x98, L'˜' },
        { 0x99, L'™' },
        { 0x9A, L'š' },
        { 0x9B, L'›' },
        { 0x9C, L'œ' },
        { 0x9D, L'\x9D' },
        { 0x9E, L'ž' },
        { 0x9F, L'Ÿ' },
    };
    // 0x80 to 0x9F is 32 values, so a row lost in an edit is noticed here.
    ASSERT_EQ(std::size(rows), 32u);
    for (const Row& row : rows) {
        const std::string byte(1, static_cast<char>(row.byte));
        EXPECT_EQ(FromCp1252(byte), std::wstring(1, row.character)) << std::hex << row.byte;
        EXPECT_EQ(ToCp1252(std::wstring(1, row.character)), byte) << std::hex << row.byte;
    }
}

TEST(Cp1252, CharactersWithoutByteBecomeQuestionMarks)
{
    // U+0080 has no byte: 0x80 is the euro sign.
    const std::wstring text = L"a\u0391b\u0080c\U0001F600";
    bool lossless = true;
    // U+0391, U+0080 and U+1F600 give one question mark apiece, so six characters become six bytes
    // and the text around them keeps its place.
    EXPECT_EQ(ToCp1252(text, &lossless), "a?b?c?");
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(FitsCp1252(text));
    // U+20AC is far above 0xFF but fits through byte 0x80, so the check cannot be a simple
    // comparison with 0xFF.
    EXPECT_TRUE(FitsCp1252(L"caf\u00E9 \u20AC \u00FF"));
    EXPECT_EQ(ToCp1252(L"caf\u00E9 \u20AC"), "caf\xE9 \x80");
}

TEST(Utf8, RoundTripIncludingFourByteCharacters)
{
    struct Row {
        std::wstring wide;
        std::string utf8;
    };
    // The rows sit on the edges of the encoded lengths: U+0080 and U+07FF are the first and last
    // two-byte characters, U+0800 and U+FFFF the three-byte ones, U+10000 and U+10FFFF the
    // four-byte ones. The row with an embedded null passes a length of 3, as the literal alone
    // would stop after "a".
    const Row rows[] = {
        { L"", "" },
        { L"plain", "plain" },
        { std::wstring(L"a\0b", 3), std::string("a\0b", 3) },
        { L"\u0080", Bytes({ 0xC2, 0x80 }) },
        { L"\u00E9", Bytes({ 0xC3, 0xA9 }) },
        { L"\u07FF", Bytes({ 0xDF, 0xBF }) },
        { L"\u0800", Bytes({ 0xE0, 0xA0, 0x80 }) },
        { L"\u20AC", Bytes({ 0xE2, 0x82, 0xAC }) },
        { L"\uFFFF", Bytes({ 0xEF, 0xBF, 0xBF }) },
        { L"\U00010000", Bytes({ 0xF0, 0x90, 0x80, 0x80 }) },
        { L"\U0001F600", Bytes({ 0xF0, 0x9F, 0x98, 0x80 }) },
        { L"\U0010FFFF", Bytes({ 0xF4, 0x8F, 0xBF, 0xBF }) },
        { L"A\u00E9\u20AC\U0001F600z",
            "A" + Bytes({ 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80 }) + "z" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ToUtf8(row.wide), row.utf8);
        EXPECT_EQ(FromUtf8(row.utf8), row.wide);
        EXPECT_TRUE(IsValidUtf8(row.utf8));
    }
}

// The number of replacement characters is part of the contract. A cut-off but so far valid
// sequence counts once: E2 82 before "A" gives one U+FFFD and the "A" survives. Where the second
// byte cannot follow the first, the bytes are replaced one by one: E0 80 80 gives three and F4 90
// 80 80 gives four.
TEST(Utf8, InvalidSequencesDecodeToReplacementCharacters)
{
    struct Row {
        const char* what;
        std::string bytes;
        std::wstring expected;
    };
    const Row rows[] = {
        { "lone continuation", Bytes({ 0x80 }), L"\uFFFD" },
        { "truncated two-byte at end", "a" + Bytes({ 0xC3 }), L"a\uFFFD" },
        { "truncated three-byte before ASCII", Bytes({ 0xE2, 0x82 }) + "A", L"\uFFFDA" },
        { "truncated four-byte at end", Bytes({ 0xF0, 0x9F, 0x98 }), L"\uFFFD" },
        { "overlong two-byte", Bytes({ 0xC0, 0xAF }), L"\uFFFD\uFFFD" },
        { "overlong three-byte", Bytes({ 0xE0, 0x80, 0x80 }), L"\uFFFD\uFFFD\uFFFD" },
        { "encoded surrogate", Bytes({ 0xED, 0xA0, 0x80 }), L"\uFFFD\uFFFD\uFFFD" },
        { "above U+10FFFF", Bytes({ 0xF4, 0x90, 0x80, 0x80 }), L"\uFFFD\uFFFD\uFFFD\uFFFD" },
        { "byte FF", "x" + Bytes({ 0xFF }) + "y", L"x\uFFFDy" },
        { "windows-1252 text", "caf" + Bytes({ 0xE9 }), L"caf\uFFFD" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FromUtf8(row.bytes), row.expected) << row.what;
        // The validity check has to reject whatever the decoder had to patch, so the two are
        // tested on the same rows.
        EXPECT_FALSE(IsValidUtf8(row.bytes)) << row.what;
    }
}

TEST(Utf8, UnencodableCharactersBecomeReplacement)
{
    // EF BF BD is U+FFFD in UTF-8. It stands in for a lone high surrogate, a lone low surrogate
    // and a value past U+10FFFF.
    const std::string replacement = Bytes({ 0xEF, 0xBF, 0xBD });
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), replacement);
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xDC00)) + L"a"), replacement + "a");
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), replacement);
    // A surrogate pair left in a wide text still names its character.
    const std::wstring pair { static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00) };
    // 0x10000 + (0x3D << 10) + 0x200 is 0x1F600, so the pair gives the same four bytes as the
    // single character does in the round-trip table.
    EXPECT_EQ(ToUtf8(pair), Bytes({ 0xF0, 0x9F, 0x98, 0x80 }));
}

TEST(ByteOrderMark, DetectionTable)
{
    struct Row {
        std::string bytes;
        ByteOrderMark mark;
        std::size_t length;
    };
    // FF FE also begins the UTF-32LE mark FF FE 00 00, so the longer mark must win when all four
    // bytes are present. With only FF FE 00 the answer stays UTF-16LE.
    const Row rows[] = {
        { "", ByteOrderMark::None, 0 },
        { Bytes({ 0xFF }), ByteOrderMark::None, 0 },
        { "plain text", ByteOrderMark::None, 0 },
        { Bytes({ 0xEF, 0xBB }), ByteOrderMark::None, 0 },
        { Bytes({ 0xEF, 0xBB, 0xBF }), ByteOrderMark::Utf8, 3 },
        { Bytes({ 0xEF, 0xBB, 0xBF, 'a' }), ByteOrderMark::Utf8, 3 },
        { Bytes({ 0xFF, 0xFE }), ByteOrderMark::Utf16LE, 2 },
        { Bytes({ 0xFF, 0xFE, 0x00 }), ByteOrderMark::Utf16LE, 2 },
        { Bytes({ 0xFF, 0xFE, 'a', 0x00 }), ByteOrderMark::Utf16LE, 2 },
        { Bytes({ 0xFF, 0xFE, 0x00, 0x00 }), ByteOrderMark::Utf32LE, 4 },
        { Bytes({ 0xFE, 0xFF }), ByteOrderMark::Utf16BE, 2 },
        { Bytes({ 0xFE, 0xFF, 0x00, 'a' }), ByteOrderMark::Utf16BE, 2 },
        { Bytes({ 0x00, 0x00, 0xFE, 0xFF }), ByteOrderMark::Utf32BE, 4 },
        { Bytes({ 0x00, 0x00, 0xFE }), ByteOrderMark::None, 0 },
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // No mark is 99 bytes long, so the rows without a mark prove that the length is set to 0
        // rather than left alone.
        std::size_t length = 99;
        EXPECT_EQ(DetectByteOrderMark(rows[i].bytes, &length), rows[i].mark) << "row " << i;
        EXPECT_EQ(length, rows[i].length) << "row " << i;
    }
}

TEST(DecodeText, ByMarkOrAsWindows1252)
{
    struct Row {
        const char* what;
        std::string bytes;
        std::wstring expected;
    };
    // In the little-endian pair row, 3D D8 00 DE reads as D83D DE00, which joins to U+1F600. An
    // odd trailing byte is dropped without a replacement character, whereas the unpaired unit DC00
    // becomes U+FFFD.
    const Row rows[] = {
        { "no mark is windows-1252", "caf" + Bytes({ 0xE9, ' ', 0x80, 0x93 }), L"caf\u00E9 \u20AC\u201C" },
        { "UTF-8 mark", Bytes({ 0xEF, 0xBB, 0xBF }) + "caf" + Bytes({ 0xC3, 0xA9 }), L"caf\u00E9" },
        { "UTF-8 mark only", Bytes({ 0xEF, 0xBB, 0xBF }), L"" },
        { "UTF-16LE with a pair", Bytes({ 0xFF, 0xFE, 'A', 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0xAC, 0x20 }),
            L"A\U0001F600\u20AC" },
        { "UTF-16BE", Bytes({ 0xFE, 0xFF, 0x00, 'A', 0x20, 0xAC }), L"A\u20AC" },
        { "UTF-16LE odd last byte dropped", Bytes({ 0xFF, 0xFE, 'o', 0x00, 'k', 0x00, 'x' }), L"ok" },
        { "UTF-16LE unpaired surrogate", Bytes({ 0xFF, 0xFE, 0x00, 0xDC, 'a', 0x00 }), L"\uFFFDa" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DecodeText(row.bytes), row.expected) << row.what;
        const auto decoded = DecodeTextBytes(row.bytes);
        // A mark with nothing after it must still hold a value, the empty string, which keeps it
        // distinct from a refusal.
        ASSERT_TRUE(decoded.has_value()) << row.what;
        EXPECT_EQ(*decoded, row.expected) << row.what;
    }
}

TEST(DecodeText, Utf32IsRefused)
{
    const std::string le = Bytes({ 0xFF, 0xFE, 0x00, 0x00, 'a', 0x00, 0x00, 0x00 });
    const std::string be = Bytes({ 0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 'a' });
    EXPECT_FALSE(DecodeTextBytes(le).has_value());
    EXPECT_FALSE(DecodeTextBytes(be).has_value());
    // DecodeText reports a refusal as empty text, so a caller that must tell it from an empty
    // document needs DecodeTextBytes.
    EXPECT_EQ(DecodeText(le), L"");
}

} // namespace
} // namespace qor
