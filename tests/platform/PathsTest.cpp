/*
 * Compares the wide-string path helpers with fixed expectations, mostly through tables of rows
 * that print the failing input. Splitting, joining, drive letters and conversion are checked on
 * literals alone. TempFolder also depends on TMPDIR and AbsolutePath on the working directory, so
 * those tests set or read that state before they compare.
 */
#include "platform/Paths.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace qor {
namespace {

TEST(Paths, SplitTableWithBothSeparators)
{
    struct Row {
        std::wstring path;
        std::wstring folder, name, extension;
    };
    // The folder keeps its last separator and the extension its dot, so folder, name and extension
    // put together give the input back. Only the last dot after the last separator splits:
    // x.tar.gz gives x.tar and .gz, while a.b/c has no extension.
    const Row rows[] = {
        { L"a\\b/c.txt", L"a\\b/", L"c", L".txt" },
        { L"/usr/share/x.tar.gz", L"/usr/share/", L"x.tar", L".gz" },
        { L"dir\\file", L"dir\\", L"file", L"" },
        { L"file.qor", L"", L"file", L".qor" },
        { L"a.b/c", L"a.b/", L"c", L"" },
        { L"folder/", L"folder/", L"", L"" },
        { L".profile", L"", L"", L".profile" },
        { L"name.", L"", L"name", L"." },
        { L"\\\\server\\share\\doc.txt", L"\\\\server\\share\\", L"doc", L".txt" },
        { L"", L"", L"", L"" },
    };
    for (const Row& row : rows) {
        const PathParts parts = SplitPath(row.path);
        EXPECT_EQ(parts.folder, row.folder) << testing::PrintToString(row.path);
        EXPECT_EQ(parts.name, row.name) << testing::PrintToString(row.path);
        EXPECT_EQ(parts.extension, row.extension) << testing::PrintToString(row.path);
    }
}

TEST(Paths, DriveLetters)
{
    struct Row {
        std::wstring path;
        bool drive;
    };
    const Row rows[] = {
        { L"C:", true },
        { L"c:\\x", true },
        { L"z:/y", true },
        { L"C", false },
        { L"1:\\x", false },
        { L"/c:/x", false },
        { L"ab:c", false },
        { L"", false },
        { L"\u00E9:\\", false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(HasDriveLetter(row.path), row.drive) << testing::PrintToString(row.path);
}

TEST(Paths, NativePathTurnsBackslashesAndRefusesDriveLetters)
{
    // A marker value, to show that a refused path leaves the output as it was.
    std::wstring native = L"untouched";
    EXPECT_FALSE(ToNativePath(L"C:\\data\\x.wav", &native));
    EXPECT_EQ(native, L"untouched");

    ASSERT_TRUE(ToNativePath(L"data\\sub/x.wav", &native));
    EXPECT_EQ(native, L"data/sub/x.wav");
    ASSERT_TRUE(ToNativePath(L"\\\\server\\share", &native));
    EXPECT_EQ(native, L"//server/share");
    ASSERT_TRUE(ToNativePath(L"", &native));
    EXPECT_EQ(native, L"");
}

TEST(Paths, JoinPutsOneSeparatorBetween)
{
    EXPECT_EQ(JoinPath(L"a", L"b.txt"), L"a/b.txt");
    EXPECT_EQ(JoinPath(L"a/", L"b"), L"a/b");
    EXPECT_EQ(JoinPath(L"a\\", L"b"), L"a/b");
    // Separators on both sides of the joint shrink to one, but a folder that is only the root
    // keeps its slash, and an empty folder adds none, so the result stays relative.
    EXPECT_EQ(JoinPath(L"a//", L"/b"), L"a/b");
    EXPECT_EQ(JoinPath(L"/", L"etc"), L"/etc");
    EXPECT_EQ(JoinPath(L"", L"b"), L"b");
}

TEST(Paths, TempFolderFollowsTmpdir)
{
    struct Row {
        const char* tmpdir; // null: unset
        std::wstring expected;
    };
    const Row rows[] = {
        { nullptr, L"/tmp" },
        { "", L"/tmp" },
        { "/var/scratch", L"/var/scratch" },
        { "/var/scratch//", L"/var/scratch" },
        { "/home/j\xC3\xBCrgen/tmp/", L"/home/j\u00FCrgen/tmp" },
        { "/", L"/" },
    };
    for (const Row& row : rows) {
        // Set anew for each row, so TempFolder must read the variable on every call; a remembered
        // first answer would fail the later rows.
        test::ScopedEnv env("TMPDIR", row.tmpdir);
        EXPECT_EQ(TempFolder(), row.expected) << (row.tmpdir ? row.tmpdir : "(unset)");
    }
}

TEST(Paths, AbsolutePathIsLexicallyNormal)
{
    // The dot and the doubled slash drop out, c is cancelled by the .. after it, and the trailing
    // slash goes: /a/b/d.
    EXPECT_EQ(AbsolutePath(L"/a/./b//c/../d/"), L"/a/b/d");
    EXPECT_EQ(AbsolutePath(L"/../.."), L"/");
    EXPECT_EQ(AbsolutePath(L"/"), L"/");

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::wstring here;
    for (const char* p = cwd; *p; ++p)
        here += static_cast<wchar_t>(static_cast<unsigned char>(*p)); // the build folder is ASCII
    // In the root folder, here is already a slash, and appending /z to it would expect //z.
    const std::wstring base = here == L"/" ? L"" : here;
    EXPECT_EQ(AbsolutePath(L"x/y.txt"), base + L"/x/y.txt");
    EXPECT_EQ(AbsolutePath(L"./x/../z"), base + L"/z");
    EXPECT_EQ(AbsolutePath(L""), here);
}

TEST(Paths, FileSystemPathIsUtf8)
{
    EXPECT_EQ(ToFileSystemPath(L"/tmp/caf\u00E9"), "/tmp/caf\xC3\xA9");
}

} // namespace
} // namespace qor
