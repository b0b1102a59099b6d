// The debugger keeps its settings from one run of the program to the next. Each run is the
// program as qor starts it (the main window, the script library of a program folder of the
// test's own, the master shell running the script's macro main and ending the program after
// it); the script enters debug mode with a break. In the first run the user moves and resizes
// the debugger window and puts a breakpoint in the source's margin, then lets the script run
// to its end. The settings file is then in the program folder, and the second run opens the
// window where the first left it and stops at the breakpoint.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTimer>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "app/LogList.h"
#include "app/QORDlg.h"
#include "app/StartupSettings.h"
#include "interp/debug/DebugBreakpoints.h"
#include "interp/shell/ShellDebugHooks.h"
#include "interp/shell/ShellEnv.h"
#include "platform/Paths.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellFixture.h"
#include "tests/zelgraph/DisplayWorld.h"
#include "zelgraph/dialog/controls/SPStatic.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/dialog/edit/ScintillaCtrl.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor::test {
namespace {

// MSG DEBUG INIT /S holds the script before its next statement, the 0-based line 2.
constexpr const char* kScript = "[MACRO main]\n" // 0
                                "MSG DEBUG INIT /S\n" // 1
                                "@A := 1\n" // 2
                                "@B := 2\n"; // 3
constexpr int kHeldLine = 2;
constexpr int kBreakpointLine = 3;
// Where the user puts the debugger window in the first run: away from where it opens.
const QRect kMoved(200, 100, 1100, 1000);

constexpr int kContinue = 70;
constexpr int kBreakpointsView = 56;
constexpr int kBreakpointList = 10;
constexpr int kViewTitle = 6;

// The check boxes of the five flags, in the order of the settings file's flag words.
constexpr std::array<int, 5> kFlagBoxes = { 12, 22, 16, 18, 20 };

// A settings file with these flags (break on error, on warning, at end, floating trace, live
// trace), view 0, no window placements and no breakpoints: 60 bytes, laid out by hand.
std::string SettingsFile(const std::array<bool, 5>& flags)
{
    std::string bytes;
    const auto word = [&bytes](std::uint32_t w) {
        for (int b = 0; b < 4; ++b)
            bytes += static_cast<char>((w >> (8 * b)) & 0xFF);
    };
    word(0xDB0101BD);
    word((flags[0] ? 1u : 0u) | (flags[1] ? 2u : 0u));
    word(flags[2] ? 1 : 0);
    word(flags[3] ? 1 : 0);
    word(flags[4] ? 1 : 0);
    word(0); // view
    for (int i = 0; i < 8; ++i)
        word(0); // the two placements: none
    word(0); // the end of the breakpoints
    return bytes;
}

// The 4 little-endian words at byte offset of the file's bytes.
std::array<std::int32_t, 4> WordsAt(const std::string& bytes, std::size_t offset)
{
    std::array<std::int32_t, 4> words {};
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::uint32_t w = 0;
        for (std::size_t b = 0; b < 4; ++b)
            w |= std::uint32_t(static_cast<unsigned char>(bytes.at(offset + 4 * i + b))) << (8 * b);
        words[i] = static_cast<std::int32_t>(w);
    }
    return words;
}

class DebuggerSettingsWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.IsValid());
        std::error_code error;
        std::filesystem::copy_file(
            std::filesystem::path(ProgramFolder()) / "qor.lib", root / "qor.lib", error);
        ASSERT_FALSE(error) << "the script library qor.lib is built beside the test program";
        root.Write("case.qor", kScript);
        InstallRealCommands();
        CDebugBreakpoints::Instance().RemoveAll();
    }
    void TearDown() override
    {
        SetShellDebuggerFactory(nullptr);
        CDebugBreakpoints::Instance().RemoveAll();
    }

    // One run of the program with the script; act runs on the GUI thread every 10 ms while it
    // runs. True when the program ended by itself.
    bool RunProgram(const std::function<void(CQORDlg&)>& act)
    {
        CGuiServices services;
        bool ended = false;
        {
            CQORDlg dialog;
            dialog.SetHeadless(true);
            QObject::connect(&dialog, &CQORDlg::finished, [&ended](int) { ended = true; });
            dialog.ShowCentred();
            dialog.OnInitDialog({ root.Path(), JoinCommandLine({ root.File("case.qor") }) });
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!ended)
                    act(dialog);
            });
            poll.start(10);
            CDisplayWorld::PumpUntil([&ended] { return ended; });
            poll.stop();
            if (!ended)
                for (int i = 0; i < dialog.GetLog().GetLineCount(); ++i)
                    ADD_FAILURE() << "log: " << ToUtf8(dialog.GetLog().GetLine(i));
            // As the program does after its loop: the windows go before the main window.
            services.Displays().Shutdown();
        }
        // The next run is a process of its own, which starts without breakpoints.
        CDebugBreakpoints::Instance().RemoveAll();
        return ended;
    }

    // The debugger window of the run, or null.
    static CSPDisplayFrame* DebuggerWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* frame = dynamic_cast<CSPDisplayFrame*>(top);
                frame && frame->objectName() == QStringLiteral("display_QORDbgWnd"))
                return frame;
        return nullptr;
    }
    template <class T> static T* Control(int id)
    {
        CSPDisplayFrame* frame = DebuggerWindow();
        return frame ? frame->findChild<T*>(QString::number(id + 1000)) : nullptr;
    }
    static bool Usable(int id)
    {
        auto* control = Control<QWidget>(id);
        return control && control->isVisible() && control->isEnabled();
    }
    static void Click(int id) { QTest::mouseClick(Control<QPushButton>(id), Qt::LeftButton); }
    // Held before the statement of a 0-based line: Continue usable, the arrow on the line.
    static bool HeldAt(int line)
    {
        auto* source = Control<CSPEdit>(1);
        return Usable(kContinue) && source && (source->MarkersOf(line) & (1 << kMarkerCurrentLine));
    }
    static bool HasBreakpointMark(int line)
    {
        auto* source = Control<CSPEdit>(1);
        return source && (source->MarkersOf(line) & (1 << kMarkerBreakpoint));
    }
    // A click in the source list's margin beside a 0-based line.
    static void ClickMargin(int line)
    {
        CScintillaCtrl* editor = Control<CSPEdit>(1)->GetEditor();
        const int height = static_cast<int>(editor->Send(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
        const int x = editor->GetMarginWidth(0) + editor->GetMarginWidth(1) + 4;
        const int y = (line - editor->GetFirstVisibleLine()) * height + height / 2;
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(x, y));
    }
    static std::wstring Global(CQORDlg& dialog, const wchar_t* name)
    {
        CShellEnv* env = dialog.GetEnvironment();
        if (!env)
            return L"unset";
        const CriticalSectionLock hold(env->GetLock());
        return env->GetVariable(name);
    }

    CScratchFolder root { "debugger-settings" };
};

TEST_F(DebuggerSettingsWorldTest, PlaceSizeAndBreakpointsComeBackInTheNextRun)
{
    // First run: held after MSG DEBUG INIT /S, the window is moved and resized, a breakpoint
    // goes on the last line, and Continue lets the script go to the breakpoint and then on to
    // its end, which ends the program.
    int phase = 0;
    int ticks = 0;
    QRect movedTo;
    bool marked = false;
    ASSERT_TRUE(RunProgram([&](CQORDlg&) {
        if (phase == 0 && HeldAt(kHeldLine)) {
            DebuggerWindow()->setGeometry(kMoved);
            ClickMargin(kBreakpointLine);
            phase = 1;
        } else if (phase == 1 && (DebuggerWindow()->geometry() == kMoved || ++ticks > 300)) {
            // The window system reports the new geometry back; a window that never takes it
            // fails below rather than holding the script.
            movedTo = DebuggerWindow()->geometry();
            marked = HasBreakpointMark(kBreakpointLine);
            Click(kContinue);
            phase = 2;
        } else if (phase == 2 && HeldAt(kBreakpointLine)) {
            Click(kContinue);
            phase = 3;
        }
    })) << "the first run did not end; phase "
        << phase;
    ASSERT_EQ(movedTo, kMoved) << "the offscreen window did not take the place and size";
    ASSERT_TRUE(marked) << "the margin click put no breakpoint mark";
    EXPECT_EQ(phase, 3);

    // The file is in the program folder, the debugger window's placement at byte 24.
    const std::string saved = root.Read("QOr.DBg");
    ASSERT_GE(saved.size(), 60u) << "no settings file in the program folder";
    EXPECT_EQ(WordsAt(saved, 24), (std::array<std::int32_t, 4> { 200, 100, 1100, 1000 }));

    // Second run: the window opens where the first run left it, with the breakpoint's mark,
    // the breakpoints view lists it, and the script stops there.
    phase = 0;
    QRect openedAt;
    bool markedAgain = false;
    std::wstring heldA = L"unset";
    std::wstring heldB = L"unset";
    std::wstring viewTitle;
    ASSERT_TRUE(RunProgram([&](CQORDlg& dialog) {
        if (phase == 0 && HeldAt(kHeldLine)) {
            openedAt = DebuggerWindow()->geometry();
            markedAgain = HasBreakpointMark(kBreakpointLine);
            Click(kContinue);
            phase = 1;
        } else if (phase == 1 && HeldAt(kBreakpointLine)) {
            heldA = Global(dialog, L"A");
            heldB = Global(dialog, L"B");
            Click(kBreakpointsView);
            phase = 2;
        } else if (phase == 2 && Usable(kBreakpointList)) {
            if (auto* title = Control<CSPStatic>(kViewTitle))
                viewTitle = title->GetText();
            Click(kContinue);
            phase = 3;
        }
    })) << "the second run did not end; phase "
        << phase;
    EXPECT_EQ(openedAt, kMoved);
    EXPECT_TRUE(markedAgain) << "the breakpoint's mark is missing";
    EXPECT_EQ(heldA, L"1");
    EXPECT_EQ(heldB, L"") << "the script did not stop at the breakpoint";
    EXPECT_EQ(viewTitle, L"Break Points (1)");
    EXPECT_EQ(phase, 3);
}

// The debugger opens with the flags of the settings file, and its five check boxes show them.
TEST_F(DebuggerSettingsWorldTest, TheCheckBoxesShowTheFlagsOfTheSettingsFile)
{
    // Between them the cases tick and untick every box.
    const std::array<std::array<bool, 5>, 3> cases = { {
        { true, false, true, false, true },
        { false, true, false, true, false },
        { true, true, true, true, true },
    } };
    for (const std::array<bool, 5>& flags : cases) {
        root.Write("QOr.DBg", SettingsFile(flags));
        std::array<bool, 5> shown {};
        bool read = false;
        int ticks = 0;
        // Held after MSG DEBUG INIT /S: the boxes are read once they show the flags (or after
        // a second, when they do not), then every break (at the end too, with break at end)
        // is continued.
        ASSERT_TRUE(RunProgram([&](CQORDlg&) {
            if (!read && HeldAt(kHeldLine)) {
                for (std::size_t i = 0; i < kFlagBoxes.size(); ++i) {
                    auto* box = Control<QCheckBox>(kFlagBoxes[i]);
                    shown[i] = box && box->isChecked();
                }
                if (shown != flags && ++ticks < 100)
                    return;
                read = true;
                Click(kContinue);
            } else if (read && Usable(kContinue)) {
                Click(kContinue);
            }
        })) << "the run did not end";
        ASSERT_TRUE(read) << "the script was never held";
        for (std::size_t i = 0; i < kFlagBoxes.size(); ++i)
            EXPECT_EQ(shown[i], flags[i])
                << "check box " << kFlagBoxes[i] << " in case " << (&flags - cases.data());
    }
}

} // namespace
} // namespace qor::test
