/*
 * Checks how script paths become native ones, when two paths count as the same file, and how a
 * path on a network mount gets its //server/share name. The file identity and local name tests
 * share a fixture that builds real files and links in a scratch folder before each test. The mount
 * tests instead pass a fixed mount table as text, so they need no network mount on the machine
 * that runs them.
 */
#include "base/text/FilePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Text.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

TEST(FilePathsTest, ScriptPathsTakeBothSeparatorsAndNoDriveLetters)
{
    std::wstring native = L"unchanged";
    EXPECT_EQ(ScriptPathToNative(L"a\\b/c.txt", native), 0);
    EXPECT_EQ(native, L"a/b/c.txt");
    native = L"unchanged";
    // A drive letter gives error 413 and leaves the output as it was, which the preset text
    // proves. Line d:x shows that no separator is needed after the colon.
    EXPECT_EQ(ScriptPathToNative(L"C:\\data\\x.wav", native), 413);
    EXPECT_EQ(native, L"unchanged");
    EXPECT_EQ(ScriptPathToNative(L"d:x", native), 413);
}

class LinkedFilesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.IsValid());
        std::ofstream(m_folder / "file.txt") << "one";
        // Same content as file.txt, so a comparison by content would wrongly call the two files
        // equal.
        std::ofstream(m_folder / "other.txt") << "one";
        std::filesystem::create_hard_link(m_folder / "file.txt", m_folder / "hard.txt");
        std::filesystem::create_symlink(m_folder / "file.txt", m_folder / "soft.txt");
        std::filesystem::create_directory(m_folder / "sub");
    }
    std::wstring Path(const char* name) const { return FromUtf8((m_folder / name).string()); }

    test::CScratchFolder m_scratch { "paths" };
    // A reference into m_scratch, which must stay declared above it, since members are initialised
    // in the order of declaration.
    const std::filesystem::path& m_folder = m_scratch.Dir();
};

TEST_F(LinkedFilesFixture, SameFileByDeviceAndInode)
{
    EXPECT_TRUE(IsSameFile(Path("file.txt"), Path("file.txt")));
    EXPECT_TRUE(IsSameFile(Path("file.txt"), Path("hard.txt")));
    EXPECT_TRUE(IsSameFile(Path("soft.txt"), Path("file.txt")));
    EXPECT_TRUE(IsSameFile(Path("file.txt"), Path("sub/../file.txt")));
    // The folder sub has to exist for the file system to resolve the ".." after it.
    std::wstring backslashed = Path("sub") + L"\\..\\file.txt";
    EXPECT_TRUE(IsSameFile(backslashed, Path("hard.txt")));

    EXPECT_FALSE(IsSameFile(Path("file.txt"), Path("other.txt")));
    EXPECT_FALSE(IsSameFile(Path("file.txt"), Path("missing.txt")));
    // A missing file has no device and inode to compare, so it does not even equal itself.
    EXPECT_FALSE(IsSameFile(Path("missing.txt"), Path("missing.txt")));
    EXPECT_FALSE(IsSameFile(L"C:" + Path("file.txt"), Path("file.txt")));
    EXPECT_FALSE(IsSameFile(L"", Path("file.txt")));
}

TEST_F(LinkedFilesFixture, LocalPathHasNoUniversalName)
{
    std::wstring name = L"old";
    EXPECT_FALSE(GetUniversalName(Path("file.txt"), name, false));
    // A failed call clears the old name rather than leaving it.
    EXPECT_EQ(name, L"");
    EXPECT_TRUE(GetUniversalName(Path("file.txt"), name, true));
    EXPECT_EQ(name, Path("file.txt"));
    EXPECT_FALSE(GetUniversalName(L"", name, true));
}

// The fourth field is the root inside the mounted file system, the fifth the mount point, and the
// source follows the type after the dash. A space is written as octal \040.
const char kMountInfo[] = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                          "40 22 0:50 / /mnt/net rw,relatime shared:30 - cifs //srv/share rw,vers=3.0\n"
                          "41 40 8:2 / /mnt/net/local rw - ext4 /dev/sdb1 rw\n"
                          "42 22 0:51 / /data rw - nfs4 files:/export/data rw\n"
                          "43 22 0:52 /projects /mnt/my\\040share rw - smb3 //nas/home rw\n"
                          "44 22 0:53 / /mnt/netting rw - tmpfs tmpfs rw\n";

TEST(FilePathsTest, UniversalNamesOfNetworkMounts)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // The innermost mount decides, so the ext4 disk under /mnt/net has no network name, and
    // /mnt/netting is no part of /mnt/net. For /mnt/my share/a.txt the source //nas/home, the root
    // /projects and the rest /a.txt are joined.
    const Case cases[] = {
        { L"/mnt/net/dir/f.wav", L"//srv/share/dir/f.wav" },
        { L"/mnt/net", L"//srv/share" },
        { L"/mnt/net/local/f.wav", L"" },
        { L"/mnt/netting/f.wav", L"" },
        { L"/data/x/y.txt", L"//files/export/data/x/y.txt" },
        { L"/mnt/my share/a.txt", L"//nas/home/projects/a.txt" },
        { L"/home/user/a.txt", L"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UniversalNameFromMountInfo(c.path, kMountInfo), c.expected) << std::wstring(c.path);
    EXPECT_EQ(UniversalNameFromMountInfo(L"/mnt/net/x", "garbage line\n\n"), L"");
}

} // namespace
} // namespace qor
