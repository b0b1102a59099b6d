// The edit control in a dialog-only display, made and driven by script lines on the world's
// shell and worked by the user with QTest: the plain box with its number checking, the code
// editor with line labels and breakpoints, the output log, the console, and the display's
// edit commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <vector>

#include "base/drawing/LogFont.h"
#include "platform/Clipboard.h"
#include "runtime/display/GuiRequest.h"
#include "runtime/items/ShellTable.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/dialog/edit/ConsoleModel.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/dialog/edit/ScintillaCtrl.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor::test {
namespace {

// Builds a dialog display d with a menu m through script lines, binds edit controls to variables
// or tables and compares the widget with what the script gets back. Data goes in by filling tables
// with AddRows and running a /W line: the one for the whole menu brings up the controls, and one
// for a single item updates that item. A /R line takes the content of a control back to its
// variable or table. Attribute rows work like messages: a tagged row is read once by the next
// write and is untagged afterwards, so tests add new rows for new settings.
struct SRow {
    std::vector<std::wstring> cells;
    // Attribute rows are read only when tagged, so that is the default. In the source table of a
    // code editor the tag means something else, namely a breakpoint on the line.
    bool tagged = true;
};

class SPEditWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Run gives the script's result as text, and 0 stands for success. Tests address their
        // controls through the menu made here, as in m 1 for item 1.
        ASSERT_EQ(world.Run(L"NEW DISPLAY d 'Edits' 0 /S=D /D=A\n"
                            L"NEW MENU m d\n"),
            L"0");
    }
    // A table of the fields parameter and string (or, with fields empty, a plain table).
    void MakeTable(const std::wstring& name, bool attributes = true)
    {
        ASSERT_EQ(world.Run(L"NEW TABLE " + name + (attributes ? L" * parameter:String string:String" : L"")),
            L"0");
    }
    void AddRows(const std::wstring& name, const std::vector<SRow>& rows)
    {
        // The lambda works on the shell's own table. Locals may be captured by reference because
        // OnShell has finished with it when it returns; the readers below depend on that too.
        world.OnShell([&](CShell& shell) {
            auto* table = FindItem<CShellTable>(shell, name);
            ASSERT_NE(table, nullptr);
            // One lock covers the whole batch, so nobody else can see the table with some of the
            // rows missing.
            CShellItemLock hold(*table);
            for (const SRow& row : rows) {
                // Receives the index of the appended entry, which the cells and the tag are then
                // written to.
                int entry = 0;
                ASSERT_TRUE(table->AppendEntries(&entry, 1));
                // A row may have fewer cells than the table has fields; the remaining fields are
                // not touched.
                for (std::size_t f = 0; f < row.cells.size(); ++f)
                    ASSERT_TRUE(table->SetCell(entry, static_cast<int>(f), row.cells[f]));
                table->SetTag(entry, row.tagged ? 1 : 0);
            }
        });
    }
    std::wstring Cell(const std::wstring& name, int entry, int field = 0)
    {
        // Stays in place when the table is missing. The ASSERT in the lambda leaves only the
        // lambda, so the caller still gets a value and its own comparison shows this text.
        std::wstring text = L"<none>";
        world.OnShell([&](CShell& shell) {
            auto* table = FindItem<CShellTable>(shell, name);
            ASSERT_NE(table, nullptr);
            CShellItemLock hold(*table);
            table->GetText(entry, field, text);
        });
        return text;
    }
    int Count(const std::wstring& name)
    {
        // -1 tells a missing table apart from an empty one, which gives 0.
        int count = -1;
        world.OnShell([&](CShell& shell) {
            auto* table = FindItem<CShellTable>(shell, name);
            ASSERT_NE(table, nullptr);
            CShellItemLock hold(*table);
            count = table->CountEntries(false);
        });
        return count;
    }
    std::vector<bool> Tags(const std::wstring& name)
    {
        std::vector<bool> tags;
        world.OnShell([&](CShell& shell) {
            auto* table = FindItem<CShellTable>(shell, name);
            ASSERT_NE(table, nullptr);
            CShellItemLock hold(*table);
            for (int e = 0; e < table->CountEntries(false); ++e)
                tags.push_back(table->IsTagged(e));
        });
        return tags;
    }
    // The controls are found by object name, which is the item's id plus 1000: item 6 is the
    // widget 1006. The result is null when there is no such control, so tests check it before use.
    CSPEdit* Edit(int id) { return world.Find<CSPEdit>(QString::number(id + 1000)); }
    CSPDisplayFrame* Display() { return world.Find<CSPDisplayFrame>(QStringLiteral("display_d")); }
    void Expect(const wchar_t* pattern)
    {
        // Waits for an event that fits the pattern and takes it out of the list. A missing event
        // is reported without ending the test.
        const std::optional<std::wstring> event = world.WaitForEvent(pattern);
        EXPECT_TRUE(event) << "no event " << QString::fromWCharArray(pattern).toStdString();
    }
    // Lets the editor ask for its colours.
    static void Paint(CScintillaCtrl* editor)
    {
        // The editor's text is styled when it is drawn. Before a repaint the styles read by a test
        // could still be those of text that has not been coloured.
        editor->viewport()->repaint();
        QApplication::processEvents();
    }
    static void Type(QWidget* target, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(target, c.toLatin1() ? c.toLatin1() : ' ');
    }

    CDisplayWorld world;
};

TEST_F(SPEditWorldTest, CodeEditorColoursLabelsAndBreakpoints)
{
    MakeTable(L"attr2");
    MakeTable(L"SRC", false);
    MakeTable(L"BRK", false);
    // The first row makes the control a code editor, the second names the table that holds one
    // breakpoint cell per line.
    AddRows(L"attr2", { { { L"type", L"code" } }, { { L"breakpointTable", L"BRK" } } });
    AddRows(L"SRC",
        { { { L"[MACRO X]" }, false }, { { L"lab: a // c" }, false }, { { L"/* x" }, false },
            { { L"y */" }, false } });
    ASSERT_EQ(world.Run(L"m 6 EDIT 1 12 * SRC 40 10 attr2"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    // The breakpoint table is named by the first write and used from the next one on.
    ASSERT_EQ(world.Run(L"m 6 /W"), L"0");

    CSPEdit* edit = Edit(6);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetMode(), L"code");
    CScintillaCtrl* editor = edit->GetEditor();
    ASSERT_NE(editor, nullptr);
    Paint(editor);

    // Styles are read by position in the whole text. In lab: a // c the label with its colon takes
    // columns 0 to 3, the code with its blanks 4 to 6, and the comment starts at 7.
    const int line1 = editor->PositionFromLine(1);
    const int line2 = editor->PositionFromLine(2);
    const int line3 = editor->PositionFromLine(3);
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(edit->StyleAt(p), 16) << p;
    for (int p = line1; p < line1 + 4; ++p)
        EXPECT_EQ(edit->StyleAt(p), 17) << p;
    for (int p = line1 + 4; p < line1 + 7; ++p)
        EXPECT_EQ(edit->StyleAt(p), 5) << p;
    // Runs up to the start of the next line, so the line end has to carry the comment style as
    // well.
    for (int p = line1 + 7; p < line2; ++p)
        EXPECT_EQ(edit->StyleAt(p), 9) << p;
    // The block comment opens in one line and closes in the next. Both lines and the line end
    // between them must have one style, which needs a state carried over from line to line.
    for (int p = line2; p < line3 + 4; ++p)
        EXPECT_EQ(edit->StyleAt(p), 18) << p;
    // No table of line labels was given, so the margin falls back to line numbers counted from 1.
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(edit->MarginTextOf(line), std::to_wstring(line + 1));
    // BRK was empty at first and has been extended to one entry for each of the four source lines.
    EXPECT_EQ(Count(L"BRK"), 4);
    EXPECT_EQ(edit->MarkersOf(1), 0);

    const int height = static_cast<int>(editor->Send(QsciScintillaBase::SCI_TEXTHEIGHT, 1));
    // The first two margins are skipped, so the click lands 8 pixels inside the third.
    const int x = editor->GetMarginWidth(0) + editor->GetMarginWidth(1) + 8;
    // One and a half line heights down is the middle of the second line: with a height of 16 that
    // is y = 24 in a line from 16 to 31.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(x, height + height / 2));
    Expect(L"MENU m UPDATE 6");
    EXPECT_EQ(edit->MarkersOf(1), 1 << kMarkerBreakpoint);
    // A breakpoint is no change of the text, so it must not mark the editor as modified.
    EXPECT_FALSE(edit->IsModified());

    // The text is unmodified, yet the read has to bring the new breakpoint into BRK and into the
    // tags of SRC while the lines themselves stay as they are.
    ASSERT_EQ(world.Run(L"m 6 /R"), L"0");
    EXPECT_EQ(Cell(L"BRK", 0), L"0");
    EXPECT_EQ(Cell(L"BRK", 1), L"0x30000");
    EXPECT_EQ(Cell(L"BRK", 2), L"0");
    EXPECT_EQ(Cell(L"BRK", 3), L"0");
    EXPECT_EQ(Tags(L"SRC"), (std::vector<bool> { false, true, false, false }));
    EXPECT_EQ(Count(L"SRC"), 4);
    EXPECT_EQ(Cell(L"SRC", 1), L"lab: a // c");
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST_F(SPEditWorldTest, NumberKindsShowCheckAndStep)
{
    ASSERT_EQ(world.Run(L"IVAR := 3.5\nFVAR := 3.14159\nSVAR := 100"), L"0");
    // The three controls differ in their switches: /I for whole numbers, /N=2 for two decimals and
    // /N for a number without fixed decimals.
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * IVAR 10 1 /I"), L"0");
    ASSERT_EQ(world.Run(L"m 2 EDIT 1 3 * FVAR 10 1 /N=2"), L"0");
    ASSERT_EQ(world.Run(L"m 3 EDIT 1 5 * SVAR 10 1 /N"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* integer = Edit(1);
    CSPEdit* decimals = Edit(2);
    CSPEdit* stepped = Edit(3);
    ASSERT_TRUE(integer && decimals && stepped);
    // 3.5 is not a whole number, and the box shows 0 for it, not a rounded 3 or 4.
    EXPECT_EQ(integer->GetEditText(), L"0");
    EXPECT_EQ(decimals->GetEditText(), L"3.14");

    // A typed number is written back, a word is not.
    auto* box = qobject_cast<QLineEdit*>(integer->GetEditBox());
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // Selecting everything first makes the typed text replace the old content instead of being
    // added to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12"));
    ASSERT_EQ(world.Run(L"m 1 /R"), L"0");
    EXPECT_EQ(world.Variable(L"IVAR"), L"12");
    box->selectAll();
    // The read still succeeds with a word in the box, but the variable keeps the last valid
    // number.
    QTest::keyClicks(box, QStringLiteral("many"));
    ASSERT_EQ(world.Run(L"m 1 /R"), L"0");
    EXPECT_EQ(world.Variable(L"IVAR"), L"12");

    // Up and Down step by 1, 10 or 100 after the value.
    const struct {
        const wchar_t* start;
        Qt::Key key;
        const wchar_t* result;
    } steps[] = {
        { L"100", Qt::Key_Up, L"101" },
        { L"150.5", Qt::Key_Up, L"160.5" },
        { L"2000", Qt::Key_Down, L"1900" },
        { L"4.14", Qt::Key_Up, L"5.1399999999999996803" },
    };
    auto* stepBox = stepped->GetEditBox();
    stepBox->setFocus();
    // The step follows the size of the value: 100 still goes up by 1, 150.5 goes up by 10 and 2000
    // goes down by 100. The last row is 4.14 + 1 printed with 20 significant digits, where the
    // binary rounding of the sum becomes visible.
    for (const auto& s : steps) {
        stepped->SetEditText(s.start);
        QTest::keyClick(stepBox, s.key);
        EXPECT_EQ(stepped->GetEditText(), s.result) << QString::fromWCharArray(s.start).toStdString();
        // Each step is announced to the script. Taking the event out here keeps it from satisfying
        // the check of the next row.
        Expect(L"MENU m UPDATE 3");
    }
}

TEST_F(SPEditWorldTest, EnterGivesCommandAndFocusLossUpdate)
{
    ASSERT_EQ(world.Run(L"TVAR := x\nMVAR := y"), L"0");
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * TVAR 10 1"), L"0");
    ASSERT_EQ(world.Run(L"m 2 EDIT 1 3 * MVAR 10 3 /M"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    QWidget* single = Edit(1)->GetEditBox();
    QWidget* multi = Edit(2)->GetEditBox();
    // The box must hold the focus before it can lose it; the UPDATE below comes from moving on to
    // the other box.
    single->setFocus();
    QTest::keyClick(single, Qt::Key_Return);
    Expect(L"MENU m COMMAND 1");
    multi->setFocus();
    Expect(L"MENU m UPDATE 1");
    // A plain Return in a box with several lines starts a new line and gives no event. With Ctrl
    // it gives the command.
    QTest::keyClick(multi, Qt::Key_Return);
    QTest::keyClick(multi, Qt::Key_Return, Qt::ControlModifier);
    world.Settle();
    // Other events may come along, so only commands are collected. COMMAND 1 was taken out above,
    // so a single entry proves that the plain Return gave none.
    std::vector<std::wstring> commands;
    for (const std::wstring& e : world.Events())
        if (e.find(L"COMMAND") != std::wstring::npos)
            commands.push_back(e);
    EXPECT_EQ(commands, (std::vector<std::wstring> { L"MENU m COMMAND 2" }));
}

TEST_F(SPEditWorldTest, AttributeRowsAreReadWhenTaggedAndUntaggedAfter)
{
    MakeTable(L"attr");
    // The second row is added without a tag and must be passed over. The third has its name in
    // capitals, and it too counts as read, since its tag is gone at the end.
    AddRows(L"attr",
        { { { L"type", L"log" } }, { { L"outputMode", L"append" }, false }, { { L"OUTPUTSTYLE", L"error" } },
            { { L"prompt", L"$ " } } });
    ASSERT_EQ(world.Run(L"LVAR := one"), L"0");
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * LVAR 30 10 attr"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* edit = Edit(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetMode(), L"log");
    // The untagged row is left; the log's default stays.
    EXPECT_EQ(edit->GetOutputMode(), L"newLine");
    // In a log a prompt given together with the type is kept. The console test below shows the
    // opposite for its own type.
    EXPECT_EQ(edit->GetPrompt(), L"$ ");
    EXPECT_EQ(edit->GetOutputLineLimit(), 1000);
    EXPECT_EQ(Tags(L"attr"), (std::vector<bool> { false, false, false, false }));
}

TEST_F(SPEditWorldTest, ConsoleDefaultsComeAfterTheAttributesOfTheirBatch)
{
    MakeTable(L"attr");
    // All three rows arrive in one batch. The switch to the console sets its defaults after
    // reading them, so the prompt and the output mode given here are lost; a script that wants its
    // own has to send them in a later batch.
    AddRows(L"attr", { { { L"type", L"cli" } }, { { L"prompt", L"$ " } }, { { L"outputMode", L"append" } } });
    ASSERT_EQ(world.Run(L"CVAR := ''"), L"0");
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * CVAR 30 10 attr"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* edit = Edit(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetPrompt(), L"> ");
    EXPECT_EQ(edit->GetOutputMode(), L"newLine");
    ASSERT_NE(edit->GetConsole(), nullptr);
    // The input line is the prompt, the typed text and two blanks that stay behind it. With
    // nothing typed that makes one sign and three blanks.
    EXPECT_EQ(edit->GetEditor()->GetLine(0), L">   ");
}

// An "execute" tagged with the switch to the console, in the first batch or a later one, is
// applied under the new type: queued, shown after a prompt, announced and read by the script.
TEST_F(SPEditWorldTest, AnExecuteGivenWithTheSwitchToTheConsoleRuns)
{
    const struct {
        const wchar_t* name;
        // The outer list has one entry for each write, so a case can let the type change between
        // two writes.
        std::vector<std::vector<SRow>> batches;
    } cases[] = {
        { L"one batch", { { { { L"type", L"cli" } }, { { L"execute", L"  first command " } } } } },
        { L"rows in the other order", { { { { L"execute", L"first command" } }, { { L"type", L"CLI" } } } } },
        { L"a later batch",
            { { { { L"type", L"edit" } } },
                { { { L"type", L"cli" } }, { { L"execute", L"first command" } } } } },
        { L"back from another type",
            { { { { L"type", L"cli" } } }, { { { L"type", L"edit" } } },
                { { { L"type", L"cli" } }, { { L"execute", L"first command" } } } } },
    };
    // The id serves as item number and as ending of all names, which keeps the cases apart within
    // one world.
    int id = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
        // A menu of its own per case: no control is added to a dialog already shown.
        const std::wstring n = std::to_wstring(id);
        const std::wstring menu = L"mc" + n;
        const std::wstring table = L"cs" + n;
        const std::wstring var = L"CL" + n;
        const std::wstring item = menu + L" " + n;
        ASSERT_EQ(
            world.Run(L"NEW DISPLAY dc" + n + L" 'Consoles' 0 /S=D /D=A\nNEW MENU " + menu + L" dc" + n),
            L"0");
        MakeTable(table);
        ASSERT_EQ(world.Run(var + L" := ''"), L"0");
        ASSERT_EQ(world.Run(item + L" EDIT 1 1 * " + var + L" 30 6 " + table), L"0");
        // The first batch goes in with the write of the whole menu, which also brings up the
        // control. Later ones use the write of the item alone.
        for (std::size_t b = 0; b < c.batches.size(); ++b) {
            AddRows(table, c.batches[b]);
            ASSERT_EQ(world.Run(b == 0 ? menu + L" ENABLED /W" : item + L" /W"), L"0");
        }
        CSPEdit* edit = Edit(id);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->GetConsole(), nullptr);
        // The pattern takes any command of this menu, and the comparison then demands the right
        // item number.
        EXPECT_EQ(world.WaitForEvent(L"MENU " + menu + L" COMMAND*"), L"MENU " + menu + L" COMMAND " + n);
        // The console shows the command after a prompt.
        CScintillaCtrl* editor = edit->GetEditor();
        bool shown = false;
        // The command may stand in any line, depending on what the earlier batches left, so all
        // lines are searched for it.
        for (int line = 0; line < editor->GetLineCount(); ++line)
            shown = shown || editor->GetLine(line) == L"> first command";
        EXPECT_TRUE(shown);
        ASSERT_EQ(world.Run(item + L" /R"), L"0");
        // One case gives the command with blanks around it; it must arrive trimmed, as in the
        // others.
        EXPECT_EQ(world.Variable(var), L"first command");
        EXPECT_EQ(Tags(table), std::vector<bool>(static_cast<std::size_t>(Count(table)), false));
        ++id;
    }
}

TEST_F(SPEditWorldTest, BreakpointCellsGiveMarkersAndLabelsGrow)
{
    MakeTable(L"attr");
    MakeTable(L"SRC", false);
    MakeTable(L"BRK", false);
    MakeTable(L"LAB", false);
    AddRows(L"attr",
        { { { L"type", L"code" } }, { { L"breakpointTable", L"BRK" } }, { { L"lineNumberTable", L"LAB" } } });
    AddRows(L"SRC", { { { L"a" } }, { { L"b" } }, { { L"c" } }, { { L"d" } }, { { L"e" } } });
    // Covers the ways to write a cell: words in small and mixed case, a hexadecimal number and 0
    // for no breakpoint.
    AddRows(
        L"BRK", { { { L"on" } }, { { L"Enabled" } }, { { L"disabled" } }, { { L"0x10000" } }, { { L"0" } } });
    // One label for five lines, so the other four have to be filled in.
    AddRows(L"LAB", { { { L"10" } } });
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * SRC 30 10 attr"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    // As with the breakpoint table above, the first write gives the names of the tables and this
    // one uses them.
    ASSERT_EQ(world.Run(L"m 1 /W"), L"0");
    CSPEdit* edit = Edit(1);
    ASSERT_NE(edit, nullptr);
    const int b = 1 << kMarkerBreakpoint;
    const int d = 1 << kMarkerDisabledBreakpoint;
    // An enabled and a disabled breakpoint have different markers. The number 0x10000 counts as
    // enabled, and 0 gives no marker.
    const int expected[] = { b, b, d, b, 0 };
    for (int line = 0; line < 5; ++line)
        EXPECT_EQ(edit->MarkersOf(line), expected[line]) << line;
    // All five rows were added with a tag, so the false at the end shows that the tags are set
    // anew from the breakpoints. A disabled breakpoint keeps its tag.
    EXPECT_EQ(Tags(L"SRC"), (std::vector<bool> { true, true, true, true, false }));
    EXPECT_EQ(Count(L"LAB"), 5);
    // The label that was given stays, and the missing ones become the number of their line counted
    // from 1. That is why 10 is followed by 2.
    const wchar_t* labels[] = { L"10", L"2", L"3", L"4", L"5" };
    for (int line = 0; line < 5; ++line) {
        EXPECT_EQ(Cell(L"LAB", line), labels[line]);
        EXPECT_EQ(edit->MarginTextOf(line), labels[line]);
    }
}

TEST_F(SPEditWorldTest, OutputModesOfTheLog)
{
    MakeTable(L"attr");
    ASSERT_EQ(world.Run(L"LVAR := first"), L"0");
    AddRows(L"attr", { { { L"type", L"log" } } });
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * LVAR 30 10 attr"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* edit = Edit(1);
    ASSERT_NE(edit, nullptr);
    CScintillaCtrl* editor = edit->GetEditor();
    ASSERT_NE(editor, nullptr);
    const struct {
        const wchar_t* mode;
        const wchar_t* text;
        const wchar_t* shown;
    } steps[] = {
        { L"newLine", L"second", L"first\r\nsecond" },
        { L"append", L" more", L"first\r\nsecond more" },
        { L"overwriteLastLine", L"step1", L"first\r\nstep1" },
        { L"overwriteLastLine", L"step2", L"first\r\nstep2" },
        { L"overwrite", L"all", L"all" },
        { L"newLine", L"", L"" },
    };
    // The steps build on each other: every row starts from the text the previous one left, so
    // their order must not be changed.
    for (const auto& s : steps) {
        // Adds a new tagged row instead of changing the old one. The rows of earlier steps are
        // untagged by now and have no more effect.
        AddRows(L"attr", { { { L"outputMode", s.mode } } });
        ASSERT_EQ(world.Run(std::wstring(L"LVAR := '") + s.text + L"'"), L"0");
        ASSERT_EQ(world.Run(L"m 1 /W"), L"0");
        EXPECT_EQ(editor->GetText(), s.shown) << QString::fromWCharArray(s.mode).toStdString();
    }
    // The mode is still newLine, but the log is empty after the last step, so the text gets no
    // line break in front of it.
    ASSERT_EQ(world.Run(L"LVAR := kept"), L"0");
    ASSERT_EQ(world.Run(L"m 1 /W"), L"0");
    EXPECT_EQ(editor->GetText(), L"kept");
    // The clearing takes place before the new text is added; otherwise the log would show kept and
    // fresh in two lines.
    AddRows(L"attr", { { { L"clear", L"yes" } } });
    ASSERT_EQ(world.Run(L"LVAR := fresh"), L"0");
    ASSERT_EQ(world.Run(L"m 1 /W"), L"0");
    EXPECT_EQ(editor->GetText(), L"fresh");
}

TEST_F(SPEditWorldTest, ALogKeepsItsLastLinesAndEditCommandsAnswer)
{
    MakeTable(L"attr");
    MakeTable(L"LINES", false);
    std::vector<SRow> rows;
    // 1500 lines are 500 more than the default limit of 1000, so the first line left has to be
    // 501.
    for (int i = 1; i <= 1500; ++i)
        rows.push_back({ { std::to_wstring(i) }, false });
    AddRows(L"LINES", rows);
    AddRows(L"attr", { { { L"type", L"log" } } });
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * LINES 30 10 attr"), L"0");
    ASSERT_EQ(world.Run(L"m 2 BUTTON 1 12 Go"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* edit = Edit(1);
    ASSERT_NE(edit, nullptr);
    CScintillaCtrl* editor = edit->GetEditor();
    EXPECT_EQ(editor->GetLineCount(), 1000);
    EXPECT_EQ(editor->GetLine(0), L"501");
    EXPECT_EQ(editor->GetLine(999), L"1500");

    CSPDisplayFrame* display = Display();
    ASSERT_NE(display, nullptr);
    // The three refusals have different codes: 187 for an item that does not exist, 382 for one
    // that is a button and no edit, and 384 for a command number the edit does not know. The log
    // must come through them unchanged.
    EXPECT_EQ(SendRequest(world, display, SDisplayEditCommand { 7, 1, 10, 0 }), 187);
    EXPECT_EQ(SendRequest(world, display, SDisplayEditCommand { 2, 1, 10, 0 }), 382);
    EXPECT_EQ(SendRequest(world, display, SDisplayEditCommand { 1, 2, 10, 0 }), 384);
    EXPECT_EQ(editor->GetLineCount(), 1000);
    EXPECT_EQ(SendRequest(world, display, SDisplayEditCommand { 1, 1, 10, 0 }), 0);
    // The new limit is applied to the lines already there: of 1500, the last ten begin at 1491.
    EXPECT_EQ(editor->GetLineCount(), 10);
    EXPECT_EQ(editor->GetLine(0), L"1491");
    EXPECT_EQ(edit->GetOutputLineLimit(), 10);
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

// A code editor of SRC (three lines) that the user has changed: "readonly" off, a character
// typed at the start.
class SPEditGetTest : public SPEditWorldTest {
protected:
    void SetUp() override
    {
        // Has to run first, since the display and the menu that the following script lines name
        // are made there.
        SPEditWorldTest::SetUp();
        MakeTable(L"attr");
        MakeTable(L"SRC", false);
        AddRows(L"attr", { { { L"type", L"code" } } });
        AddRows(L"SRC", { { { L"one" }, false }, { { L"two" }, false }, { { L"three" }, false } });
        ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * SRC 30 10 attr"), L"0");
        ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
        // The type's defaults (read-only) come after the attributes of the switch's batch.
        AddRows(L"attr", { { { L"readonly", L"off" } } });
        ASSERT_EQ(world.Run(L"m 1 /W"), L"0");
        edit = Edit(1);
        ASSERT_NE(edit, nullptr);
        editor = edit->GetEditor();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        // The caret is put at the start so that the typed x comes before the first word and gives
        // xone.
        editor->GotoPos(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        // The tests of this class compare against exactly this state, so the set-up stops here if
        // the key did not arrive.
        ASSERT_EQ(editor->GetLine(0), L"xone");
        ASSERT_TRUE(edit->IsModified());
    }
    std::vector<std::wstring> Lines()
    {
        std::vector<std::wstring> lines;
        // The count is read once, and the cells are then fetched one at a time, each under a lock
        // of its own.
        for (int e = 0, n = Count(L"SRC"); e < n; ++e)
            lines.push_back(Cell(L"SRC", e));
        return lines;
    }

    // Both pointers are looked up anew in SetUp and are not deleted here.
    CSPEdit* edit = nullptr;
    CScintillaCtrl* editor = nullptr;
};

TEST_F(SPEditGetTest, AChangedEditorWritesItsLines)
{
    ASSERT_EQ(world.Run(L"m 1 /R"), L"0");
    EXPECT_EQ(Lines(), (std::vector<std::wstring> { L"xone", L"two", L"three" }));
    // Writing the lines back also ends the modified state, so the next read has no changed text to
    // write.
    EXPECT_FALSE(edit->IsModified());
}

TEST_F(SPEditGetTest, APendingSavedViewKeepsTheEntries)
{
    CShellTable* table = nullptr;
    world.OnShell([&](CShell& shell) { table = FindItem<CShellTable>(shell, L"SRC"); });
    ASSERT_NE(table, nullptr);
    // The GUI thread's own lock with a saved view: appending and deleting are refused.
    table->Lock(true);
    // The test depends on this condition: it is the saved view that makes the table refuse to add
    // and delete entries.
    ASSERT_TRUE(table->HasSavedView());
    EXPECT_EQ(world.Run(L"m 1 /R"), L"350");
    // Released before the lines are compared, as reading the cells takes the lock again on the
    // shell's side.
    table->Unlock();
    EXPECT_EQ(Lines(), (std::vector<std::wstring> { L"one", L"two", L"three" }));
}

TEST_F(SPEditGetTest, ATableTheShellHoldsGives350AndStaysAsItWas)
{
    // The lock is taken inside the lambda but not released there, so the shell goes on holding the
    // table while the two lines below run.
    world.OnShell([&](CShell& shell) { FindItem<CShellTable>(shell, L"SRC")->Lock(); });
    EXPECT_EQ(world.Run(L"m 1 /R"), L"350");
    EXPECT_EQ(world.Run(L"m 1 /W"), L"350");
    // Released through OnShell as well, so that the side that took the lock is the one that gives
    // it back.
    world.OnShell([&](CShell& shell) { FindItem<CShellTable>(shell, L"SRC")->Unlock(); });
    EXPECT_EQ(Lines(), (std::vector<std::wstring> { L"one", L"two", L"three" }));
    // The refused write must not replace the text either: what the user typed is still in the
    // editor and can be read back later.
    EXPECT_EQ(editor->GetLine(0), L"xone");
}

TEST_F(SPEditWorldTest, EditorKeysFocusFontAndLook)
{
    MakeTable(L"attr");
    AddRows(L"attr", { { { L"type", L"log" } } });
    ASSERT_EQ(world.Run(L"LVAR := text"), L"0");
    ASSERT_EQ(world.Run(L"m 1 BUTTON 1 1 Go"), L"0");
    ASSERT_EQ(world.Run(L"m 2 EDIT 1 3 * LVAR 30 10 attr"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* edit = Edit(2);
    ASSERT_NE(edit, nullptr);
    CScintillaCtrl* editor = edit->GetEditor();
    ASSERT_NE(editor, nullptr);
    CSPDisplayFrame* display = Display();
    ASSERT_NE(display, nullptr);
    // Keyboard focus belongs to the active window. Without this, focusWidget() below could be
    // null.
    display->activateWindow();
    QApplication::setActiveWindow(display);

    // Ctrl+B and Ctrl+D are reported (with Shift, as the shell takes the plain pairs as its
    // debug keys) and go no further.
    editor->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl adds 65536 and Shift 131072, so B with both is 196608 + 66 = 196674; D, with 68, is
    // 196676.
    Expect(L"MENU m KEY 196674 *");
    QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    Expect(L"MENU m KEY 196676 *");

    // The display's focus is the hosted editor: the edit's item id.
    ASSERT_TRUE(world.PumpUntil([&] { return display->GetLastFocus() == editor; }));
    SDisplayGetDialogFocus focus { -2 };
    SendRequest(world, display, focus);
    // The answer is the item number 2, not the widget id 1002 and not the -2 it was preset with.
    EXPECT_EQ(focus.focus, 2);

    // The item's font reaches the editor's styles.
    LogFont font;
    MakeLogFont(font, 140, L"DejaVu Serif", false, false, false);
    // The dialog wants the widget id here, so item 2 is given as 1002. The size of 140 is in
    // tenths of a point, which gives the 14 checked below.
    display->GetScriptDialog()->SetItemFont(1002, font);
    for (int style : { 0, 5, 21, 22, 32 }) {
        EXPECT_EQ(editor->Send(QsciScintillaBase::SCI_STYLEGETSIZE, static_cast<unsigned long>(style)), 14)
            << style;
        // The editor writes the name with its terminating zero into this buffer; the name expected
        // here needs 13 of the 64 bytes.
        char face[64] = {};
        editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(style), face);
        EXPECT_STREQ(face, "DejaVu Serif") << style;
    }

    // A disabled log shows its text in style 19, an enabled one in the default style.
    edit->setEnabled(false);
    // The style has to change at once with the enabled state, without new text being written.
    EXPECT_EQ(edit->StyleAt(0), 19);
    edit->setEnabled(true);
    EXPECT_EQ(edit->StyleAt(0), 32);
}

TEST_F(SPEditWorldTest, ThePlainBoxMenuCutsCopiesAndPastes)
{
    ASSERT_EQ(world.Run(L"TVAR := 'abc def'"), L"0");
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * TVAR 20 1"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* edit = Edit(1);
    ASSERT_NE(edit, nullptr);
    auto* box = qobject_cast<QLineEdit*>(edit->GetEditBox());
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // The event is sent straight to the box, so the menu can be examined without a real mouse
    // click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(box, &event);
    QMenu* menu = edit->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<QString, int>> items;
    for (QAction* action : menu->actions())
        items.emplace_back(action->text(), action->data().toInt());
    EXPECT_EQ(items,
        (std::vector<std::pair<QString, int>> { { QStringLiteral("Cu&t"), 768 },
            { QStringLiteral("Cop&y"), 769 }, { QStringLiteral("&Paste"), 770 } }));
    // Takes abc with the blank after it, four characters, so that cutting leaves def.
    box->setSelection(0, 4);
    menu->actions()[0]->trigger();
    EXPECT_EQ(edit->GetEditText(), L"def");
    // The caret goes behind def, so the pasted text has to follow it, with its blank kept at the
    // end.
    box->setCursorPosition(3);
    menu->actions()[2]->trigger();
    EXPECT_EQ(edit->GetEditText(), L"defabc ");
    ASSERT_EQ(world.Run(L"m 1 /R"), L"0");
    EXPECT_EQ(world.Variable(L"TVAR"), L"defabc ");
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

// Makes item 5 a console bound to CMDVAR and gives it the focus, so that a test can begin with
// typing. The input line is the last line of the editor.
class SPEditConsoleTest : public SPEditWorldTest {
protected:
    void SetUp() override
    {
        SPEditWorldTest::SetUp();
        MakeTable(L"attr");
        AddRows(L"attr", { { { L"type", L"cli" } } });
        ASSERT_EQ(world.Run(L"CMDVAR := ''"), L"0");
        ASSERT_EQ(world.Run(L"m 5 EDIT 1 1 * CMDVAR 40 10 attr"), L"0");
        ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
        edit = Edit(5);
        ASSERT_NE(edit, nullptr);
        editor = edit->GetEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(edit->GetConsole(), nullptr);
        editor->setFocus();
        // Keys are sent to the widget that really got the focus, which need not be the editor
        // object itself.
        target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
    }
    // Includes the two blanks behind the input, so expected texts have to end with them.
    std::wstring LastLine() const { return editor->GetLine(editor->GetLineCount() - 1); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(target, key, modifiers); }

    CSPEdit* edit = nullptr;
    CScintillaCtrl* editor = nullptr;
    QWidget* target = nullptr;
};

TEST_F(SPEditConsoleTest, ACommandTypedRunsThroughTheScript)
{
    EXPECT_EQ(LastLine(), L">   ");
    QTest::keyClicks(target, QStringLiteral("hello world"));
    // The blanks move along with the text and are not part of the command, as the variable shows
    // below.
    EXPECT_EQ(LastLine(), L"> hello world  ");
    Key(Qt::Key_Return);
    // Return does not run anything in the console itself. It announces the command, and the script
    // fetches the text with its next read.
    Expect(L"MENU m COMMAND 5");
    ASSERT_EQ(world.Run(L"m 5 /R"), L"0");
    EXPECT_EQ(world.Variable(L"CMDVAR"), L"hello world");
    // The command enters the history at the front as soon as the script has read it.
    EXPECT_EQ(edit->GetConsole()->History().front(), L"hello world");

    ASSERT_EQ(world.Run(L"CMDVAR := done"), L"0");
    // Turning multiline off tells the console that the output of this command is complete, so a
    // new prompt follows it.
    AddRows(L"attr", { { { L"multiline", L"off" } } });
    ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    const int lines = editor->GetLineCount();
    // The lines are now counted from the end: the command, its output and the new prompt make at
    // least three.
    ASSERT_GE(lines, 3);
    EXPECT_EQ(editor->GetLine(lines - 3), L"> hello world  ");
    EXPECT_EQ(editor->GetLine(lines - 2), L"done");
    const int output = editor->PositionFromLine(lines - 2);
    // The four positions are the four letters of done, which must have the style of output and not
    // that of input.
    for (int p = output; p < output + 4; ++p)
        EXPECT_EQ(edit->StyleAt(p), 1) << p;
    EXPECT_EQ(LastLine(), L">   ");
    // The write has used up the output and left the variable empty, so the same text is not shown
    // again by the next write.
    EXPECT_EQ(world.Variable(L"CMDVAR"), L"");
    // The first entry is now the input line being typed, still empty, with the finished command
    // behind it.
    EXPECT_EQ(edit->GetConsole()->History(), (std::vector<std::wstring> { L"", L"hello world" }));
}

TEST_F(SPEditConsoleTest, KeysEditTheInputLineInTheEditor)
{
    // Characters of two bytes are one character for the caret, Backspace and the kept blanks.
    QTest::keyClicks(target, QStringLiteral("ab"));
    // The umlaut is sent with its key and its text given separately, so the editor receives the
    // character itself.
    QTest::sendKeyEvent(QTest::Press, target, Qt::Key_Adiaeresis, QStringLiteral("\u00e4"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Adiaeresis, QStringLiteral("\u00e4"), Qt::NoModifier);
    QTest::keyClicks(target, QStringLiteral("c"));
    ASSERT_EQ(LastLine(), L"> ab\u00e4c  ");
    // The caret now stands between the umlaut and the c, so Backspace has to remove the umlaut
    // with both its bytes and leave the c.
    Key(Qt::Key_Left);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(LastLine(), L"> abc  ");
    // The position counts from the start of the line with the prompt included: two characters of
    // prompt and two of text make 4.
    EXPECT_EQ(edit->GetConsole()->InputPosition(), 4);
    // The caret cell is the character after the caret, drawn in the focused caret style.
    const int cell = editor->PositionFromLine(editor->GetLineCount() - 1) + 4;
    EXPECT_EQ(edit->StyleAt(cell), 7);
    EXPECT_EQ(edit->StyleAt(cell - 1), 21);
    // With the caret at the end, Delete finds only the two kept blanks and must leave them alone.
    Key(Qt::Key_End);
    Key(Qt::Key_Delete);
    EXPECT_EQ(LastLine(), L"> abc  ");
    // Home stops behind the prompt, and Backspace there must not remove any of it.
    Key(Qt::Key_Home);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(LastLine(), L"> abc  ");
    Key(Qt::Key_Escape);
    EXPECT_EQ(LastLine(), L">   ");
    // The dialog took neither Escape nor Enter.
    world.Settle();
    for (const std::wstring& e : world.Events())
        EXPECT_EQ(e.find(L"CANCEL"), std::wstring::npos) << QString::fromStdWString(e).toStdString();
}

TEST_F(SPEditConsoleTest, TheHistoryGoesToStackRowsAndComesBack)
{
    // Each command goes through its whole course of typing, reading and ending. Otherwise the
    // console would still be waiting for the end of the first when the second is typed.
    for (const char* command : { "first command", "second command" }) {
        QTest::keyClicks(target, QString::fromLatin1(command));
        Key(Qt::Key_Return);
        ASSERT_EQ(world.Run(L"m 5 /R"), L"0");
        AddRows(L"attr", { { { L"multiline", L"off" } } });
        ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    }
    AddRows(L"attr", { { { L"stackio", L"write" } } });
    ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    std::vector<std::wstring> stack;
    // The rows written by the console stand in the attribute table among the older rows, so they
    // are picked out by the name in the first field.
    for (int e = 0, n = Count(L"attr"); e < n; ++e)
        if (Cell(L"attr", e, 0) == L"stack")
            stack.push_back(Cell(L"attr", e, 1));
    // The newest command comes first, in the same order as in the history.
    EXPECT_EQ(stack, (std::vector<std::wstring> { L"second command", L"first command" }));

    // Empties the history in the console but not the rows in the table, from which the next step
    // restores it.
    AddRows(L"attr", { { { L"clear", L"stack" } } });
    ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    EXPECT_EQ(edit->GetConsole()->History(), (std::vector<std::wstring> { L"" }));
    AddRows(L"attr", { { { L"stackio", L"read" } } });
    ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    EXPECT_EQ(edit->GetConsole()->History(),
        (std::vector<std::wstring> { L"", L"second command", L"first command" }));
    // The first step up from the empty input line gives the newest command.
    Key(Qt::Key_Up);
    EXPECT_EQ(LastLine(), L"> second command  ");
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

TEST_F(SPEditConsoleTest, TwoPastedLinesRunOneAfterTheOther)
{
    // Both lines end with a line break, so each is a complete command and none stays behind in the
    // input line.
    ASSERT_TRUE(ClipboardService::Instance().SetText(L"first one\r\nsecond one\r\n"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), editor->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(editor->viewport(), &event);
    QMenu* menu = edit->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    // The third entry is Paste, as in the menu of the plain box.
    menu->actions()[2]->trigger();
    Expect(L"MENU m COMMAND 5");
    ASSERT_EQ(world.Run(L"m 5 /R"), L"0");
    EXPECT_EQ(world.Variable(L"CMDVAR"), L"first one");
    // The second waits until the script ends the first.
    ASSERT_EQ(world.Run(L"CMDVAR := 'out'"), L"0");
    // Output without multiline turned off belongs to the command still running, so it must not
    // start the next one.
    ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    world.Settle();
    for (const std::wstring& e : world.Events())
        EXPECT_EQ(e.find(L"COMMAND"), std::wstring::npos);
    AddRows(L"attr", { { { L"multiline", L"off" } } });
    ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    // With the first command ended, the waiting line starts by itself, without another key.
    Expect(L"MENU m COMMAND 5");
    ASSERT_EQ(world.Run(L"m 5 /R"), L"0");
    EXPECT_EQ(world.Variable(L"CMDVAR"), L"second one");
}

TEST_F(SPEditConsoleTest, WaitForInputIgnoresKeys)
{
    AddRows(L"attr", { { { L"waitforinput", L"ON" } } });
    ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    QTest::keyClicks(target, QStringLiteral("abc"));
    // The keys are dropped and not saved up: after waiting ends, the line shows abc once and not
    // twice.
    EXPECT_EQ(LastLine(), L">   ");
    AddRows(L"attr", { { { L"waitforinput", L"off" } } });
    ASSERT_EQ(world.Run(L"m 5 /W"), L"0");
    QTest::keyClicks(target, QStringLiteral("abc"));
    EXPECT_EQ(LastLine(), L"> abc  ");
}

TEST_F(SPEditWorldTest, TheCurrentLineArrowIsScrolledIntoView)
{
    MakeTable(L"attr");
    MakeTable(L"SRC", false);
    std::vector<SRow> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({ { L"line " + std::to_wstring(i) }, false });
    AddRows(L"SRC", rows);
    AddRows(L"attr", { { { L"type", L"code" } } });
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * SRC 30 10 attr"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* edit = Edit(1);
    ASSERT_NE(edit, nullptr);
    CScintillaCtrl* editor = edit->GetEditor();
    ASSERT_EQ(editor->GetFirstVisibleLine(), 0);
    // The number counts lines from 0, like the marker queries of the editor below.
    AddRows(L"attr", { { { L"currentLine", L"200" } } });
    ASSERT_EQ(world.Run(L"m 1 /W"), L"0");
    EXPECT_EQ(edit->MarkersOf(200), 1 << kMarkerCurrentLine);
    const int first = editor->GetFirstVisibleLine();
    EXPECT_LE(first, 200);
    EXPECT_GT(first + editor->LinesOnScreen(), 200);
    AddRows(L"attr", { { { L"currentLine", L"5" } } });
    ASSERT_EQ(world.Run(L"m 1 /W"), L"0");
    EXPECT_EQ(edit->MarkersOf(200), 0);
    EXPECT_EQ(edit->MarkersOf(5), 1 << kMarkerCurrentLine);
    // Upwards too the line comes into view.
    EXPECT_LE(editor->GetFirstVisibleLine(), 5);
    EXPECT_GT(editor->GetFirstVisibleLine() + editor->LinesOnScreen(), 5);
}

TEST_F(SPEditWorldTest, APlainBoxBoundToATableWritesItsLinesWhenChanged)
{
    MakeTable(L"SRC", false);
    AddRows(L"SRC", { { { L"one" }, false }, { { L"two" }, false } });
    // The same kind of table as in the code editor, but without an attribute table the control
    // stays a plain box; /M gives it several lines.
    ASSERT_EQ(world.Run(L"m 1 EDIT 1 1 * SRC 30 5 /M"), L"0");
    ASSERT_EQ(world.Run(L"m ENABLED /W"), L"0");
    CSPEdit* edit = Edit(1);
    ASSERT_NE(edit, nullptr);
    // The rows are joined with a single line feed, without one after the last row.
    EXPECT_EQ(edit->GetEditText(), L"one\ntwo");
    // Unchanged, the table stays as it is.
    ASSERT_EQ(world.Run(L"m 1 /R"), L"0");
    EXPECT_EQ(Count(L"SRC"), 2);
    edit->GetEditBox()->setFocus();
    // Moves to the very end of the text, so the Return adds a third line and splits none of the
    // others.
    QTest::keyClick(edit->GetEditBox(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit->GetEditBox(), Qt::Key_Return);
    QTest::keyClicks(edit->GetEditBox(), QStringLiteral("three"));
    ASSERT_EQ(world.Run(L"m 1 /R"), L"0");
    // Checked with ASSERT because the entry with index 2 is read afterwards and exists only if the
    // table has grown to three.
    ASSERT_EQ(Count(L"SRC"), 3);
    EXPECT_EQ(Cell(L"SRC", 0), L"one");
    EXPECT_EQ(Cell(L"SRC", 2), L"three");
}

} // namespace
} // namespace qor::test
