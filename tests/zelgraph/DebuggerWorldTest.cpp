// The script debugger's window made of a script dialog: MSG DEBUG STEP opens it and holds
// the script before its next statement until the window's Continue button is pressed; the
// button's event is the debugger's, so the script's queue gets DEBUGMSG instead of it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "interp/debug/DialogFrontEnd.h"
#include "interp/shell/ShellEnv.h"
#include "tests/zelgraph/DisplayWorld.h"

namespace qor::test {
namespace {

constexpr const wchar_t* kSource = L"[MACRO main]\n"
                                   L"MSG DEBUG STEP\n"
                                   L"@A := 1\n"
                                   L"@B := 2\n"
                                   L"[CLASS DebugUI]\n"
                                   L"public_DlgItem:\n"
                                   L"EXIT\n";

class DebuggerWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallShellDebugger([](CShell&) { return std::make_unique<CDialogFrontEnd>(); });
        ASSERT_TRUE(world.Load(kSource));
        ASSERT_EQ(world.Run(L"NEW DISPLAY dd Debugger 0 /S=D /D=A\n"
                            L"NEW MENU dbg dd\n"
                            L"dbg 70 BUTTON 1 1 Continue\n"
                            L"dbg HIDDEN\n"
                            L"NEW INSTANCE iDebugObject DebugUI\n"
                            L"iDebugObject[iDlg] := dbg"),
            L"0");
        // The debugger a shell gets when it enters debug mode (MSG DEBUG INIT, Ctrl+D twice).
        bool created = false;
        world.OnShell([&](CShell& shell) { created = shell.CreateDebugger(); });
        ASSERT_TRUE(created);
    }
    void TearDown() override { SetShellDebuggerFactory(nullptr); }
    // A global variable read from the GUI thread while the script may be held.
    std::wstring Global(const wchar_t* name)
    {
        CShellEnv& env = *world.Shell().GetEnv();
        const CriticalSectionLock hold(env.GetLock());
        return env.GetVariable(name);
    }

    CDisplayWorld world;
};

TEST_F(DebuggerWorldTest, StepHoldsTheScriptUntilContinue)
{
    auto* button = world.Find<QPushButton>(QStringLiteral("1070"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    // Once the window shows, the user presses Continue; the script must still be held then.
    bool pressed = false;
    std::wstring heldA = L"unset";
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || !button->isVisible() || !button->isEnabled())
            return;
        pressed = true;
        heldA = Global(L"A");
        QTest::mouseClick(button, Qt::LeftButton);
    });
    poll.start(10);
    world.Run(L"main");
    poll.stop();
    EXPECT_TRUE(pressed) << "the debugger window never showed";
    EXPECT_EQ(heldA, L"") << "the statement after MSG DEBUG STEP ran before Continue";
    EXPECT_EQ(world.Variable(L"@A"), L"1");
    EXPECT_EQ(world.Variable(L"@B"), L"2");
    EXPECT_TRUE(world.WaitForEvent(L"DEBUGMSG"));
    for (const std::wstring& text : world.Events())
        EXPECT_EQ(text.find(L"COMMAND 70"), std::wstring::npos) << "the button's event reached the script";
}

} // namespace
} // namespace qor::test
