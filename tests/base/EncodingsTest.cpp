/*
 * Tests the recognition of byte order marks and the writing of text to open file descriptors.
 * WriteUtf8Text writes UTF-8 without a mark. ConvertStreamToUtf8 keeps a windows-1252 file as it
 * is while the new text fits, and otherwise turns the whole file into UTF-8 with a mark. The
 * fixture prepares the bytes, opens the file positioned for adding, and compares the bytes
 * afterwards.
 */
#include "base/text/Encodings.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

// The bytes are a std::string because some marks contain zero bytes, at which a C string would
// end.
struct MarkCase {
    std::string bytes;
    const wchar_t* name;
};

TEST(EncodingsTest, NamesByteOrderMarks)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes. The literal before abc is split because a hex escape
    // takes in every hex digit that follows it. FF FE 00 00 also begins with the UTF-16LE mark, so
    // the longer mark has to win.
    const MarkCase cases[] = {
        { "\xEF\xBB\xBF"
          "abc"s,
            L"UTF-8" },
        { "\xEF\xBB\xBF"s, L"UTF-8" },
        { "\xEF\xBB"s, L"" },
        { "\xFF\xFE\x00\x00"s, L"UTF-32LE" },
        { "\x00\x00\xFE\xFF"s, L"UTF-32BE" },
        { "\xFF\xFE"s, L"UTF-16LE" },
        { "\xFF\xFE\x41\x00"s, L"UTF-16LE" },
        { "\xFE\xFF\x00\x41"s, L"UTF-16BE" },
        { "\xFF"s, L"" },
        { "abc"s, L"" },
        { ""s, L"" },
    };
    for (const MarkCase& c : cases)
        EXPECT_STREQ(DetectByteOrderMarkName(c.bytes), c.name) << c.bytes.size();
    EXPECT_STREQ(GetByteOrderMarkName(ByteOrderMark::None), L"");
}

class TextFileFixture : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }
    void TearDown() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void WriteFile(const std::string& bytes) { m_folder.Write(kName, bytes); }
    std::string ReadFile() const { return m_folder.Read(kName); }
    int Open(int flags)
    {
        m_fd = ::open(m_folder.Name(kName).c_str(), flags | O_CREAT, 0644);
        // A fresh descriptor stands at offset 0 and would overwrite the old text. With O_APPEND
        // each write goes to the end by itself.
        if (m_fd >= 0 && !(flags & O_APPEND))
            ::lseek(m_fd, 0, SEEK_END);
        return m_fd;
    }

    static constexpr const char* kName = "out.txt";
    test::CScratchFolder m_folder { "enc" };
    int m_fd = -1;
};

TEST_F(TextFileFixture, WritesUtf8WithoutMark)
{
    const int fd = Open(O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WriteUtf8Text(fd, L"Gr\u00FC\u00DFe \u03B1"));
    EXPECT_EQ(ReadFile(),
        "Gr\xC3\xBC\xC3\x9F"
        "e \xCE\xB1");
    // An invalid descriptor is reported as a failure.
    EXPECT_FALSE(WriteUtf8Text(-1, L"x"));
}

TEST_F(TextFileFixture, KeepsWindows1252WhileEveryCharacterFits)
{
    WriteFile("caf\xE9\n");
    const int fd = Open(O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ConvertStreamToUtf8(fd, L"na\u00EFve \u20AC\n"));
    // Both new characters exist in windows-1252, as the single bytes EF and 80, so the file gets
    // no mark and its old bytes stay.
    EXPECT_EQ(ReadFile(), "caf\xE9\nna\xEFve \x80\n");
}

TEST_F(TextFileFixture, SwitchesTheWholeFileToUtf8WhenACharacterDoesNotFit)
{
    WriteFile("caf\xE9 \x80\n");
    const int fd = Open(O_RDWR);
    ASSERT_GE(fd, 0);
    // Greek letters have no windows-1252 byte. The old bytes are recoded as well: E9 becomes C3 A9
    // and 80 becomes E2 82 AC, behind a new mark at the front.
    EXPECT_TRUE(ConvertStreamToUtf8(fd, L"\u03B1\u03B2\n"));
    const std::string afterSwitch = "\xEF\xBB\xBF"
                                    "caf\xC3\xA9 \xE2\x82\xAC\n\xCE\xB1\xCE\xB2\n";
    EXPECT_EQ(ReadFile(), afterSwitch);
    // From now on the file is UTF-8, also for characters that windows-1252 has.
    EXPECT_TRUE(ConvertStreamToUtf8(fd, L"\u00E9"));
    EXPECT_EQ(ReadFile(), afterSwitch + "\xC3\xA9");
}

TEST_F(TextFileFixture, SwitchesAFileOpenedForAppending)
{
    WriteFile("x\xE9");
    // Writes through an appending descriptor land at the end whatever the offset, so seeking to
    // the start is not enough to put the mark in front.
    const int fd = Open(O_RDWR | O_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ConvertStreamToUtf8(fd, L"\u0416"));
    EXPECT_EQ(ReadFile(), "\xEF\xBB\xBFx\xC3\xA9\xD0\x96");
}

TEST_F(TextFileFixture, EmptyFileBecomesUtf8WithMark)
{
    const int fd = Open(O_RDWR);
    ASSERT_GE(fd, 0);
    // A character that does not fit switches an empty file too; there is nothing to recode, so
    // only the mark and the character are written.
    EXPECT_TRUE(ConvertStreamToUtf8(fd, L"\u03C9"));
    EXPECT_EQ(ReadFile(), "\xEF\xBB\xBF\xCF\x89");
}

TEST_F(TextFileFixture, FileThatCannotBeReadGetsNothing)
{
    WriteFile("\xEF\xBB\xBFok");
    // Write-only: the existing encoding cannot be read, so the call must fail and leave the bytes
    // as they were.
    const int fd = Open(O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(ConvertStreamToUtf8(fd, L"\xE9"));
    EXPECT_EQ(ReadFile(), "\xEF\xBB\xBFok");
    EXPECT_FALSE(ConvertStreamToUtf8(-1, L"x"));
}

} // namespace
} // namespace qor
