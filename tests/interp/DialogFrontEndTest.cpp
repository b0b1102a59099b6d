// The debugger's window over script dialogs, without a GUI: it refuses to open without the
// debugger object or its window, and the trace lines pass through the trace table, whose
// selection vExe follows the output line limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/debug/DialogFrontEnd.h"
#include "interp/debug/ShellDebug.h"
#include "runtime/items/ShellTable.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

constexpr const char* kSource = "[CLASS DebugUI]\n"
                                "public_DlgItem:\n"
                                "EXIT\n";

class DialogFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("ui.qor", kSource);
        ASSERT_TRUE(world.env->LoadSourceFile(folder.File("ui.qor"), nullptr, false, nullptr));
    }
    int TraceEntries()
    {
        auto* table = FindItem<CShellTable>(*world.shell, L"exe");
        if (!table)
            return -1;
        const CShellTableLock lock(*table);
        return table->CountEntries(false);
    }

    test::CPromptGuard prompts;
    test::CScratchFolder folder;
    test::SInterpreterWorld world;
};

TEST_F(DialogFrontEndTest, OpenNeedsTheDebuggerObjectAndItsWindow)
{
    CShellDebug debug(*world.shell, nullptr, L"");
    CDialogFrontEnd frontEnd;
    EXPECT_FALSE(frontEnd.Open(debug)) << "no iDebugObject";
    world.Run(L"NEW INSTANCE iDebugObject DebugUI");
    EXPECT_FALSE(frontEnd.Open(debug)) << "iDlg names nothing";
    world.Run(L"iDebugObject[iDlg] := nosuchdialog");
    EXPECT_FALSE(frontEnd.Open(debug)) << "iDlg names no MENU item";
}

TEST_F(DialogFrontEndTest, TraceLinesKeepTheLimitAndEmptyTheTable)
{
    for (const wchar_t* text :
        { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE exe", L"iDebugObject[iExe] := exe" })
        world.Run(text);
    CShellDebug debug(*world.shell, nullptr, L"");
    debug.SetOutputLineLimit(3);
    CDialogFrontEnd frontEnd;
    // Five lines are appended (vExe 4, the last one's index); the limit of 3 drops the first
    // two, so vExe counts down to 2; once shown the table is emptied.
    frontEnd.ShowTrace(debug, { L"l1", L"l2", L"l3", L"l4", L"l5" });
    EXPECT_EQ(debug.GetDialogVariable(L"vExe"), L"2");
    EXPECT_EQ(TraceEntries(), 0);
}

TEST_F(DialogFrontEndTest, WindowsThatAreNotThereNeitherGiveNorTakeAPlacement)
{
    world.Run(L"NEW INSTANCE iDebugObject DebugUI");
    world.Run(L"iDebugObject[iDlg] := nosuchdialog");
    CShellDebug debug(*world.shell, nullptr, L"");
    CDialogFrontEnd frontEnd;
    for (const int window : { CDebugFrontEnd::kDebugWindow, CDebugFrontEnd::kTraceWindow, 0 }) {
        SDebugPlacement placement { 1, 2, 300, 400 };
        EXPECT_FALSE(frontEnd.AccessPlacement(debug, window, placement, false)) << window;
        EXPECT_EQ(placement.width, 300) << "the placement is left as it was";
        EXPECT_FALSE(frontEnd.AccessPlacement(debug, window, placement, true)) << window;
    }
}

} // namespace
} // namespace qor
