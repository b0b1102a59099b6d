// Start-up and closing of the main window with the real environment, the script library
// built beside the test program, and the master shell serving the window.
#include "app/QORDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <QElapsedTimer>

#include "app/LogList.h"
#include "app/ProgramRestart.h"
#include "app/StartupSettings.h"
#include "interp/shell/ShellEnv.h"
#include "tests/support/AppFixture.h"

namespace qor::test {
namespace {

constexpr int kHangGuardMs = 30000;

// Runs the event loop until done() holds; false when the guard time ran out first.
bool RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kHangGuardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool LogHas(CQORDlg& dialog, const std::wstring& line)
{
    for (int i = 0; i < dialog.GetLog().GetLineCount(); ++i)
        if (dialog.GetLog().GetLine(i) == line)
            return true;
    return false;
}

constexpr const char* kMarkerVariable = "QOR_TEST_RESTART_MARKER";

// The restarted program: a test binary started again by the restart test only leaves the
// marker, one line per argument it got, and ends before any test runs (so the probe is no
// test of its own).
const bool kRestartedProbe = [] {
    const char* marker = std::getenv(kMarkerVariable);
    if (!marker)
        return false;
    std::ifstream command("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    std::getline(command, argument, '\0'); // the program
    std::string lines;
    while (std::getline(command, argument, '\0'))
        lines += argument + '\n';
    std::ofstream(std::string(marker) + ".part") << lines;
    // Whole or not at all for the test that waits for it.
    std::rename((std::string(marker) + ".part").c_str(), marker);
    std::_Exit(0);
}();

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

class QORDlgInitTest : public ::testing::Test {
protected:
    QApplication& app = TestApplication();
    CScratchFolder folder { "dlginit" };
    std::vector<int> finished;
};

TEST_F(QORDlgInitTest, InteractiveMasterShellClosesTheWindowAndRestarts)
{
    const auto marker = folder / "restarted";
    ASSERT_EQ(setenv(kMarkerVariable, marker.c_str(), 1), 0);

    CQORDlg dialog;
    QObject::connect(&dialog, &CQORDlg::finished, [this](int status) { finished.push_back(status); });
    dialog.SetRestartOptions({ L"-platform", L"offscreen" });
    dialog.ShowCentred();
    dialog.OnInitDialog({ ProgramFolder(), L"" });
    ASSERT_TRUE(dialog.IsMasterShellStarted());
    ASSERT_TRUE(RunUntil([&] {
        return LogHas(
            dialog, L"QOR is ready. To run a script, start qor with the script file and its arguments.");
    }));
    CShellEnv* env = dialog.GetEnvironment();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetVariable(L"OSVER"), L"0A00");
    EXPECT_EQ(env->GetVariable(L"ROOT"), ProgramFolder());
    EXPECT_FALSE(env->GetVariable(L"MASTER").empty());

    // Minimising becomes an event; the master shell minimises the window.
    dialog.showMinimized();
    EXPECT_TRUE(RunUntil([&] { return dialog.GetWindowState().showState == MAINSHOW_MINIMIZED; }));

    env->SetVariable(L"RESTART", L"1");
    dialog.close();
    ASSERT_TRUE(RunUntil([&] { return !finished.empty(); })) << "the master shell did not end";
    EXPECT_EQ(finished, std::vector<int> { 0 });
    EXPECT_EQ(dialog.GetEnvironment(), nullptr);
    EXPECT_TRUE(RunUntil([&] { return std::filesystem::exists(marker); }))
        << "the program was not started again";
    EXPECT_EQ(ReadFile(marker), "-platform\noffscreen\n") << "the restarted program's arguments";
    unsetenv(kMarkerVariable);
}

TEST_F(QORDlgInitTest, AFolderWithoutLibraryGivesNoMasterShell)
{
    CQORDlg dialog;
    QObject::connect(&dialog, &CQORDlg::finished, [this](int status) { finished.push_back(status); });
    dialog.SetHeadless(true);
    dialog.OnInitDialog({ folder.Path(), L"" });
    EXPECT_FALSE(dialog.IsMasterShellStarted());
    EXPECT_EQ(finished, std::vector<int> { CQORDlg::kStartupFailedStatus });
    EXPECT_TRUE(LogHas(dialog, L"open file '" + (folder / "stdlib.qor").wstring() + L"' failed"));
}

} // namespace
} // namespace qor::test
