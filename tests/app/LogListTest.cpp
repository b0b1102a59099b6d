#include "app/LogList.h"

#include <gtest/gtest.h>

#include <memory>

#include <QScrollBar>

#include "tests/support/AppFixture.h"

namespace qor::test {
namespace {

class LogListTest : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
};

TEST_F(LogListTest, KeepsTheLast500LinesAndShowsTheLast)
{
    CLogList log;
    log.resize(300, 200);
    log.show();
    for (int i = 1; i <= 501; ++i)
        log.AddLine(L"line " + std::to_wstring(i));
    ProcessPostedEvents();
    ASSERT_EQ(log.GetLineCount(), 500);
    EXPECT_EQ(log.GetLine(0), L"line 2");
    EXPECT_EQ(log.GetLine(499), L"line 501");
    QScrollBar* bar = log.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LogListTest, LogFileReceivesOnlyLaterLinesAndIsEmptiedWhenOpened)
{
    CScratchFolder folder("loglist");
    const auto path = folder / "qor.log";
    std::ofstream(path) << "old content\n";

    CLogList log;
    log.AddLine(L"before");
    const std::wstring name = path.wstring();
    ASSERT_TRUE(log.SetLogFile(&name));
    log.AddLine(L"after 1");
    log.AddLine(L"\u00e4\u20ac");
    EXPECT_FALSE(log.SetLogFile(nullptr));
    log.AddLine(L"closed");
    EXPECT_EQ(ReadFile(path), "after 1\n\xC3\xA4\xE2\x82\xAC\n");
    EXPECT_EQ(log.GetLineCount(), 4);
}

TEST_F(LogListTest, ALogFileThatCannotBeOpenedGivesNoFile)
{
    CLogList log;
    const std::wstring missingFolder = L"/nonexistent-folder-of-qor/x.log";
    EXPECT_FALSE(log.SetLogFile(&missingFolder));
    EXPECT_FALSE(log.HasLogFile());
    const std::wstring driveLetter = L"C:\\temp\\x.log";
    EXPECT_FALSE(log.SetLogFile(&driveLetter));
}

TEST_F(LogListTest, EchoStreamGetsEveryLine)
{
    CScratchFolder folder("echo");
    const auto path = folder / "echo.txt";
    std::FILE* echo = std::fopen(path.c_str(), "w");
    ASSERT_NE(echo, nullptr);
    CLogList log;
    log.SetEcho(echo);
    log.AddLine(L"one");
    log.AddLine(L"two");
    log.SetEcho(nullptr);
    log.AddLine(L"three");
    std::fclose(echo);
    EXPECT_EQ(ReadFile(path), "one\ntwo\n");
}

TEST_F(LogListTest, AListThatGoesBeforeItsScrollIsSafe)
{
    auto log = std::make_unique<CLogList>();
    log->show();
    log->AddLine(L"last words");
    log.reset();
    ProcessPostedEvents();
    SUCCEED();
}

} // namespace
} // namespace qor::test
