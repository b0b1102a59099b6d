/*
 * Tests what the program works out before its window runs: the command line for the master shell,
 * the list of library files, the program and temporary folders, and the removal of left-over swap
 * files. The folder tests change environment variables, which belong to the whole process and so
 * reach later tests too.
 */
#include "app/StartupSettings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/AppFixture.h"

namespace qor::test {
namespace {

struct SJoinCase {
    std::vector<std::wstring> arguments;
    std::wstring line;
};

TEST(StartupSettingsTest, ArgumentsJoinIntoOneCommandLine)
{
    const SJoinCase cases[] = {
        { {}, L"" },
        { { L"script.qor" }, L"script.qor" },
        { { L"script.qor", L"a", L"b" }, L"script.qor a b" },
        { { L"/my files/s.qor", L"x" }, L"\"/my files/s.qor\" x" },
        { { L"a\tb" }, L"\"a\tb\"" },
        { { L"s.qor", L"" }, L"s.qor \"\"" },
    };
    // An argument is quoted if it holds a blank or a tab, or if it is empty; unquoted, an empty
    // one would vanish from the line.
    for (const SJoinCase& c : cases)
        EXPECT_EQ(JoinCommandLine(c.arguments), c.line);
}

TEST(StartupSettingsTest, MasterShellCommandTurnsDoubleQuotesIntoApostrophes)
{
    EXPECT_EQ(MasterShellCommand(L"\"/my files/s.qor\" say \"hi there\""),
        L"MASTERSHELL '/my files/s.qor' say 'hi there'");
    // The blank after the command word stays even when nothing follows it.
    EXPECT_EQ(MasterShellCommand(L""), L"MASTERSHELL ");
}

TEST(StartupSettingsTest, StartupSourcesAreTheFourteenFilesInOrder)
{
    const auto files = StartupSourceFiles();
    ASSERT_EQ(files.size(), 14u);
    EXPECT_STREQ(files[0], L"stdlib");
    EXPECT_STREQ(files[5], L"bsf");
    EXPECT_STREQ(files[13], L"bdata");
}

TEST(StartupSettingsTest, RootComesFromQorRootWithoutTrailingSeparator)
{
    ASSERT_EQ(setenv("QOR_ROOT", "/opt/qor/", 1), 0);
    EXPECT_EQ(ProgramFolder(), L"/opt/qor");
    ASSERT_EQ(unsetenv("QOR_ROOT"), 0);
    // Without it, the folder of the test program itself.
    const std::wstring file = ProgramFile();
    ASSERT_FALSE(file.empty());
    // Everything before the last slash, so here too the folder has no trailing separator.
    EXPECT_EQ(ProgramFolder(), file.substr(0, file.rfind(L'/')));
}

TEST(StartupSettingsTest, TempFolderFollowsTmpdir)
{
    const char* old = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // only tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    ASSERT_EQ(setenv("TMPDIR", "/var/tmp/qor-test", 1), 0);
    EXPECT_EQ(StartupTempFolder(), L"/var/tmp/qor-test");
    ASSERT_EQ(unsetenv("TMPDIR"), 0);
    EXPECT_EQ(StartupTempFolder(), L"/tmp");
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
}

TEST(StartupSettingsTest, SwapFilesGoUnlessAnotherProgramHoldsThem)
{
    CScratchFolder folder("swapfiles");
    // Only the first two are to go: the name must start with qor and end in .tmp, in either case.
    // The others have another extension, another beginning, or a lock.
    for (const char* name : { "qor1.tmp", "QOR2.TMP", "qorheld.tmp", "qor.txt", "other.tmp", "xqor3.tmp" })
        std::ofstream(folder / name) << "data";
    // The name fits the pattern, but a folder is no swap file and must stay.
    std::filesystem::create_directory(folder / "qordir.tmp");

    // A running program keeps its swap file locked.
    const int held = open((folder / "qorheld.tmp").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, so a second open of the file meets it
    // even within one process. That lets the test itself play the other program.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(DeleteSwapFiles(folder.Path()), 2);
    // The lock ends with the descriptor, so it is held until the deletion is over.
    close(held);

    EXPECT_FALSE(std::filesystem::exists(folder / "qor1.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "QOR2.TMP"));
    for (const char* name : { "qorheld.tmp", "qor.txt", "other.tmp", "xqor3.tmp", "qordir.tmp" })
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
}

} // namespace
} // namespace qor::test
