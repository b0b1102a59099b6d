// CShellFile without a shell: the section-file cleaner, the line reader, file information
// (times before 1970, the minute form), the folder search and bad input that must not hurt.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/items/ShellFile.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a fresh fixture for each test, so m_folder is constructed anew and tests can
// reuse names such as t.txt or s.ini without reading each other's object.
class ShellFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can write into
    // the folder without checking it again.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    std::wstring Put(const std::string& name, const std::string& bytes)
    {
        m_folder.Write(name, bytes);
        return m_folder.File(name);
    }
    CShellFilePtr Open(std::uint32_t flags, const std::wstring& path, int& code)
    {
        return CShellFilePtr(new CShellFile(nullptr, flags, path, code));
    }
    // Writes the text to s.ini, lets the constructor parse it and flattens the result into
    // strings. A line with value set gets its brackets back, so one comparison covers both the
    // text and the header mark.
    std::vector<std::wstring> SectionLines(const std::string& text, std::uint32_t flags = 0)
    {
        int code = 0;
        CShellFilePtr file = Open(CShellFile::KIND_SECTION | flags, Put("s.ini", text), code);
        std::vector<std::wstring> lines;
        for (const CShellFile::SSectionLine& line : file->GetSectionLines())
            lines.push_back((line.value ? L"[" : L"") + line.text + (line.value ? L"]" : L""));
        return lines;
    }

    test::CScratchFolder m_folder { "shellfile" };
};

TEST_F(ShellFileTest, SectionFilesAreCleanedIntoLines)
{
    using Lines = std::vector<std::wstring>;
    struct Case {
        const char* what;
        std::string text;
        std::uint32_t flags;
        Lines lines;
    };
    // In the first case the outer blanks go, the inner run of three blanks becomes one and the x
    // after the bracket is dropped, leaving "Main Setup". In the continuation case the backtick
    // and the CR LF after it vanish together, so "abc" and "def" join without a blank.
    const Case cases[] = {
        { "a header with a qualifier", "[ Main   Setup ] x\n", 0, { L"[Main Setup]" } },
        { "an inline block comment", "[S]\na  /* note */  b\n", 0, { L"[S]", L"a b" } },
        { "a line comment", "[S]\nx = 1 // comment\n", 0, { L"[S]", L"x = 1" } },
        { "a block comment over two lines splits them", "[S]\na /* x\ny */ b\n", 0, { L"[S]", L"a", L"b" } },
        { "continuation joins", "[S]\nabc`\r\ndef\n", CShellFile::FLAG_CONTINUATION, { L"[S]", L"abcdef" } },
        { "no continuation without the flag", "[S]\nabc`\r\ndef\n", 0, { L"[S]", L"abc`", L"def" } },
        { "empty brackets are content", "[]\n[ ]\n[x\n", 0, { L"[]", L"[ ]", L"[x" } },
        { "empty lines vanish", "\r\n\r\n[S]\r\n\r\n\r\nv\r\n", 0, { L"[S]", L"v" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SectionLines(c.text, c.flags), c.lines) << c.what;
}

TEST_F(ShellFileTest, OneHugeLineIsOneLine)
{
    const std::string huge(8 << 20, 'x');
    const std::vector<std::wstring> lines = SectionLines("[S]\n" + huge);
    // Fatal, since lines[1] below would be out of range if the 8,388,608 characters were lost or
    // the header had not been split off.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].size(), huge.size());
}

TEST_F(ShellFileTest, TheLineReaderSplitsAtEachLineEnd)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::wstring> lines;
    };
    // The length 3 in the last case is needed: without it both string constructors would stop at
    // the zero byte and drop the z. Byte 0x80 is the euro sign in windows-1252.
    const Case cases[] = {
        { "three characters without a line end", "abc", { L"abc" } },
        { "a leading line feed", "\nx", { L"", L"x" } },
        { "CR LF counts once, CR alone ends a line", "a\r\nb\rc\n", { L"a", L"b", L"c" } },
        { "binary bytes decode as windows-1252", std::string("\x80\x00z", 3),
            { std::wstring(L"\u20AC\0z", 3) } },
    };
    for (const Case& c : cases) {
        int code = 0;
        CShellFilePtr file = Open(CShellFile::KIND_TEXT | CShellFile::MODE_READ, Put("t.txt", c.text), code);
        // Stops at a file that did not open as text, because a refused open leaves kind and mode
        // at 0, as the mode 3 check below shows.
        ASSERT_EQ(file->GetKind(), CShellFile::KIND_TEXT) << c.what;
        std::vector<std::wstring> lines;
        std::wstring line;
        while (file->ReadLine(line))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
    int code = 0;
    EXPECT_EQ(Open(CShellFile::KIND_TEXT | 3, Put("t.txt", "x"), code)->GetKindAndMode(), 0u) << "mode 3";
}

TEST_F(ShellFileTest, FileTimesBefore1970KeepTheInformation)
{
    const std::wstring path = Put("old.txt", "x");
    std::tm old {};
    // Years count from 1900 and months from 0, so this is 15 June 1960. The -1 in tm_isdst lets
    // mktime work out daylight saving itself, and the result is negative because it lies before
    // 1970.
    old.tm_year = 60;
    old.tm_mon = 5;
    old.tm_mday = 15;
    old.tm_hour = 12;
    old.tm_isdst = -1;
    const std::time_t when = std::mktime(&old);
    const struct timespec times[2] = { { when, 0 }, { when, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, fs::path(path).c_str(), times, 0), 0);
    int code = 0;
    // Opened without a path: ReadFileInfo gets the path later and fills in the times that
    // GetModified formats.
    CShellFilePtr file = Open(CShellFile::KIND_FILE, {}, code);
    ASSERT_TRUE(file->ReadFileInfo(path));
    EXPECT_EQ(file->GetModified(false), L"1960.06.15  12.00");
    // Minutes count from 1970-01-03 00:00 local time.
    std::tm origin {};
    origin.tm_year = 70;
    origin.tm_mday = 3;
    origin.tm_isdst = -1;
    const std::time_t start = std::mktime(&origin);
    // Minutes are rounded down, not towards zero: 90 seconds give 1, and 30 seconds before the
    // start give -1, not 0.
    EXPECT_EQ(CShellFile::FormatFileTime(start + 90, true), L"1");
    EXPECT_EQ(CShellFile::FormatFileTime(start - 30, true), L"-1");
    // The difference is negative and C++ division truncates towards zero, so 59 is taken off first
    // to round down: -30 becomes -89 / 60 = -1, and -60 becomes -119 / 60 = -1.
    EXPECT_EQ(file->GetModified(true), std::to_wstring(static_cast<long long>((when - start - 59) / 60)));
}

TEST_F(ShellFileTest, ADirectorySearchNeverReturnsTheDotEntries)
{
    fs::create_directories(m_folder / "sub");
    fs::create_directories(m_folder / ".hiddenfolder");
    Put("file.txt", "x");
    int code = 0;
    CShellFilePtr list = Open(CShellFile::KIND_LIST, {}, code);
    std::vector<std::wstring> found;
    for (bool more = list->FindFirst((m_folder / "*").wstring(), CShellFile::FIND_DIRECTORIES); more;
         more = list->FindNext())
        found.push_back(list->GetName(true) + L":" + list->GetAttributes());
    // The vectors are compared in order, so .hiddenfolder must come before sub. file.txt is
    // missing because only folders were asked for.
    EXPECT_EQ(found, (std::vector<std::wstring> { L".hiddenfolder:Directory", L"sub:Directory" }));
    // A new FindFirst on the same object starts over with its own filter, so nothing of the folder
    // search is left.
    ASSERT_TRUE(list->FindFirst((m_folder / "*").wstring(), CShellFile::FIND_FILES));
    EXPECT_EQ(list->GetName(true), L"file.txt");
    EXPECT_FALSE(list->FindNext());
    EXPECT_FALSE(list->FindFirst((m_folder / "*").wstring(), 3));
}

TEST_F(ShellFileTest, ASectionFileThatCannotBeWrittenKeepsItsOldText)
{
    const std::string text = "[A]\r\nx=1\r\n";
    const std::wstring path = Put("keep.ini", text);
    {
        int code = 0;
        CShellFilePtr file = Open(CShellFile::KIND_SECTION, path, code);
        // The file has been read by now. It must go first, since a folder cannot be created under
        // a name a file still holds.
        fs::remove(fs::path(path));
        fs::create_directories(fs::path(path)); // the name is a folder now: the rename fails
        EXPECT_FALSE(file->WriteSections());
    }
    EXPECT_TRUE(fs::is_directory(fs::path(path)));
    // Counted after the block above has released the file object, so the listing shows its final
    // state: the keep.ini folder alone. A leftover temporary file would make it 2.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(m_folder.Dir()))
        left.push_back(entry.path());
    EXPECT_EQ(left.size(), 1u) << "no temporary file stays behind";
}

} // namespace
} // namespace qor
