/*
 * Drives the main window the way scripts do: tests post log and control messages, let
 * ProcessPostedEvents carry them out on the GUI thread, then read the log, menu, window state or
 * pixels. The fixture replaces the route to the master shell with a recorder, so the vector posted
 * holds the events the window sent and stays empty when it sent none. Posting only queues a
 * message, so a check placed before ProcessPostedEvents sees what was asked for, and one after it
 * sees what was done.
 */
#include "app/QORDlg.h"

#include <gtest/gtest.h>

#include <thread>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include "app/LogList.h"
#include "app/ScriptMenu.h"
#include "base/shell/ShellMessages.h"
#include "platform/QueueHandOver.h"
#include "tests/support/AppFixture.h"

namespace qor::test {
namespace {

class QORDlgTest : public ::testing::Test {
protected:
    // The recorder goes in before each test body, so a check that posted is empty covers the whole
    // test.
    void SetUp() override
    {
        dialog.SetMasterPoster(
            [this](std::uint32_t message, WPARAM data) { posted.emplace_back(message, data); });
    }

    // wParam 0 adds the line to what is there; wParam 1 would empty the log first.
    void Log(const std::wstring& line) { dialog.PostMessage(MakeMessage(UWM_LOG_MESSAGE, 0, 0, line)); }
    void Control(WPARAM action, LPARAM lParam = 0)
    {
        dialog.PostMessage(Message { UWM_MAIN_WINDOW_CONTROL, action, lParam, nullptr });
    }
    // T is taken by value and moved into the message. A braced list has no type to deduce, so
    // callers write std::vector<std::wstring> out in full.
    template <class T> void ControlWith(WPARAM action, T payload)
    {
        dialog.PostMessage(MakeMessage(UWM_MAIN_WINDOW_CONTROL, action, 0, std::move(payload)));
    }

    QApplication& app = TestApplication(); // before the first widget
    CQORDlg dialog;
    std::vector<std::pair<std::uint32_t, WPARAM>> posted;
};

TEST_F(QORDlgTest, LogMessagesFromAnyThreadKeepTheLast500Lines)
{
    std::thread poster([this] {
        for (int i = 1; i <= 501; ++i)
            Log(L"line " + std::to_wstring(i));
    });
    // Joining first puts all 501 messages in the queue before the GUI thread handles them here.
    poster.join();
    ProcessPostedEvents();
    ASSERT_EQ(dialog.GetLog().GetLineCount(), 500);
    EXPECT_EQ(dialog.GetLog().GetLine(0), L"line 2");
    EXPECT_EQ(dialog.GetLog().GetLine(499), L"line 501");

    // wParam 1 clears; a clear without a line adds nothing.
    dialog.PostMessage(Message { UWM_LOG_MESSAGE, 1, 0, nullptr });
    ProcessPostedEvents();
    EXPECT_EQ(dialog.GetLog().GetLineCount(), 0);
    dialog.PostMessage(MakeMessage(UWM_LOG_MESSAGE, 1, 0, std::wstring(L"fresh")));
    ProcessPostedEvents();
    ASSERT_EQ(dialog.GetLog().GetLineCount(), 1);
    EXPECT_EQ(dialog.GetLog().GetLine(0), L"fresh");
}

TEST_F(QORDlgTest, ABuiltMenuPostsPopupTimesHundredPlusItemToTheMasterShell)
{
    // The first word is the popup's title and the star is a separator, which takes no item number.
    // Edit is popup 1 and Paste its item 1, both counted from 0, so choosing Paste posts 1 * 100 +
    // 1 = 101.
    ControlWith(MAINWINDOW_ADD_POPUP, std::vector<std::wstring> { L"File", L"Open", L"*", L"Save", L"Quit" });
    ControlWith(MAINWINDOW_ADD_POPUP, std::vector<std::wstring> { L"Edit", L"Copy", L"Paste" });
    Control(MAINWINDOW_BUILD_MENU);
    ProcessPostedEvents();
    ASSERT_TRUE(dialog.GetScriptMenu().IsBuilt());

    QAction* paste = nullptr;
    // Edit has no separator, so the action's position in the popup equals its item number; in File
    // the star would shift the positions after it.
    for (QAction* top : dialog.menuBar()->actions())
        if (top->text() == "Edit")
            paste = top->menu()->actions().at(1);
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, UWM_SHELL_POPUP);
    EXPECT_EQ(posted[0].second, 101u);

    Control(MAINWINDOW_CLEAR_MENU);
    ProcessPostedEvents();
    EXPECT_FALSE(dialog.GetScriptMenu().IsBuilt());
    // 1104 was the command id of Paste, the fifth item counted from 1100. With the menu cleared it
    // no longer leads to an item, so posted keeps its single entry.
    dialog.OnMenuCommand(1104);
    EXPECT_EQ(posted.size(), 1u) << "no menu, no event";
}

TEST_F(QORDlgTest, LogFileActionOpensAndClosesTheFile)
{
    CScratchFolder folder("dlglog");
    const auto path = folder / "session.log";
    // Log lines and log file actions share one queue and are handled in order. Only the line
    // posted between opening and closing reaches the file, although nothing is processed until all
    // five messages are posted.
    Log(L"not in the file");
    ControlWith(MAINWINDOW_LOG_FILE, path.wstring());
    Log(L"in the file");
    // The same action closes the file when it comes without a path.
    Control(MAINWINDOW_LOG_FILE);
    Log(L"closed again");
    ProcessPostedEvents();
    EXPECT_EQ(ReadFile(path), "in the file\n");
}

TEST_F(QORDlgTest, UnknownControlActionsDoNothing)
{
    // The log line posted behind the unknown action shows that the queue is still served after it.
    Control(17);
    Log(L"still here");
    ProcessPostedEvents();
    EXPECT_EQ(dialog.GetLog().GetLineCount(), 1);
    EXPECT_TRUE(posted.empty());
}

TEST_F(QORDlgTest, WindowStateAndTitleAreReportedAndSetFromOtherThreads)
{
    dialog.ShowCentred();
    ProcessPostedEvents();
    SMainWindowState state = dialog.GetWindowState();
    EXPECT_EQ(state.windowState, MAINSTATE_ENABLED);
    EXPECT_EQ(state.showState, MAINSHOW_RESTORED);
    EXPECT_EQ(state.title, L"QOr");

    // After the join nothing has been processed yet, but the report already gives the new title
    // and placement. The widget's own windowTitle is checked only after ProcessPostedEvents.
    std::thread other([this] {
        dialog.SetTitle(L"My analysis");
        dialog.SetPlacement(40, 50, 320, 240);
    });
    other.join();
    state = dialog.GetWindowState();
    EXPECT_EQ(state.title, L"My analysis");
    EXPECT_EQ(state.x, 40);
    EXPECT_EQ(state.width, 320);
    ProcessPostedEvents();
    EXPECT_EQ(dialog.windowTitle(), "My analysis");
    state = dialog.GetWindowState();
    EXPECT_EQ(state.width, 320);
    EXPECT_EQ(state.height, 240);

    // Hiding (MSG NOMAIN) shows in the report.
    Control(MAINWINDOW_HIDE);
    EXPECT_EQ(dialog.GetWindowState().windowState, MAINSTATE_HIDDEN) << "reported before it is carried out";
    ProcessPostedEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetWindowState().windowState, MAINSTATE_HIDDEN);
    // MAIN with states: visible and maximized.
    Control(MAINWINDOW_SHOW, (MAINSTATE_ENABLED + 1) | (MAINSHOW_MAXIMIZED + 1) << 4);
    // In the lParam above, each state is stored one higher than its constant, the window state in
    // the low bits and the show state four bits up. The shift binds tighter than the bitwise or,
    // so only the second sum is shifted.
    ProcessPostedEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(posted.empty()) << "changes made for a script are no events";
}

TEST_F(QORDlgTest, AStateAskedForIsReportedUntilTheWindowHasCarriedItOut)
{
    dialog.ShowCentred();
    ProcessPostedEvents();
    // A script hides the window and shows it maximized again before the GUI thread has done
    // either: carrying out the hiding (the window reports itself hidden) must not take back
    // the state asked for last.
    SMainWindowState between;
    Control(MAINWINDOW_HIDE);
    // This call is queued between hiding and showing, so it reads the state at the moment the
    // window is hidden but not yet shown again. It must already give the enabled, maximized state
    // that was asked for last.
    PostCall(&dialog, [this, &between] { between = dialog.GetWindowState(); });
    Control(MAINWINDOW_SHOW, (MAINSTATE_ENABLED + 1) | (MAINSHOW_MAXIMIZED + 1) << 4);
    ProcessPostedEvents();
    EXPECT_EQ(between.windowState, MAINSTATE_ENABLED);
    EXPECT_EQ(between.showState, MAINSHOW_MAXIMIZED);
    // Once all is carried out the window's own state is reported.
    EXPECT_TRUE(dialog.isVisible());
    const SMainWindowState after = dialog.GetWindowState();
    EXPECT_EQ(after.windowState, MAINSTATE_ENABLED);
    EXPECT_EQ(after.showState, MAINSHOW_MAXIMIZED);
}

TEST_F(QORDlgTest, ClosingWithoutAnEnvironmentEndsTheDialog)
{
    dialog.ShowCentred();
    std::vector<int> finished;
    QObject::connect(&dialog, &CQORDlg::finished, [&finished](int status) { finished.push_back(status); });
    // With no environment there is no master shell to ask, so close() ends the dialog at once with
    // status 0; no events need processing before the check.
    dialog.close();
    EXPECT_EQ(finished, std::vector<int> { 0 });
    EXPECT_TRUE(posted.empty());
}

TEST_F(QORDlgTest, TheWindowIconIsDrawnWhenAskedFor)
{
    const QIcon icon = dialog.windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Asking for a pixmap of a given size is what makes the icon draw itself.
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The program's blue square with a white letter in its middle.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x20, 0x40, 0x80));
    bool white = false;
    // Scans the middle 16 by 16 pixels and stops at the first bright one. The blue background has
    // a lightness of (128 + 32) / 2 = 80, so only the letter can pass 200.
    for (int x = 8; x < 24 && !white; ++x)
        for (int y = 8; y < 24 && !white; ++y)
            white = image.pixelColor(x, y).lightness() > 200;
    EXPECT_TRUE(white);
}

// Counts the paint events a widget receives.
class CPaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget. Returning true would swallow the
        // paint and change the behaviour being measured.
        return false;
    }
};

TEST_F(QORDlgTest, AWindowWithoutADisplayIsPlacedAsOneWithButNotPainted)
{
    CQORDlg painted;
    // Only the fixture's dialog is made headless; the second window is the yardstick for placement
    // and painting.
    for (CQORDlg* window : { &dialog, &painted })
        window->SetHeadless(window == &dialog);
    CPaintCounter headlessPaints, displayPaints;
    // A scroll area draws its contents on the viewport, so that is where the paint events arrive.
    // Qt drops a filter when the filter object is destroyed, so the local counters may go before
    // the fixture's dialog.
    dialog.GetLog().viewport()->installEventFilter(&headlessPaints);
    painted.GetLog().viewport()->installEventFilter(&displayPaints);
    for (CQORDlg* window : { &dialog, &painted }) {
        window->ShowCentred();
        window->GetLog().AddLine(L"a line to draw");
    }
    // Several rounds, because handling one event can post others, such as the update that follows
    // a resize.
    for (int i = 0; i < 5; ++i)
        ProcessPostedEvents();
    EXPECT_EQ(dialog.geometry(), painted.geometry());
    EXPECT_EQ(dialog.frameGeometry(), painted.frameGeometry());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetWindowState().windowState, painted.GetWindowState().windowState);
    EXPECT_GT(displayPaints.paints, 0);
    EXPECT_EQ(headlessPaints.paints, 0);
    // With a display again the window paints.
    dialog.SetHeadless(false);
    dialog.GetLog().AddLine(L"another line");
    for (int i = 0; i < 5; ++i)
        ProcessPostedEvents();
    // The same counter that stayed at 0 now rises, which also proves that the filter was in place
    // all along.
    EXPECT_GT(headlessPaints.paints, 0);
}

} // namespace
} // namespace qor::test
