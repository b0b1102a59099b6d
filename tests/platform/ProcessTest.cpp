/*
 * Starts real child processes with SpawnProcess and checks the start flag, error, pid and exit
 * code it returns. The second argument says whether to wait for the child. Scripts that have
 * something to show write it to files in a scratch folder, which a test reads after a waiting
 * spawn has returned.
 */
#include "platform/Process.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace qor {
namespace {

class ProcessTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_scratch.IsValid()); }

    std::wstring PathOf(const char* name) const { return m_scratch.File(name); }
    std::string Read(const char* name) const { return m_scratch.Read(name); }

    test::CScratchFolder m_scratch { "process" };
    // Bound to the folder inside m_scratch, so m_scratch must stay declared first.
    const std::filesystem::path& m_folder = m_scratch.Dir();
};

TEST_F(ProcessTest, ArgumentsArriveUnchanged)
{
    // The script writes each of its arguments on a line of its own; the arguments reach it
    // as separate words, never through a command line.
    const std::vector<std::wstring> argv { L"sh", L"-c", L"printf '%s\\n' \"$@\" > \"$0.out\"",
        PathOf("args"), L"two words", L"\"quoted\"", L"it's", L"$HOME;`x`", L"caf\u00E9", L"" };
    // With -c, the shell takes the first word after the script as $0, here the path that gets .out
    // appended. The six words after it are "$@"; the empty last one accounts for the bare newline
    // at the end of the expected text.
    const SpawnResult r = SpawnProcess(argv, true);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_GT(r.pid, 0);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(Read("args.out"), "two words\n\"quoted\"\nit's\n$HOME;`x`\ncaf\xC3\xA9\n\n");
}

TEST_F(ProcessTest, ExitCodes)
{
    struct Row {
        std::wstring script;
        int exitCode;
    };
    // $$ is the shell's own pid, so the last two scripts end by a signal, which is reported as 128
    // plus its number: 137 for signal 9.
    const Row rows[] = {
        { L"exit 0", 0 },
        { L"exit 3", 3 },
        { L"exit 255", 255 },
        { L"kill -9 $$", 128 + 9 },
        { L"kill -15 $$", 128 + 15 },
    };
    for (const Row& row : rows) {
        const SpawnResult r = SpawnProcess({ CommandInterpreter(), L"-c", row.script }, true);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, row.exitCode) << testing::PrintToString(row.script);
    }
}

TEST_F(ProcessTest, MissingProgramIsNotStarted)
{
    const SpawnResult r = SpawnProcess({ L"qor-no-such-program-4711", L"x" }, true);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_EQ(r.exitCode, -1);

    EXPECT_FALSE(SpawnProcess({}, true).started);
    EXPECT_EQ(SpawnProcess({}, true).error, EINVAL);
    // The explicit length 3 keeps the embedded null in the string; as a C string the argument
    // would end after the a.
    EXPECT_EQ(SpawnProcess({ L"sh", std::wstring(L"a\0b", 3) }, true).error, EINVAL);
}

TEST_F(ProcessTest, WorkingFolder)
{
    // pwd -P prints the path with symbolic links resolved, so it is compared with the canonical
    // folder.
    const SpawnResult r = SpawnProcess({ L"sh", L"-c", L"pwd -P > here.out" }, true, m_folder.wstring());
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(Read("here.out"), std::filesystem::canonical(m_folder).string() + "\n");

    const SpawnResult missing = SpawnProcess({ L"sh", L"-c", L"exit 0" }, true, PathOf("no-such-folder"));
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(ProcessTest, WithoutWaitingReturnsAtOnce)
{
    // The child blocks on a FIFO until the test opens it: the spawn must return first.
    const std::string fifo = (m_folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, and the only reader is the Read
    // below. A spawn that waited for the child would never get there.
    const SpawnResult r = SpawnProcess({ L"sh", L"-c", L"echo done > \"$0\"", PathOf("fifo") }, false);
    ASSERT_TRUE(r.started);
    EXPECT_GT(r.pid, 0);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(Read("fifo"), "done\n");
}

TEST(Process, CommandInterpreterIsTheShell)
{
    EXPECT_EQ(CommandInterpreter(), L"/bin/sh");
}

} // namespace
} // namespace qor
