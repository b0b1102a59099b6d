/*
 * Tests a log window that holds a limited number of lines and passes them on to a log file and an
 * echo stream. Each test adds lines and then checks the list, the scroll bar or the bytes written.
 * Scrolling to the end is queued and not done at once, so posted events must be processed before
 * the scroll bar is read. Files are written in scratch folders.
 */
#include "app/LogList.h"

#include <gtest/gtest.h>

#include <memory>

#include <QScrollBar>

#include "tests/support/AppFixture.h"

namespace qor::test {
namespace {

class LogListTest : public ::testing::Test {
protected:
    // Only fetches the application that main has made; none is created here.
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
    // Makes sure there is something to scroll; with a maximum of 0 the next check would hold
    // without any scrolling.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LogListTest, LogFileReceivesOnlyLaterLinesAndIsEmptiedWhenOpened)
{
    CScratchFolder folder("loglist");
    const auto path = folder / "qor.log";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the log opens the file.
    std::ofstream(path) << "old content\n";

    CLogList log;
    log.AddLine(L"before");
    const std::wstring name = path.wstring();
    ASSERT_TRUE(log.SetLogFile(&name));
    log.AddLine(L"after 1");
    // Two characters outside ASCII show that the file is UTF-8: U+00E4 becomes C3 A4 and U+20AC
    // becomes E2 82 AC.
    log.AddLine(L"\u00e4\u20ac");
    // A null name closes the file, and the result is false because no file is open afterwards.
    EXPECT_FALSE(log.SetLogFile(nullptr));
    EXPECT_FALSE(log.HasLogFile());
    log.AddLine(L"closed");
    EXPECT_EQ(ReadFile(path), "after 1\n\xC3\xA4\xE2\x82\xAC\n");
    // The list keeps all four lines, whether or not a file was open when they came.
    EXPECT_EQ(log.GetLineCount(), 4);
}

TEST_F(LogListTest, ALogFileThatCannotBeOpenedGivesNoFile)
{
    CScratchFolder folder("loglist-bad");
    const std::wstring open = (folder / "open.log").wstring();
    const std::wstring missingFolder = L"/nonexistent-folder-of-qor/x.log";
    // On a POSIX system this is a valid plain file name, so SetLogFile has to refuse it by itself.
    const std::wstring driveLetter = L"C:\\temp\\x.log";
    for (const std::wstring* bad : { &missingFolder, &driveLetter }) {
        SCOPED_TRACE(std::string(bad->begin(), bad->end()));
        CLogList log;
        // Opening empties the file, so the second pass also finds "kept" just once.
        ASSERT_TRUE(log.SetLogFile(&open));
        log.AddLine(L"kept");
        // The file that was open is closed: later lines go nowhere.
        EXPECT_FALSE(log.SetLogFile(bad));
        EXPECT_FALSE(log.HasLogFile());
        log.AddLine(L"lost");
        EXPECT_EQ(ReadFile(folder / "open.log"), "kept\n");
    }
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
    // The list must let go of the stream before the test closes it. Closing also flushes the
    // lines, so the file is read only after that.
    log.SetEcho(nullptr);
    log.AddLine(L"three");
    std::fclose(echo);
    EXPECT_EQ(ReadFile(path), "one\ntwo\n");
}

TEST_F(LogListTest, AListThatGoesBeforeItsScrollIsSafe)
{
    auto gone = std::make_unique<CLogList>();
    CLogList kept;
    for (CLogList* log : { gone.get(), &kept }) {
        log->resize(300, 200);
        log->show();
        for (int i = 1; i <= 100; ++i)
            log->AddLine(L"line " + std::to_wstring(i));
    }
    QScrollBar* bar = kept.verticalScrollBar();
    // Both scrolls wait in the queue; the first list goes before its own runs.
    ASSERT_EQ(bar->value(), 0);
    // Destroys the first list while its scroll is still queued; processing the events must then
    // skip it and still scroll the other list.
    gone.reset();
    ProcessPostedEvents();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(kept.GetLine(99), L"line 100");
}

} // namespace
} // namespace qor::test
