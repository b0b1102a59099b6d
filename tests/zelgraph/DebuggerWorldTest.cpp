// The script debugger's window made of a script dialog: MSG DEBUG STEP opens it and holds
// the script before its next statement until the window's Continue button is pressed; the
// button's event is the debugger's, so the script's queue gets DEBUGMSG instead of it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sstream>

#include "interp/debug/DebugBreakpoints.h"
#include "interp/debug/DialogFrontEnd.h"
#include "interp/debug/ShellDebug.h"
#include "interp/shell/ShellEnv.h"
#include "interp/shell/StatementInterpreter.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/DisplayWorld.h"
#include "tests/zelgraph/ListTextsWhole.h"
#include "zelgraph/dialog/controls/SPStatic.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/dialog/edit/ScintillaCtrl.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
#include "zelgraph/display/SPDisplayFrame.h"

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

// ---- The debugger's windows as the script library builds them -------------------------

// The script's lines as the source list must show them; line 3 (1-based) is the statement
// after MSG DEBUG STEP, where the debugger holds the script.
const std::vector<std::wstring> kScriptLines = {
    L"[MACRO main]",
    L"MSG DEBUG STEP",
    L"@A := 1",
    L"@B := 2",
};

// What a user does first once a window shows: act runs at each widget's show event until it
// reports that it has done its part. The shell that shows the window is still held in its
// show request then, so whatever the shell writes into the window afterwards comes after act.
class CWhenShown : public QObject {
public:
    explicit CWhenShown(std::function<bool()> act)
        : m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~CWhenShown() override { qApp->removeEventFilter(this); }
    CWhenShown(const CWhenShown&) = delete;
    CWhenShown& operator=(const CWhenShown&) = delete;
    bool Done() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Show)
            m_done = m_act();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_act;
    bool m_done = false;
};

std::wstring ReadLibrarySource(const char* name)
{
    std::ifstream file(std::string(QOR_SCRIPTLIB_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return FromUtf8(bytes.str());
}

class DebuggerScriptWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        LoadLibrary();
        if (HasFatalFailure())
            return;
        // Debug mode as the shell enters it (MSG DEBUG INIT): the DEBUG macro first, then
        // the debugger.
        bool entered = false;
        world.OnShell([&](CShell& shell) {
            entered = CStatementInterpreter::Instance().EnterDebugMode(shell, false, nullptr, -1)
                && shell.GetDebugger() != nullptr;
        });
        ASSERT_TRUE(entered);
    }
    // The script library's debugger and the test's script, loaded in a shell without debugger.
    void LoadLibrary()
    {
        InstallShellDebugger([](CShell&) { return std::make_unique<CDialogFrontEnd>(); });
        const std::wstring library = ReadLibrarySource("debugger.qor");
        ASSERT_FALSE(library.empty());
        ASSERT_TRUE(world.Load(library));
        std::wstring script;
        for (const std::wstring& line : kScriptLines)
            script += line + L"\n";
        ASSERT_TRUE(world.Load(script));
        // The debugger keeps its settings file in the program folder: a folder of the test's
        // own, so that no breakpoint of another run comes back.
        ASSERT_TRUE(root.IsValid());
        CDebugBreakpoints::Instance().RemoveAll();
        world.OnShell([&](CShell& shell) { shell.GetEnv()->SetVariable(L"ROOT", root.Path()); });
    }
    void TearDown() override
    {
        SetShellDebuggerFactory(nullptr);
        CDebugBreakpoints::Instance().RemoveAll();
    }

    // Control id of the window of a display, or null.
    template <class T> T* Control(const wchar_t* display, int id)
    {
        auto* frame = world.Find<CSPDisplayFrame>(QString::fromWCharArray(display));
        return frame ? frame->findChild<T*>(QString::number(id + 1000)) : nullptr;
    }
    bool Shown(int id)
    {
        auto* control = Control<QWidget>(L"display_QORDbgWnd", id);
        return control && control->isVisible();
    }
    bool Usable(int id)
    {
        auto* control = Control<QWidget>(L"display_QORDbgWnd", id);
        return control && control->isVisible() && control->isEnabled();
    }
    void Click(int id) { QTest::mouseClick(Control<QPushButton>(L"display_QORDbgWnd", id), Qt::LeftButton); }
    // The entries of a table of the shell, read while the shell is held in the debugger.
    std::vector<std::wstring> Rows(const wchar_t* name)
    {
        std::vector<std::wstring> rows;
        auto* table = FindItem<CShellTable>(world.Shell(), name);
        if (!table)
            return rows;
        const CShellTableLock lock(*table);
        for (int i = 0; i < table->GetNumEntries(); ++i) {
            int entry = 0;
            std::wstring text;
            if (table->MapIndex(entry, i) && table->GetText(entry, 0, text))
                rows.push_back(text);
        }
        return rows;
    }
    std::wstring Member(const wchar_t* name) { return world.Variable(std::wstring(L"iDebugObject.") + name); }
    // Runs one of the debugger's sub-dialogs on the shell, the way the debugger runs them,
    // while answer (when given) drives the window it shows from the GUI thread.
    bool RunDialogMacro(
        const wchar_t* macro, const std::wstring& argument, const std::function<bool()>& answer = {})
    {
        bool ran = false;
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (answer && !answered)
                answered = answer();
        });
        poll.start(10);
        world.OnShell([&](CShell& shell) {
            if (auto* debug = dynamic_cast<CShellDebug*>(shell.GetDebugger()))
                ran = debug->RunDialogMacro(macro, &argument);
        });
        poll.stop();
        EXPECT_TRUE(answered || !answer) << "the sub-dialog never showed";
        return ran;
    }

    // Runs a sub-dialog that asks for a text: typed is typed into the box the moment the
    // question window shows, and Okay is pressed afterwards.
    bool AnswerAsk(const wchar_t* macro, const std::wstring& argument, const std::wstring& typed)
    {
        const CWhenShown typing([&] {
            auto* box = Control<CSPEdit>(L"display_QORDbgAskWnd", 4);
            auto* okay = Control<QPushButton>(L"display_QORDbgAskWnd", 1);
            auto* line = box ? qobject_cast<QLineEdit*>(box->GetEditBox()) : nullptr;
            if (!line || !okay || !okay->isVisible())
                return false;
            line->setText(QString::fromStdWString(typed));
            return true;
        });
        return RunDialogMacro(macro, argument, [&] {
            if (!typing.Done())
                return false;
            QTest::mouseClick(Control<QPushButton>(L"display_QORDbgAskWnd", 1), Qt::LeftButton);
            return true;
        });
    }

    // What the trace list of a window shows: its rows (the editor's lines; none while the
    // list is no log editor), whether the newest row's start lies inside the list's viewport,
    // and how far the view is scrolled to the right.
    struct STraceView {
        std::wstring mode;
        std::vector<std::wstring> rows;
        bool newestInView = false;
        long xOffset = -1;
        int scrollBar = -1;
    };
    STraceView Trace(const wchar_t* display)
    {
        STraceView view;
        auto* list = Control<CSPEdit>(display, 3);
        if (!list)
            return view;
        view.mode = list->GetMode();
        CScintillaCtrl* editor = list->GetEditor();
        if (!editor)
            return view;
        const int lines = editor->GetLineCount();
        for (int line = 0; line < lines; ++line)
            view.rows.push_back(editor->GetLine(line));
        // The last row, without the empty one after a closing line end.
        int newest = lines - 1;
        while (newest > 0 && view.rows[static_cast<std::size_t>(newest)].empty())
            --newest;
        const int start = editor->PositionFromLine(newest);
        const long x = editor->Send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, start);
        const long y = editor->Send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, start);
        const long height
            = editor->Send(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(newest));
        const QWidget* viewport = editor->viewport();
        view.newestInView = list->isVisible() && x >= 0 && x < viewport->width() && y >= 0
            && y + height <= viewport->height();
        view.xOffset = editor->Send(QsciScintillaBase::SCI_GETXOFFSET);
        view.scrollBar = editor->horizontalScrollBar()->value();
        return view;
    }

    CScratchFolder root { "debugger-root" };
    CDisplayWorld world;
};

TEST_F(DebuggerScriptWorldTest, StepOpensTheWindowThatDebugBuiltAndF5RunsOn)
{
    // DEBUG made the windows; the debugger keeps them hidden until the script steps.
    auto* source = Control<CSPEdit>(L"display_QORDbgWnd", 1);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->isVisible());
    ASSERT_NE(Control<CSPListCtrl>(L"display_QORDbgWnd", 5), nullptr);
    ASSERT_NE(Control<CSPEdit>(L"display_QORDbgTrcWnd", 3), nullptr);

    bool held = false;
    std::wstring heldA = L"unset";
    std::vector<std::wstring> lines;
    std::vector<std::wstring> stack;
    std::wstring mode;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (held || !Usable(70))
            return;
        held = true;
        CShellEnv& env = *world.Shell().GetEnv();
        {
            const CriticalSectionLock hold(env.GetLock());
            heldA = env.GetVariable(L"A");
        }
        lines = Rows(L"QORDbgSrc");
        stack = Rows(L"QORDbgStk");
        mode = source->GetMode();
        // F5 in the call stack is Continue.
        auto* calls = Control<QWidget>(L"display_QORDbgWnd", 5);
        calls->window()->activateWindow();
        calls->setFocus();
        QTest::keyClick(calls, Qt::Key_F5);
    });
    poll.start(10);
    world.Run(L"main");
    poll.stop();
    ASSERT_TRUE(held) << "the debugger window never showed";
    EXPECT_EQ(heldA, L"") << "the statement after MSG DEBUG STEP ran before F5";
    EXPECT_EQ(mode, L"code") << "the source list reads its attribute table";
    EXPECT_EQ(lines, kScriptLines);
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack[0], L"main (3)");
    EXPECT_EQ(world.Variable(L"@A"), L"1");
    EXPECT_EQ(world.Variable(L"@B"), L"2");
}

TEST_F(DebuggerScriptWorldTest, ViewButtonsShowOnlyTheListOfTheirView)
{
    // Each step: the button pressed and the list that alone must show afterwards.
    struct SStep {
        int button;
        int list;
    };
    const std::vector<SStep> steps = { { 54, 8 }, { 55, 9 }, { 56, 10 }, { 57, 11 }, { 52, 7 } };
    const std::vector<int> lists = { 7, 8, 9, 10, 11 };
    std::size_t step = 0;
    int ticks = 0;
    bool pressed = false;
    std::vector<std::vector<int>> shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || !Usable(70))
            return;
        std::vector<int> now;
        for (int id : lists)
            if (Shown(id))
                now.push_back(id);
        // The break shows the variables' list; after a press, the list of the view, or what
        // shows after two seconds.
        const std::vector<int> expected { step == 0 ? 7 : steps[step - 1].list };
        if (now != expected && ++ticks < 200)
            return;
        ticks = 0;
        shown.push_back(now);
        if (step < steps.size()) {
            Click(steps[step++].button);
            return;
        }
        pressed = true;
        Click(70);
    });
    poll.start(10);
    world.Run(L"main");
    poll.stop();
    ASSERT_TRUE(pressed) << "the views did not all show";
    ASSERT_EQ(shown.size(), steps.size() + 1);
    EXPECT_EQ(shown[0], std::vector<int> { 7 });
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(shown[i + 1], std::vector<int> { steps[i].list }) << "after button " << steps[i].button;
    EXPECT_EQ(world.Variable(L"@B"), L"2");
}

// Every list of the debugger's window shows each of its entries whole on one line, its last
// column reaching the list's right edge: the call stack, the sections and labels of the shown
// source, and the list of each view, filled with a local, a global, a loaded source with its
// path, a breakpoint and a loaded sound file.
TEST_F(DebuggerScriptWorldTest, EveryListShowsEachEntryWholeOnOneLine)
{
    CScratchFolder folder("debugger-lists");
    ASSERT_TRUE(folder.IsValid());
    folder.Write("fits.qor",
        "[MACRO fits]\n" // 0
        "#local1 := SET 'some local text'\n" // 1
        "@GLOBAL1 := SET 'some global text'\n" // 2
        "MSG DEBUG STEP\n" // 3
        "a_label:\n" // 4
        "@F1 := 1\n" // 5
        "[MACRO other]\n" // 6
        "@F2 := 2\n"); // 7
    const std::wstring path = folder.File("fits.qor");
    ASSERT_EQ(world.Run(L"LOAD SOURCECODE '" + path + L"'"), L"0");
    ASSERT_EQ(world.Run(L"LOAD SOUNDFILE /C '" + folder.File("tone.wav") + L"' 16000 1 PCM16 WAVE"), L"0");
    // In a macro that does not run: listed, never reached.
    CDebugBreakpoints::Instance().Set(path, 7, kBreakpointActive);

    // Each case: the button that shows the view (0: none, the break shows it), its title, its
    // list and the table the list shows, and whether the view has rows here.
    struct SCase {
        int button;
        const wchar_t* title;
        int list;
        const wchar_t* table;
        bool rows;
    };
    const std::vector<SCase> cases = {
        { 0, L"Call stack", 5, L"QORDbgStk", true },
        { 0, L"Sections", 13, L"QORDbgSec", true },
        { 0, L"Labels", 14, L"QORDbgLab", true },
        { 50, L"Local Macro Variables", 7, L"QORDbgVar", true },
        { 51, L"Member Variables", 7, L"QORDbgVar", false },
        { 52, L"Shell Variables", 7, L"QORDbgVar", false },
        { 53, L"Global Variables", 7, L"QORDbgVar", true },
        { 54, L"Shell Items", 8, L"QORDbgObj", true },
        { 55, L"Loaded Source Codes", 9, L"QORDbgPrg", true },
        { 56, L"Break Points", 10, L"QORDbgBrk", true },
        { 57, L"Loaded Soundfiles", 11, L"QORDbgSnd", true },
    };
    // The list shows its view: the view's title with the list's row count, and the texts of
    // the table's first field.
    const auto filled = [&](const SCase& c, CSPListCtrl* list) {
        if (!list || !list->isVisible() || (c.rows && list->GetRowCount() == 0))
            return false;
        if (c.button) {
            auto* title = Control<CSPStatic>(L"display_QORDbgWnd", 6);
            if (!title || title->GetText() != FormatW(L"%s (%d)", c.title, list->GetRowCount()))
                return false;
        }
        std::vector<std::wstring> shown;
        for (int row = 0; row < list->GetRowCount(); ++row) {
            const std::wstring text = list->GetItemText(0, row);
            shown.push_back(text.substr(0, text.find_last_not_of(L' ') + 1));
        }
        return shown == Rows(c.table);
    };

    std::size_t next = 0;
    bool pressed = false;
    int ticks = 0;
    std::vector<std::string> checked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || !Usable(70))
            return;
        if (next < cases.size()) {
            const SCase& c = cases[next];
            auto* list = Control<CSPListCtrl>(L"display_QORDbgWnd", c.list);
            if (!filled(c, list) && ++ticks < 300)
                return;
            ticks = 0;
            const std::string what = QString::fromWCharArray(c.title).toStdString();
            if (filled(c, list)) {
                ExpectListTextsWhole(*list, what);
                checked.push_back(what);
            }
            if (++next < cases.size() && cases[next].button)
                Click(cases[next].button);
            return;
        }
        pressed = true;
        Click(70);
    });
    poll.start(10);
    world.Run(L"fits");
    poll.stop();
    ASSERT_TRUE(pressed) << "the debugger window never showed";
    std::vector<std::string> all;
    for (const SCase& c : cases)
        all.push_back(QString::fromWCharArray(c.title).toStdString());
    EXPECT_EQ(checked, all) << "lists that never showed their view";

    // The breakpoints' first button reads its whole label.
    auto* onOff = Control<QPushButton>(L"display_QORDbgWnd", 61);
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(onOff->text(), QStringLiteral("On/Off"));
    QStyleOptionButton option;
    option.initFrom(onOff);
    option.text = onOff->text();
    const QRect contents = onOff->style()->subElementRect(QStyle::SE_PushButtonContents, &option, onOff);
    EXPECT_GE(contents.width(), QFontMetrics(onOff->font()).horizontalAdvance(onOff->text()))
        << "the label is cut";
}

// The item window lists the item's attributes, each whole on one line.
TEST_F(DebuggerScriptWorldTest, TheItemWindowShowsEachAttributeWholeOnOneLine)
{
    ASSERT_EQ(world.Run(L"NEW TABLE probe * a:String b:String c:Integer"), L"0");
    bool checked = false;
    const bool ran = RunDialogMacro(L"DlgItem", L"probe", [&] {
        auto* list = Control<CSPListCtrl>(L"display_QORDbgInfoWnd", 2);
        auto* ok = Control<QPushButton>(L"display_QORDbgInfoWnd", 1);
        if (!list || !ok || !ok->isVisible() || list->GetRowCount() == 0)
            return false;
        ExpectListTextsWhole(*list, "the item window");
        checked = true;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(checked);
}

TEST_F(DebuggerScriptWorldTest, DebuggerMessageShowsTheTextUntilOk)
{
    std::wstring text;
    const bool ran = RunDialogMacro(L"DebuggerMessage", L"No soundfile selected for playing.", [&] {
        auto* label = Control<CSPStatic>(L"display_QORDbgMsgWnd", 2);
        auto* ok = Control<QPushButton>(L"display_QORDbgMsgWnd", 1);
        if (!label || !ok || !ok->isVisible() || label->GetText().empty())
            return false;
        text = label->GetText();
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(text, L"No soundfile selected for playing.");
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] {
        return world.Find<CSPDisplayFrame>(QStringLiteral("display_QORDbgMsgWnd")) == nullptr;
    })) << "the window stayed";
}

TEST_F(DebuggerScriptWorldTest, DlgVariableAnswersOkayWithTheEditedValueOrCancel)
{
    // Each case: the button pressed, what the box holds then, and the answer expected.
    struct SCase {
        int button;
        const wchar_t* typed;
        const wchar_t* command;
        const wchar_t* value;
    };
    const SCase cases[] = {
        { 1, L"42 and more", L"Okay", L"42 and more" },
        { 2, L"changed", L"Cancel", L"12 5" },
    };
    for (const SCase& c : cases) {
        std::wstring shownName;
        std::wstring shownValue;
        const bool ran = RunDialogMacro(L"DlgVariable", L"#count 12 5", [&] {
            auto* name = Control<CSPStatic>(L"display_QORDbgAskWnd", 3);
            auto* box = Control<CSPEdit>(L"display_QORDbgAskWnd", 4);
            auto* button = Control<QPushButton>(L"display_QORDbgAskWnd", c.button);
            if (!name || !box || !button || !button->isVisible())
                return false;
            auto* line = qobject_cast<QLineEdit*>(box->GetEditBox());
            if (!line || line->text().isEmpty())
                return false;
            shownName = name->GetText();
            shownValue = line->text().toStdWString();
            line->setText(QString::fromWCharArray(c.typed));
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(shownName, L"#count");
        EXPECT_EQ(shownValue, L"12 5") << "the value shown first";
        EXPECT_EQ(Member(L"varCommand"), c.command);
        EXPECT_EQ(Member(L"varValue"), c.value);
    }
}

// Typed the moment the question window shows (or typed ahead of it), the text is the answer:
// the window's controls have taken their variables before it shows.
TEST_F(DebuggerScriptWorldTest, TheQuestionAnswersWhatIsTypedAsSoonAsItsWindowShows)
{
    EXPECT_TRUE(AnswerAsk(L"DlgVariable", L"#count 12 5", L"42"));
    EXPECT_EQ(Member(L"varCommand"), L"Okay");
    EXPECT_EQ(Member(L"varValue"), L"42") << "the variable's value was written over what was typed";
}

// A variable edited from the variables list: double-clicked, 99 typed into the question box
// and answered. Enter in the box answers as Okay does; Escape and Cancel keep the value.
TEST_F(DebuggerScriptWorldTest, EnterInTheQuestionBoxAnswersAsOkayDoes)
{
    // #run, the case's number, tells the list of this run's break from the one before.
    ASSERT_TRUE(world.Load(L"[MACRO edits arg: #run]\n"
                           L"#r := 1\n"
                           L"MSG DEBUG STEP\n"
                           L"@R := $#r\n"));
    enum class EAnswer { enter, okay, escape, cancel };
    struct SCase {
        EAnswer answer;
        const char* name;
        const wchar_t* value;
    };
    const SCase cases[] = {
        { EAnswer::enter, "Enter", L"99" },
        { EAnswer::okay, "Okay", L"99" },
        { EAnswer::escape, "Escape", L"1" },
        { EAnswer::cancel, "Cancel", L"1" },
    };
    for (const SCase& c : cases) {
        ASSERT_EQ(world.Run(L"@R := 0"), L"0");
        const std::wstring run = std::to_wstring(&c - cases);
        int phase = 0;
        QLineEdit* line = nullptr;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (phase == 0 && Usable(70)) {
                // Held, the list showing this run's locals: #r is double-clicked.
                auto* list = Control<CSPListCtrl>(L"display_QORDbgWnd", 7);
                if (!list || !list->isVisible())
                    return;
                const auto trimmed
                    = [](std::wstring text) { return text.substr(0, text.find_last_not_of(L' ') + 1); };
                int rowR = -1;
                bool thisRun = false;
                for (int row = 0; row < list->GetRowCount(); ++row) {
                    const std::wstring name = trimmed(list->GetItemText(0, row));
                    if (name == L"#r")
                        rowR = row;
                    else if (name == L"#run")
                        thisRun = trimmed(list->GetItemText(1, row)) == run;
                }
                if (rowR < 0 || !thisRun)
                    return;
                // The window the user goes back to after the question box (a double-click on
                // a list without the focus only focuses it).
                if (!list->hasFocus()) {
                    list->activateWindow();
                    list->setFocus();
                    return;
                }
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(0, rowR).center());
                phase = 1;
            } else if (phase == 1) {
                // The question box shows the value: the user goes into it.
                auto* box = Control<CSPEdit>(L"display_QORDbgAskWnd", 4);
                line = box ? qobject_cast<QLineEdit*>(box->GetEditBox()) : nullptr;
                if (!line || !line->isVisible() || line->text() != QStringLiteral("1"))
                    return;
                line->activateWindow();
                line->setFocus();
                phase = 2;
            } else if (phase == 2 && line->hasFocus()) {
                line->selectAll();
                QTest::keyClicks(line, QStringLiteral("99"));
                switch (c.answer) {
                case EAnswer::enter:
                    QTest::keyClick(line, Qt::Key_Return);
                    break;
                case EAnswer::escape:
                    QTest::keyClick(line, Qt::Key_Escape);
                    break;
                case EAnswer::okay:
                case EAnswer::cancel: {
                    const int id = c.answer == EAnswer::okay ? 1 : 2;
                    QTest::mouseClick(Control<QPushButton>(L"display_QORDbgAskWnd", id), Qt::LeftButton);
                    break;
                }
                }
                phase = 3;
            } else if (phase == 3 && Usable(70)
                && world.Find<CSPDisplayFrame>(QStringLiteral("display_QORDbgAskWnd")) == nullptr) {
                Click(70);
                phase = 4;
            }
        });
        poll.start(10);
        world.Run(L"edits " + run);
        poll.stop();
        EXPECT_EQ(phase, 4) << c.name << ": the variable was not edited from the list";
        EXPECT_EQ(world.Variable(L"@R"), c.value) << c.name;
    }
}

TEST_F(DebuggerScriptWorldTest, DlgItemListsTheAttributesOfTheItem)
{
    ASSERT_EQ(world.Run(L"NEW TABLE probe * a:String b:String c:Integer"), L"0");
    std::wstring fields;
    int rows = 0;
    const bool ran = RunDialogMacro(L"DlgItem", L"probe", [&] {
        auto* list = Control<CSPListCtrl>(L"display_QORDbgInfoWnd", 2);
        auto* ok = Control<QPushButton>(L"display_QORDbgInfoWnd", 1);
        // The list is filled once the window shows.
        if (!list || !ok || !ok->isVisible() || list->GetRowCount() == 0)
            return false;
        rows = list->GetRowCount();
        for (int row = 0; row < rows; ++row)
            if (list->GetItemText(0, row).starts_with(L"!FIELDS"))
                fields = list->GetItemText(1, row);
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_GT(rows, 1);
    EXPECT_EQ(fields.substr(0, fields.find_last_not_of(L' ') + 1), L"3") << "the table's three fields";
    EXPECT_TRUE(CDisplayWorld::PumpUntil([&] {
        return world.Find<CSPDisplayFrame>(QStringLiteral("display_QORDbgInfoWnd")) == nullptr;
    })) << "the window stayed";
}

TEST_F(DebuggerScriptWorldTest, ActivateMakesAFileCurrentAndLoadKeepsTheCurrentOne)
{
    CScratchFolder folder("debugger");
    ASSERT_TRUE(folder.IsValid());
    const std::wstring first = folder.File("first.wav");
    const std::wstring second = folder.File("second.wav");
    const std::wstring third = folder.File("third.wav");
    // third.wav exists on disk but is not loaded.
    ASSERT_EQ(world.Run(L"LOAD SOUNDFILE /C '" + third + L"' 16000 1 PCM16 WAVE"), L"0");
    ASSERT_EQ(world.Run(L"UNLOAD SOUNDFILE '" + third + L"'"), L"0");
    ASSERT_EQ(world.Run(L"LOAD SOUNDFILE /C '" + first + L"' 16000 1 PCM16 WAVE"), L"0");
    const std::wstring firstName = world.Variable(L"CSF");
    ASSERT_EQ(world.Run(L"LOAD SOUNDFILE /C '" + second + L"' 8000 2 PCM16 WAVE"), L"0");
    const std::wstring secondName = world.Variable(L"CSF");
    ASSERT_NE(firstName, secondName);

    EXPECT_TRUE(RunDialogMacro(L"DebuggerActivate", firstName));
    EXPECT_EQ(world.Variable(L"CSF"), firstName);
    EXPECT_EQ(world.Variable(L"CSFH").substr(0, 8), L"16000 1 ") << "rate and channels of first.wav";

    ASSERT_EQ(world.Run(L"@COUNT := LIST SOUNDFILE"), L"0");
    const std::wstring before = world.Variable(L"@COUNT");
    EXPECT_TRUE(AnswerAsk(L"DebuggerLoad", L"", third));
    ASSERT_EQ(world.Run(L"@COUNT := LIST SOUNDFILE"), L"0");
    EXPECT_EQ(std::stoi(world.Variable(L"@COUNT")), std::stoi(before) + 1) << "third.wav loaded";
    EXPECT_EQ(world.Variable(L"CSF"), firstName) << "the current sound file stays";
}

TEST_F(DebuggerScriptWorldTest, PlayKeepsTheCurrentFileAndTellsWhenItCannotPlay)
{
    CScratchFolder folder("debugger");
    ASSERT_TRUE(folder.IsValid());
    const std::wstring tone = folder.File("tone.wav");
    const std::wstring other = folder.File("other.wav");
    ASSERT_EQ(world.Run(L"LOAD SOUNDFILE /C '" + tone + L"' 16000 1 PCM16 WAVE"), L"0");
    const std::wstring toneName = world.Variable(L"CSF");
    ASSERT_EQ(world.Run(L"LOAD SOUNDFILE /C '" + other + L"' 16000 1 PCM16 WAVE"), L"0");
    const std::wstring otherName = world.Variable(L"CSF");
    // Without a sound device PLAY fails and the message says so; with one it plays.
    std::wstring message;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* label = Control<CSPStatic>(L"display_QORDbgMsgWnd", 2);
        auto* ok = Control<QPushButton>(L"display_QORDbgMsgWnd", 1);
        if (!message.empty() || !label || !ok || !ok->isVisible() || label->GetText().empty())
            return;
        message = label->GetText();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    poll.start(10);
    EXPECT_TRUE(RunDialogMacro(L"DebuggerPlay", toneName));
    poll.stop();
    EXPECT_EQ(world.Variable(L"CSF"), otherName) << "the current sound file stays";
    if (message.empty())
        EXPECT_EQ(world.Run(L"SET QORDbgPlay"), L"0") << "no message, so the file plays";
    else
        EXPECT_EQ(message.rfind(L"The sound file " + toneName + L" cannot be played: ", 0), 0u) << message;

    // A file that is not loaded is named in the message.
    message.clear();
    poll.start(10);
    EXPECT_TRUE(RunDialogMacro(L"DebuggerPlay", folder.File("none.wav")));
    poll.stop();
    EXPECT_EQ(message.rfind(L"The sound file " + folder.File("none.wav") + L" is not loaded", 0), 0u)
        << message;
    EXPECT_EQ(world.Variable(L"CSF"), otherName);
}

// The whole round through the window: held after MSG DEBUG STEP with the current-line arrow on
// the next statement, a breakpoint put in the source's margin and reached with F5, the trace
// and the breakpoints view saying so, the sound-file view refusing to unload nothing, and a
// breakpoint on a comment moved to the next statement when the source is loaded again.
TEST_F(DebuggerScriptWorldTest, BreakpointFromTheMarginIsReachedListedAndMovedOffAComment)
{
    CScratchFolder folder("debugger-e2e");
    ASSERT_TRUE(folder.IsValid());
    folder.Write("round.qor",
        "[MACRO round]\n" // 0
        "MSG DEBUG STEP\n" // 1
        "@R1 := 1\n" // 2
        "// the comment\n" // 3
        "@R2 := 2\n" // 4
        "@R3 := 3\n"); // 5
    const std::wstring path = folder.File("round.qor");
    ASSERT_EQ(world.Run(L"LOAD SOURCECODE '" + path + L"'"), L"0");

    auto* source = Control<CSPEdit>(L"display_QORDbgWnd", 1);
    ASSERT_NE(source, nullptr);
    const int arrow = 1 << kMarkerCurrentLine;
    const int breakpoint = 1 << kMarkerBreakpoint;
    const auto global = [&](const wchar_t* name) {
        CShellEnv& env = *world.Shell().GetEnv();
        const CriticalSectionLock hold(env.GetLock());
        return env.GetVariable(name);
    };
    const auto cell = [&](const wchar_t* name, int row, int field) {
        std::wstring text;
        if (auto* table = FindItem<CShellTable>(world.Shell(), name)) {
            const CShellTableLock lock(*table);
            int entry = 0;
            if (table->MapIndex(entry, row))
                table->GetText(entry, field, text);
        }
        return text;
    };

    int phase = 0;
    int ticks = 0;
    int firstMarkers = 0;
    std::vector<std::wstring> stack;
    std::wstring traceText;
    std::wstring heldR2;
    std::wstring heldR3 = L"unset";
    int secondMarkers = 0;
    std::vector<std::wstring> breakpointRow;
    std::wstring viewTitle;
    std::wstring message;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        switch (phase) {
        case 0: { // held before "@R1 := 1"
            if (!Usable(70) || !(source->MarkersOf(2) & arrow))
                return;
            firstMarkers = source->MarkersOf(2);
            stack = Rows(L"QORDbgStk");
            CScintillaCtrl* editor = source->GetEditor();
            const int height = static_cast<int>(editor->Send(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
            const int x = editor->GetMarginWidth(0) + editor->GetMarginWidth(1) + 4;
            const int y = (5 - editor->GetFirstVisibleLine()) * height + height / 2;
            QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(x, y));
            phase = source->MarkersOf(5) & breakpoint ? 1 : 99;
            if (phase == 1)
                Click(70);
            return;
        }
        case 1: // held again, before "@R3 := 3"
            if (!Usable(70) || global(L"R2") != L"2" || !(source->MarkersOf(5) & arrow))
                return;
            heldR2 = global(L"R2");
            heldR3 = global(L"R3");
            secondMarkers = source->MarkersOf(5);
            phase = 10;
            return;
        case 10: // the trace is flushed after the window's controls were enabled
            if (auto* trace = Control<CSPEdit>(L"display_QORDbgWnd", 3); trace && trace->GetEditor())
                traceText = trace->GetEditor()->GetText();
            if (traceText.find(L"BREAK: Breakpoint") == std::wstring::npos && ++ticks < 300)
                return;
            Click(56);
            phase = 2;
            return;
        case 2: // the breakpoints view
            if (!Shown(10) || cell(L"QORDbgBrk", 0, 0).empty())
                return;
            breakpointRow = { cell(L"QORDbgBrk", 0, 0), cell(L"QORDbgBrk", 0, 1), cell(L"QORDbgBrk", 0, 2) };
            if (auto* title = Control<CSPStatic>(L"display_QORDbgWnd", 6))
                viewTitle = title->GetText();
            Click(57);
            phase = 3;
            return;
        case 3: // the sound files' view, empty: nothing to unload
            if (!Shown(11) || !Usable(91))
                return;
            Click(91);
            phase = 4;
            return;
        case 4: {
            auto* label = Control<CSPStatic>(L"display_QORDbgMsgWnd", 2);
            auto* ok = Control<QPushButton>(L"display_QORDbgMsgWnd", 1);
            if (!label || !ok || !ok->isVisible() || label->GetText().empty())
                return;
            message = label->GetText();
            QTest::mouseClick(ok, Qt::LeftButton);
            phase = 5;
            return;
        }
        case 5: { // back in the break after the message
            // The message's wait passes over other events while it is open: Continue counts
            // once the message has gone (its dialog is deleted when its wait has returned).
            auto* ok = Control<QPushButton>(L"display_QORDbgMsgWnd", 1);
            if (!Usable(70) || (ok && ok->isVisible()))
                return;
            Click(70);
            phase = 6;
            return;
        }
        default:
            return;
        }
    });
    poll.start(10);
    world.Run(L"round");
    poll.stop();
    ASSERT_GE(phase, 1) << "the debugger window never showed the arrow";
    ASSERT_NE(phase, 99) << "the margin click put no breakpoint marker";
    EXPECT_NE(firstMarkers & arrow, 0);
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack[0], L"round (3)");
    ASSERT_GE(phase, 2) << "the breakpoint was not reached";
    EXPECT_EQ(heldR2, L"2");
    EXPECT_EQ(heldR3, L"") << "held before the breakpoint's line";
    EXPECT_EQ(secondMarkers & (arrow | breakpoint), arrow | breakpoint);
    EXPECT_NE(traceText.find(FormatW(L"BREAK: Breakpoint %s (6)", path.c_str())), std::wstring::npos)
        << traceText;
    EXPECT_EQ(breakpointRow, (std::vector<std::wstring> { L"6", L"ON", path }));
    EXPECT_EQ(viewTitle, L"Break Points (1)");
    EXPECT_EQ(message, L"No soundfile selected for unloading.");
    EXPECT_EQ(phase, 6);
    EXPECT_EQ(world.Variable(L"@R3"), L"3");

    // A breakpoint on the comment moves to the next statement when the source loads again.
    CDebugBreakpoints::Instance().RemoveAll();
    CDebugBreakpoints::Instance().Set(path, 3, kBreakpointActive);
    ASSERT_EQ(world.Run(L"LOAD SOURCECODE '" + path + L"'"), L"0");
    EXPECT_EQ(CDebugBreakpoints::Instance().Find(path, 3), 0u);
    EXPECT_EQ(CDebugBreakpoints::Instance().Find(path, 4), kBreakpointActive);
}

// Every row of the trace is one statement as the script wrote it: quotes as apostrophes (the
// interpreter's quote marker never shows), one statement a row.
TEST_F(DebuggerScriptWorldTest, TraceRowsShowTheStatementsQuotesAsWritten)
{
    const std::wstring newFile = L"NEW FILE QuoteProbe /T /W '" + root.File("trace probe.txt") + L"'";
    ASSERT_TRUE(world.Load(L"[MACRO quotes]\n"
                           L"MSG DEBUG STEP\n"
                           L"WRITELOG 'helper got 5 -> 10'\n"
                           L"WRITELOG 'text with ''quotes'' and \"double\"'\n"
                           L"#s := SET 'it`'s a [x]'\n"
        + newFile
        + L"\n"
          L"MSG DEBUG STEP\n"
          L"@Q := 1\n"));
    // The rows each statement must give, from the lines above.
    const std::vector<std::wstring> expected = {
        L"WRITELOG 'helper got 5 -> 10'",
        L"WRITELOG 'text with ''quotes'' and \"double\"'",
        L"SET 'it`'s a [x]'",
        L"#s := it's a [x]",
        newFile,
    };
    int breaks = 0;
    STraceView trace;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (breaks == 2 || !Usable(70))
            return;
        if (breaks == 0) {
            ++breaks;
            Click(70);
            return;
        }
        // Held again once the second step has been traced.
        trace = Trace(L"display_QORDbgWnd");
        if (std::count(trace.rows.begin(), trace.rows.end(), L"MSG DEBUG STEP") < 2)
            return;
        ++breaks;
        Click(70);
    });
    poll.start(10);
    world.Run(L"quotes");
    poll.stop();
    ASSERT_EQ(breaks, 2) << "the second break was not reached";
    EXPECT_EQ(trace.mode, L"log");
    for (const std::wstring& row : trace.rows)
        for (const wchar_t c : row)
            EXPECT_GE(static_cast<int>(c), 32) << "a control character in the row: " << ToUtf8(row);
    std::string shown;
    for (const std::wstring& row : trace.rows)
        shown += ToUtf8(row) + "\n";
    for (const std::wstring& row : expected)
        EXPECT_NE(std::find(trace.rows.begin(), trace.rows.end(), row), trace.rows.end())
            << "no row " << ToUtf8(row) << " in\n"
            << shown;
    EXPECT_EQ(world.Variable(L"@Q"), L"1");
    world.Run(L"DELETE QuoteProbe");
}

// Floating trace moves the whole trace into the trace window and back: ticked, the trace
// window shows every line traced so far, one a row, the newest in view; unticked, the docked
// trace shows every line, those traced while it floated too.
TEST_F(DebuggerScriptWorldTest, FloatingTraceCarriesEveryLineBothWays)
{
    ASSERT_TRUE(world.Load(L"[MACRO floating]\n"
                           L"MSG DEBUG STEP\n"
                           L"FOR #i := INT 0 TO $#i < 3 STEP #i := INT $#i + 1\n"
                           L"  #j := INT $#i * 2\n"
                           L"END\n"
                           L"MSG DEBUG STEP\n"
                           L"@F1 := SET one\n"
                           L"@F2 := SET two\n"
                           L"MSG DEBUG STEP\n"
                           L"@F3 := SET three\n"));
    auto* floating = Control<QCheckBox>(L"display_QORDbgWnd", 18);
    ASSERT_NE(floating, nullptr);
    const auto traceWindowShown = [&] {
        auto* window = world.Find<CSPDisplayFrame>(QStringLiteral("display_QORDbgTrcWnd"));
        return window && window->isVisible();
    };
    int phase = 0;
    int ticks = 0;
    STraceView docked;
    STraceView floated;
    STraceView floatedLater;
    STraceView dockedAgain;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        switch (phase) {
        case 0: // before the loop
            if (!Usable(70))
                return;
            phase = 1;
            Click(70);
            return;
        case 1: // after the loop: the docked trace holds its lines
            docked = Trace(L"display_QORDbgWnd");
            if (!Usable(18) || std::count(docked.rows.begin(), docked.rows.end(), L"MSG DEBUG STEP") < 2)
                return;
            phase = 2;
            QTest::mouseClick(floating, Qt::LeftButton);
            return;
        case 2: // floating
            floated = Trace(L"display_QORDbgTrcWnd");
            if ((!traceWindowShown() || !Usable(70) || floated.rows.size() < docked.rows.size())
                && ++ticks < 300)
                return;
            ticks = 0;
            phase = 3;
            Click(70);
            return;
        case 3: { // the next break, still floating
            CShellEnv& env = *world.Shell().GetEnv();
            std::wstring f2;
            {
                const CriticalSectionLock hold(env.GetLock());
                f2 = env.GetVariable(L"F2");
            }
            if (!Usable(70) || f2 != L"two")
                return;
            // The break's trace comes after the buttons were enabled.
            floatedLater = Trace(L"display_QORDbgTrcWnd");
            if (std::count(floatedLater.rows.begin(), floatedLater.rows.end(), L"MSG DEBUG STEP") < 3
                && ++ticks < 300)
                return;
            ticks = 0;
            phase = 4;
            QTest::mouseClick(floating, Qt::LeftButton);
            return;
        }
        case 4: // docked again
            dockedAgain = Trace(L"display_QORDbgWnd");
            if ((traceWindowShown() || !Usable(70) || dockedAgain.rows.size() < floatedLater.rows.size())
                && ++ticks < 300)
                return;
            phase = 5;
            Click(70);
            return;
        default:
            return;
        }
    });
    poll.start(10);
    world.Run(L"floating");
    poll.stop();
    ASSERT_GE(phase, 2) << "the break after the loop was not reached";
    ASSERT_GE(docked.rows.size(), 8u);
    EXPECT_EQ(floated.mode, L"log") << "the trace window's list is a log";
    EXPECT_EQ(floated.rows, docked.rows) << "ticked, the trace window shows every line traced so far";
    EXPECT_TRUE(floated.newestInView);
    EXPECT_EQ(floated.xOffset, 0);
    ASSERT_GE(phase, 4) << "the break while floating was not reached";
    // The lines traced while floating: the two assignments and the break.
    ASSERT_GT(floatedLater.rows.size(), floated.rows.size());
    EXPECT_TRUE(std::equal(floated.rows.begin(), floated.rows.end(), floatedLater.rows.begin()));
    EXPECT_NE(
        std::find(floatedLater.rows.begin(), floatedLater.rows.end(), L"SET one"), floatedLater.rows.end());
    EXPECT_NE(std::find(floatedLater.rows.begin(), floatedLater.rows.end(), L"@F2 := two"),
        floatedLater.rows.end());
    ASSERT_EQ(phase, 5) << "unticking did not bring the trace back";
    EXPECT_EQ(dockedAgain.rows, floatedLater.rows) << "unticked, the docked trace shows every line";
    EXPECT_TRUE(dockedAgain.newestInView);
    EXPECT_EQ(world.Variable(L"@F3"), L"three");
}

// A shell whose script breaks on a program check: no debugger until the check's box is
// answered Retry, which opens it.
class DebuggerProgramCheckWorldTest : public DebuggerScriptWorldTest {
protected:
    void SetUp() override
    {
        previousPrompt = UserPrompt::Install(&prompt);
        prompt.ForceAnswer(PromptAnswer::Retry);
        LoadLibrary();
    }
    void TearDown() override
    {
        UserPrompt::Install(previousPrompt);
        DebuggerScriptWorldTest::TearDown();
    }

    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = nullptr;
};

// Retry on a program check opens the debugger with the trace scrolled to the left and its
// newest line, the program check's (longer than the list is wide), in view.
TEST_F(DebuggerProgramCheckWorldTest, RetryOpensTheTraceAtTheStartOfItsNewestLine)
{
    ASSERT_TRUE(world.Load(L"[MACRO check]\n"
                           L"MSG DEBUG RTERROR ON\n"
                           L"#k := INT 5\n"
                           L"NOSUCHSTATEMENT\n"
                           L"@K := 1\n"));
    bool held = false;
    int ticks = 0;
    STraceView trace;
    int width = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (held || !Usable(70))
            return;
        trace = Trace(L"display_QORDbgWnd");
        const bool traced = !trace.rows.empty()
            && trace.rows.back().starts_with(L"Program check interruption in line 4 - RC=259");
        if (!traced && ++ticks < 300)
            return;
        held = true;
        if (auto* list = Control<CSPEdit>(L"display_QORDbgWnd", 3); list && list->GetEditor())
            width = list->GetEditor()->viewport()->width();
        Click(70);
    });
    poll.start(10);
    world.Run(L"check");
    poll.stop();
    EXPECT_EQ(prompt.AskedCount(), 1);
    ASSERT_TRUE(held) << "the debugger window never showed";
    ASSERT_FALSE(trace.rows.empty());
    const std::wstring& newest = trace.rows.back();
    EXPECT_EQ(newest.rfind(L"Program check interruption in line 4 - RC=259, EMSG=", 0), 0u) << ToUtf8(newest);
    // The line is wider than the list, so that showing its end would hide every line's start.
    auto* list = Control<CSPEdit>(L"display_QORDbgWnd", 3);
    ASSERT_NE(list, nullptr);
    EXPECT_GT(QFontMetrics(list->font()).horizontalAdvance(QString::fromStdWString(newest)), width);
    EXPECT_EQ(trace.xOffset, 0);
    EXPECT_EQ(trace.scrollBar, 0);
    EXPECT_TRUE(trace.newestInView);
    EXPECT_EQ(world.Variable(L"@K"), L"1");
}

} // namespace
} // namespace qor::test
