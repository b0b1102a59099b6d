/*
 * Checks how a reply of key=value lines becomes shell variables, each named by a prefix followed
 * by the key in capitals, and how a whole check makes its two requests. The first tests hand text
 * straight to ApplyUpdateReply; the later ones give RunUpdateCheck a base URL, mostly that of a
 * loopback server, and read the outcome from the variables of the same environment.
 */
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "interp/shell/ShellEnv.h"
#include "ipc/http/UpdateCheck.h"
#include "platform/Text.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

class UpdateCheckTest : public ::testing::Test {
protected:
    test::CRecordingMainWindow window;
    // Takes a pointer to window, so window has to be declared first: it is then built before env
    // and destroyed after it.
    CShellEnv env { &window };
};

TEST_F(UpdateCheckTest, KnownKeysSetTheirVariables)
{
    // A value starts after the first equals sign, so notes=a=b gives a=b. Lines may end in CR LF
    // or LF, and the last needs no ending.
    ApplyUpdateReply(env.GetVariables(),
        "date=2026-01-02\r\nnotes=a=b\nrevision=7\nurl=u\nversion=5.1.2\ndescription=d", L"BUGFIX");
    EXPECT_EQ(env.GetVariable(L"BUGFIXDATE"), L"2026-01-02");
    EXPECT_EQ(env.GetVariable(L"BUGFIXNOTES"), L"a=b");
    EXPECT_EQ(env.GetVariable(L"BUGFIXREVISION"), L"7");
    EXPECT_EQ(env.GetVariable(L"BUGFIXURL"), L"u");
    EXPECT_EQ(env.GetVariable(L"BUGFIXVERSION"), L"5.1.2");
    EXPECT_EQ(env.GetVariable(L"BUGFIXDESCRIPTION"), L"d");
}

TEST_F(UpdateCheckTest, AnUnknownKeyEndsTheReply)
{
    // Keys are matched with their case: Date is not date, so reading stops there and version=1 is
    // not reached.
    ApplyUpdateReply(env.GetVariables(), "Date=x\nversion=1", L"LATEST");
    EXPECT_EQ(env.GetVariable(L"LATESTVERSION"), L"");
    // What came before the unknown key stays set: version=2 is kept, date=3 is dropped.
    ApplyUpdateReply(env.GetVariables(), "version=2\nbogus\ndate=3", L"LATEST");
    EXPECT_EQ(env.GetVariable(L"LATESTVERSION"), L"2");
    EXPECT_EQ(env.GetVariable(L"LATESTDATE"), L"");
}

TEST_F(UpdateCheckTest, NoServerOrAnUnreachableOneSetsNothing)
{
    RunUpdateCheck(env.GetVariables(), L"");
    RunUpdateCheck(env.GetVariables(), L"http://127.0.0.1:1");
    EXPECT_EQ(env.GetVariable(L"BUGFIXVERSION"), L"");
    EXPECT_EQ(env.GetVariable(L"LATESTVERSION"), L"");
}

TEST_F(UpdateCheckTest, TheSecondRequestFollowsAFailedFirst)
{
    test::CLoopbackServer server;
    ASSERT_TRUE(server.Running());
    // Under this path the first document yields no version, yet the second is still requested and
    // sets 7.0.
    RunUpdateCheck(env.GetVariables(), FromUtf8(server.Url() + "/upd2"));
    EXPECT_EQ(env.GetVariable(L"BUGFIXVERSION"), L"");
    EXPECT_EQ(env.GetVariable(L"LATESTVERSION"), L"7.0");
}

TEST_F(UpdateCheckTest, BothDocumentsOfTheRunningRelease)
{
    test::CLoopbackServer server;
    ASSERT_TRUE(server.Running());
    RunUpdateCheck(env.GetVariables(), FromUtf8(server.Url() + "/upd"));
    EXPECT_EQ(env.GetVariable(L"BUGFIXVERSION"), L"5.1.2.10100");
    EXPECT_EQ(env.GetVariable(L"BUGFIXNOTES"), L"");
    EXPECT_EQ(env.GetVariable(L"LATESTDESCRIPTION"), L"the next release");
}

} // namespace
} // namespace qor
