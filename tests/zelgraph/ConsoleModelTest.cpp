// The console of the edit control over a fake view: the input line and its keys, the
// history and completion, the command queue and its protocol with the script, paste, the
// attributes. Expected lines and styles follow from the console's layout: the prompt "> "
// (style 0), the input (style 21) with the caret cell (style 7 focused, 4 not), two kept
// blanks, output lines in style 1 (2 for errors).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "tests/zelgraph/FakeConsoleView.h"
#include "zelgraph/dialog/edit/ConsoleModel.h"

namespace qor {
namespace {

using test::FakeConsoleView;
using Lines = std::vector<std::wstring>;

constexpr auto kPass = ConsoleKeyRoute::PassOn;
constexpr auto kConsumed = ConsoleKeyRoute::Consumed;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// The Qt key code of a typed character: letters are named by their capital.
int KeyOf(wchar_t c)
{
    if (c >= L'a' && c <= L'z')
        return c - L'a' + Qt::Key_A;
    return static_cast<int>(c);
}

// A console as the edit control holds it: a view, the model over it, and the count of
// announced commands.
struct Console {
    // Opens the console with the focus, so each case starts from one prompt line whose caret cell
    // has the focused style. The body runs after the members below are built.
    Console()
    {
        model.OpenConsole();
        model.SetFocused(true);
    }
    // The callback in the model captures this, so a copied console would go on counting
    // announcements in the object it was copied from.
    Console(const Console&) = delete;

    ConsoleKeyRoute Press(int key, Qt::KeyboardModifiers modifiers = kNone)
    {
        return model.HandleConsoleKey(key, modifiers);
    }
    // Each character as the editor delivers it: the key first, then, when the key goes on,
    // the character the read-only editor reports as added.
    void Type(std::wstring_view text)
    {
        for (wchar_t c : text) {
            // A key the model consumes yields no character, so OnCharAdded may follow only a
            // passed key. While the input is closed or waiting, the model consumes the keys and
            // the whole text is dropped.
            if (Press(KeyOf(c)) == kPass)
                model.OnCharAdded(c);
        }
    }
    void Enter(std::wstring_view text)
    {
        // The text goes in at the present caret and nothing is cleared first, so whatever already
        // stands in the input becomes part of the command.
        Type(text);
        EXPECT_EQ(Press(Qt::Key_Return), kConsumed);
    }
    // What a script does with a command: takes it, then ends it with "multiline" off and Put.
    std::optional<std::wstring> Finish(std::wstring_view output = L"")
    {
        // The order matters: the command is taken before it is ended, and "multiline" goes off
        // before the output, because an output that comes while it is on leaves the command
        // running. An empty output adds no line but still ends the command. The result is empty
        // when no command was left to take.
        std::optional<std::wstring> command = model.TakeCommand();
        model.SetMultiline(false);
        model.PutVariable(output);
        return command;
    }
    std::wstring LastLine() const { return view.LineText(view.LineCount() - 1); }

    // The order of these members is needed: the view and the counter are built before the model
    // that works on them, and they are destroyed after it.
    FakeConsoleView view;
    int announced = 0;
    ConsoleModel model { view, [this] { ++announced; } };
};

// The last line is the open input line "> input  ", the caret at `caret` characters into the
// input, styled as the layout says (focused caret cell).
void ExpectInputLine(const Console& console, std::wstring_view input, int caret)
{
    EXPECT_TRUE(console.model.IsInputActive());
    EXPECT_EQ(console.model.GetInputLine(), input);
    const std::wstring line = L"> " + std::wstring(input) + L"  ";
    EXPECT_EQ(console.LastLine(), line);
    const int last = console.view.LineCount() - 1;
    // InputPosition counts columns of the whole line, prompt included: caret 3 in "abc" is column
    // 5. The 2 is the width of "> ", so this helper fits only consoles with the default prompt.
    EXPECT_EQ(console.model.InputPosition(), 2 + caret);
    EXPECT_EQ(console.view.caret, (ConsolePosition { last, 2 + caret }));
    std::vector<int> styles { 0, 0 };
    // The two extra rounds cover the kept blanks. Input "ab" with caret 2 gives input, input,
    // caret, input: at the end of the input the caret cell falls on the first kept blank.
    for (int i = 0; i < static_cast<int>(input.size()) + 2; ++i)
        styles.push_back(i == caret ? kConsoleStyleCaretFocused : kConsoleStyleInput);
    EXPECT_EQ(console.view.Styles(last, 0, static_cast<int>(line.size())), styles);
}

TEST(ConsoleModel, OpensWithAPromptTheInputAndTheKeptBlanks)
{
    Console console;
    // Three blanks follow the sign: the first belongs to the prompt, the other two are the kept
    // ones.
    EXPECT_EQ(console.view.Lines(), Lines { L">   " });
    ExpectInputLine(console, L"", 0);
    // The history is never quite empty. Its first entry is the current slot, which stands for the
    // input not yet entered.
    EXPECT_EQ(console.model.History(), Lines { L"" });
    // The type switch coming again keeps the open line instead of adding a second prompt.
    console.model.OpenConsole();
    EXPECT_EQ(console.view.Lines(), Lines { L">   " });
}

// One key press with the route it must take. Escape is expected to pass on with typed left at 0:
// the key reaches the editor, but no character comes back.
struct Stroke {
    int key;
    Qt::KeyboardModifiers modifiers;
    ConsoleKeyRoute route;
    wchar_t typed = 0; // the character the editor reports when the key goes on
};

// One row of the key table. The text is typed first, which leaves the caret at its end, then the
// strokes run. The caret counts characters of the input, without the prompt.
struct KeyCase {
    const char* name;
    std::wstring typed;
    std::vector<Stroke> strokes;
    std::wstring input;
    int caret;
};

// Word steps treat blanks and words differently by direction. Going left, blanks are skipped first
// and then the word: "one two three" gives carets 13, 8, 4, 0. Going right, the word goes first
// and then its blanks: 0, 4, 8, 13. Ctrl+Backspace follows the left rule, so "foo bar  baz"
// shrinks to 9 characters and then to the 4 of "foo ".
TEST(ConsoleModel, KeyTableEditsTheInputLine)
{
    const Stroke left { Qt::Key_Left, kNone, kConsumed };
    const Stroke right { Qt::Key_Right, kNone, kConsumed };
    const Stroke ctrlLeft { Qt::Key_Left, kCtrl, kConsumed };
    const Stroke ctrlRight { Qt::Key_Right, kCtrl, kConsumed };
    const Stroke home { Qt::Key_Home, kNone, kConsumed };
    const Stroke backspace { Qt::Key_Backspace, kNone, kConsumed };
    const Stroke ctrlBackspace { Qt::Key_Backspace, kCtrl, kConsumed };
    const Stroke del { Qt::Key_Delete, kNone, kConsumed };
    const std::vector<KeyCase> cases {
        { "Backspace deletes before the caret", L"abc", { backspace }, L"ab", 2 },
        { "Backspace inside the input", L"abc", { left, backspace }, L"ac", 1 },
        { "Backspace stops at the prompt", L"a", { backspace, backspace, backspace }, L"", 0 },
        { "Ctrl+Backspace deletes the word before the caret", L"foo bar  baz", { ctrlBackspace },
            L"foo bar  ", 9 },
        { "Ctrl+Backspace twice", L"foo bar  baz", { ctrlBackspace, ctrlBackspace }, L"foo ", 4 },
        { "Ctrl+Backspace stops at the prompt", L"  ab", { ctrlBackspace, ctrlBackspace, ctrlBackspace }, L"",
            0 },
        { "Ctrl+Left to the word's start", L"one two three", { ctrlLeft }, L"one two three", 8 },
        { "Ctrl+Left over blanks and a word", L"one two three", { ctrlLeft, ctrlLeft }, L"one two three", 4 },
        { "Ctrl+Left stops at the prompt", L"one two three", { ctrlLeft, ctrlLeft, ctrlLeft, ctrlLeft },
            L"one two three", 0 },
        { "Ctrl+Right over a word and its blanks", L"one two three", { home, ctrlRight }, L"one two three",
            4 },
        { "Ctrl+Right stops before the kept blanks", L"one two three",
            { home, ctrlRight, ctrlRight, ctrlRight, ctrlRight }, L"one two three", 13 },
        { "Left stops at the prompt", L"ab", { left, left, left }, L"ab", 0 },
        { "Right stops before the kept blanks", L"ab", { home, right, right, right }, L"ab", 2 },
        { "Home, then typing inserts at the start", L"ab", { home, { Qt::Key_X, kNone, kPass, L'x' } },
            L"xab", 1 },
        { "End", L"abc", { home, { Qt::Key_End, kNone, kConsumed } }, L"abc", 3 },
        { "Ctrl+End deletes to the input's end", L"abcdef",
            { home, right, right, { Qt::Key_End, kCtrl, kConsumed } }, L"ab", 2 },
        { "Escape deletes the input and goes on", L"abc", { { Qt::Key_Escape, kNone, kPass } }, L"", 0 },
        { "Delete at the caret", L"abc", { home, del }, L"bc", 0 },
        { "Delete before the kept blanks does nothing", L"abc", { del }, L"abc", 3 },
        { "Non-ASCII characters are one character each", L"\u00e4\u00f6\u00fc\u20ac", { left, backspace },
            L"\u00e4\u00f6\u20ac", 2 },
        { "Ctrl with another key does nothing", L"abc", { { Qt::Key_A, kCtrl, kConsumed } }, L"abc", 3 },
        { "Right Alt keys go on and type", L"ab", { { Qt::Key_At, Qt::GroupSwitchModifier, kPass, L'@' } },
            L"ab@", 3 },
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each row keeps the caret, the history and the announcement count of
        // one row out of the next.
        Console console;
        console.Type(c.typed);
        for (const Stroke& stroke : c.strokes) {
            const ConsoleKeyRoute route = console.Press(stroke.key, stroke.modifiers);
            EXPECT_EQ(route, stroke.route);
            // The route the model really gave decides, as it would in the editor, so a wrongly
            // consumed key also shows up as missing text.
            if (route == kPass && stroke.typed != 0)
                console.model.OnCharAdded(stroke.typed);
        }
        ExpectInputLine(console, c.input, c.caret);
        // No row presses Return, so the console must still have its single line and have announced
        // nothing.
        EXPECT_EQ(console.view.LineCount(), 1);
        EXPECT_EQ(console.announced, 0);
    }
}

TEST(ConsoleModel, CaretCellShowsTheFocus)
{
    Console console;
    console.Type(L"ab");
    console.Press(Qt::Key_Left);
    // After Left the caret is at 1 in "ab", which is column 3, the cell of the 'b'.
    EXPECT_EQ(console.view.StyleAt({ 0, 3 }), kConsoleStyleCaretFocused);
    console.model.SetFocused(false);
    // Columns 2 to 5 are 'a', 'b' and the two kept blanks. Losing the focus restyles the caret
    // cell alone; the caret stays where it was.
    EXPECT_EQ(console.view.Styles(0, 2, 6),
        (std::vector<int> {
            kConsoleStyleInput, kConsoleStyleCaretUnfocused, kConsoleStyleInput, kConsoleStyleInput }));
    console.model.SetFocused(true);
    EXPECT_EQ(console.view.StyleAt({ 0, 3 }), kConsoleStyleCaretFocused);
}

TEST(ConsoleModel, ControlCharactersAreNotInserted)
{
    Console console;
    console.Type(L"ab");
    // These characters come straight to OnCharAdded, with no key before them, so the model itself
    // must drop them. A line break let through would split the input line in two.
    console.model.OnCharAdded(L'\r');
    console.model.OnCharAdded(L'\n');
    console.model.OnCharAdded(L'\t');
    ExpectInputLine(console, L"ab", 2);
    EXPECT_EQ(console.view.LineCount(), 1);
}

TEST(ConsoleModel, EnterAnnouncesTheCommandAndTheScriptEndsIt)
{
    Console console;
    console.Enter(L"hello world");
    EXPECT_EQ(console.announced, 1);
    EXPECT_TRUE(console.model.IsCommandPending());
    // Enter turns "multiline" on by itself, so a script may send several outputs before it ends
    // the command.
    EXPECT_TRUE(console.model.IsMultiline());
    EXPECT_FALSE(console.model.IsInputActive());
    // The entered line keeps its two blanks, and an empty line is opened below it for the output.
    // No prompt appears while the command runs.
    EXPECT_EQ(console.view.Lines(), (Lines { L"> hello world  ", L"" }));
    // The echoed line keeps its input style, without a caret cell.
    EXPECT_EQ(console.view.Styles(0, 2, 15), std::vector<int>(13, kConsoleStyleInput));
    EXPECT_EQ(console.model.History(), Lines { L"hello world" });

    // A command is handed out once; the second call finds nothing. Taking it does not end it: it
    // stays pending until an output comes with "multiline" off.
    EXPECT_EQ(console.model.TakeCommand(), L"hello world");
    EXPECT_FALSE(console.model.TakeCommand().has_value());
    // Output while "multiline" is on: shown, the command still runs, no prompt yet.
    console.model.PutVariable(L"partial");
    EXPECT_EQ(console.view.Lines(), (Lines { L"> hello world  ", L"partial", L"" }));
    EXPECT_TRUE(console.model.IsCommandPending());
    EXPECT_FALSE(console.model.IsInputActive());

    // Switching "multiline" off only prepares the end. It is the next PutVariable that shows its
    // text, ends the command and opens the prompt.
    console.model.SetMultiline(false);
    console.model.PutVariable(L"done");
    EXPECT_FALSE(console.model.IsCommandPending());
    EXPECT_EQ(console.view.Lines(), (Lines { L"> hello world  ", L"partial", L"done", L">   " }));
    EXPECT_EQ(console.view.Styles(2, 0, 4), std::vector<int>(4, kConsoleStyleOutput));
    EXPECT_EQ(console.view.StyleAt({ 2, 4 }), kConsoleStyleOutput); // its line end
    ExpectInputLine(console, L"", 0);
    // The new prompt opened a new current slot in front of the entered line.
    EXPECT_EQ(console.model.History(), (Lines { L"", L"hello world" }));
    EXPECT_EQ(console.announced, 1);
}

TEST(ConsoleModel, ThreeLetterCommandIsQueuedButNotKept)
{
    Console console;
    // Three characters are too few for the history, yet the command runs like any other.
    console.Enter(L"dir");
    EXPECT_EQ(console.announced, 1);
    EXPECT_EQ(console.model.History(), Lines { L"" });
    EXPECT_EQ(console.Finish(), L"dir");
    EXPECT_EQ(console.model.History(), Lines { L"" });
    // The blanks are trimmed before the length is judged and before the command is queued, so four
    // characters are left, enough to be kept. The entry fills the current slot, and a new slot
    // comes only with the next prompt.
    console.Enter(L"  four  ");
    EXPECT_EQ(console.model.History(), Lines { L"four" });
    EXPECT_EQ(console.model.TakeCommand(), L"four");
}

TEST(ConsoleModel, EmptyEnterOpensANewPrompt)
{
    Console console;
    console.Enter(L"   ");
    EXPECT_EQ(console.announced, 0);
    EXPECT_TRUE(console.model.CommandQueue().empty());
    // The first line is the prompt, the three typed blanks and the two kept ones. After trimming
    // there is no command to wait for, so the next prompt opens at once.
    EXPECT_EQ(console.view.Lines(), (Lines { L">      ", L">   " }));
    ExpectInputLine(console, L"", 0);
}

// Two commands entered and ended: history "", "second command", "first command".
void EnterTwoCommands(Console& console)
{
    // Each command must be finished before the next is entered: while one runs there is no input
    // line, and the keys of the second text would be ignored.
    console.Enter(L"first command");
    console.Finish();
    console.Enter(L"second command");
    console.Finish();
    // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
    ASSERT_EQ(console.model.History(), (Lines { L"", L"second command", L"first command" }));
}

TEST(ConsoleModel, UpAndDownStepThroughTheHistory)
{
    Console console;
    EnterTwoCommands(console);
    // The first Up saves "draft" in the current slot, so the way back down can restore it. The
    // steps visit the entries 1, 2, 2, 1, 0, 0: both ends hold and do not wrap round.
    console.Type(L"draft");
    const struct {
        int key;
        const wchar_t* input;
    } steps[] {
        { Qt::Key_Up, L"second command" },
        { Qt::Key_Up, L"first command" },
        { Qt::Key_Up, L"first command" },
        { Qt::Key_Down, L"second command" },
        { Qt::Key_Down, L"draft" },
        { Qt::Key_Down, L"draft" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "to " << step.input);
        EXPECT_EQ(console.Press(step.key), kConsumed);
        // The caret goes to the end of each entry shown, whatever its length.
        ExpectInputLine(console, step.input, static_cast<int>(std::wstring_view(step.input).size()));
    }
    EXPECT_EQ(console.model.History(), (Lines { L"draft", L"second command", L"first command" }));
}

TEST(ConsoleModel, EnteringAnOlderEntryMovesItToTheFront)
{
    Console console;
    EnterTwoCommands(console);
    // Two steps up reach the oldest entry. Entering it moves it into the current slot and removes
    // it from its old place, so the three entries become two.
    console.Press(Qt::Key_Up);
    console.Press(Qt::Key_Up);
    console.Press(Qt::Key_Return);
    EXPECT_EQ(console.model.History(), (Lines { L"first command", L"second command" }));
    EXPECT_EQ(console.model.TakeCommand(), L"first command");
}

TEST(ConsoleModel, EnteringTheStoredDraftKeepsTheNewestEntry)
{
    // Up stores the draft in the current slot and Down brings it back; entering it must not
    // take the current slot for a duplicate and overwrite the newest entry.
    Console console;
    EnterTwoCommands(console);
    console.Type(L"draft text");
    console.Press(Qt::Key_Up);
    console.Press(Qt::Key_Down);
    console.Press(Qt::Key_Return);
    // The draft fills the slot it was saved in, so the count stays at three and both older
    // commands survive.
    EXPECT_EQ(console.model.History(), (Lines { L"draft text", L"second command", L"first command" }));
}

TEST(ConsoleModel, TabCompletesFromMatchingEntriesInTurn)
{
    Console console;
    const std::vector<std::wstring> rows { L"abcdef", L"xyz123", L"ABxyz" };
    // Two of the three rows begin with the typed "ab" when case is ignored; "xyz123" lies between
    // them to show that the search passes over it.
    console.model.ImportHistory(rows);
    console.Type(L"ab");
    // First Tab: the rest of the first entry, the caret cell on its first character, the
    // rest of it shown as a suggestion.
    EXPECT_EQ(console.Press(Qt::Key_Tab), kPass);
    EXPECT_EQ(console.LastLine(), L"> abcdef  ");
    // The caret stays behind the typed text, at 2 + 2, and does not move to the end of the
    // suggestion.
    EXPECT_EQ(console.model.InputPosition(), 4);
    EXPECT_EQ(console.view.Styles(0, 2, 10),
        (std::vector<int> { kConsoleStyleInput, kConsoleStyleInput, kConsoleStyleCaretFocused,
            kConsoleStyleCompletion, kConsoleStyleCompletion, kConsoleStyleCompletion, kConsoleStyleInput,
            kConsoleStyleInput }));
    // Second Tab: the rest of the third (case ignored in the match).
    console.Press(Qt::Key_Tab);
    // Only the rest of the entry is borrowed, so the "ab" keeps the case it was typed in. The
    // suggestion of the first Tab is gone: the search starts from the typed text, not from
    // "abcdef".
    EXPECT_EQ(console.LastLine(), L"> abxyz  ");
    EXPECT_EQ(console.model.InputPosition(), 4);
    // Third Tab: nothing further matches; the suggestion stays.
    console.Press(Qt::Key_Tab);
    EXPECT_EQ(console.LastLine(), L"> abxyz  ");
    // Enter takes the input with the suggestion.
    console.Press(Qt::Key_Return);
    EXPECT_EQ(console.model.TakeCommand(), L"abxyz");
}

TEST(ConsoleModel, TypingReplacesASuggestion)
{
    Console console;
    const std::vector<std::wstring> rows { L"abcdef" };
    console.model.ImportHistory(rows);
    console.Type(L"ab");
    console.Press(Qt::Key_Tab);
    // The typed character drops the whole suggested "cdef" before it goes in, which leaves "abq"
    // and not "abqcdef".
    console.Type(L"q");
    ExpectInputLine(console, L"abq", 3);
    // A key that ends the completion without typing keeps the suggested text as input.
    console.Press(Qt::Key_Backspace);
    console.Press(Qt::Key_Tab);
    // Backspace has brought the input back to "ab" and Tab suggests "cdef" again. End accepts it
    // and puts the caret behind it, at 6, so the 'g' becomes the seventh character.
    console.Press(Qt::Key_End);
    console.Type(L"g");
    ExpectInputLine(console, L"abcdefg", 7);
}

TEST(ConsoleModel, TabWithoutAMatchOrInputChangesNothing)
{
    Console console;
    const std::vector<std::wstring> rows { L"abcdef" };
    console.model.ImportHistory(rows);
    // Any entry begins with the empty text, so an empty input has to be left alone or Tab would
    // suggest the newest entry.
    console.Press(Qt::Key_Tab);
    ExpectInputLine(console, L"", 0);
    console.Type(L"zz");
    console.Press(Qt::Key_Tab);
    ExpectInputLine(console, L"zz", 2);
}

TEST(ConsoleModel, TabInsideTheInputSuggestsAfterItsEnd)
{
    Console console;
    const std::vector<std::wstring> rows { L"abcdef" };
    console.model.ImportHistory(rows);
    console.Type(L"abc");
    console.Press(Qt::Key_Left);
    // The match uses the whole input "abc", not just the "ab" before the caret. The caret moves
    // from column 4 to column 5, where the suggested "def" begins.
    console.Press(Qt::Key_Tab);
    EXPECT_EQ(console.LastLine(), L"> abcdef  ");
    EXPECT_EQ(console.model.InputPosition(), 5);
}

TEST(ConsoleModel, TwoPastedLinesRunOneAfterTheOther)
{
    Console console;
    // Both lines are trimmed and queued at once, but only the first is echoed and announced. The
    // second waits until the first has ended.
    console.model.PasteText(L"first line\r\n  second line \r\n");
    EXPECT_EQ(console.announced, 1);
    EXPECT_EQ(console.view.Lines(), (Lines { L"> first line  ", L"" }));
    // The running command stays at the front of the queue until the script takes it.
    EXPECT_EQ(console.model.CommandQueue(), (std::deque<std::wstring> { L"first line", L"second line" }));
    EXPECT_EQ(console.model.TakeCommand(), L"first line");
    // Output alone does not end the command.
    console.model.PutVariable(L"one");
    EXPECT_EQ(console.announced, 1);
    EXPECT_EQ(console.model.CommandQueue(), (std::deque<std::wstring> { L"second line" }));
    console.model.SetMultiline(false);
    // The empty output ends the first command, and the same call starts the next one in the queue:
    // it is echoed and announced with no prompt left open in between.
    console.model.PutVariable(L"");
    EXPECT_EQ(console.announced, 2);
    EXPECT_EQ(console.view.Lines(), (Lines { L"> first line  ", L"one", L"> second line  ", L"" }));
    EXPECT_EQ(console.Finish(), L"second line");
    EXPECT_EQ(console.announced, 2);
    ExpectInputLine(console, L"", 0);
}

TEST(ConsoleModel, PastedLinesWithLineFeedsAreCommandsToo)
{
    Console console;
    // The last line has no line end and still becomes a command. One break anywhere between texts
    // makes the paste a list of commands, while text without a break goes into the input.
    console.model.PasteText(L"alpha\nbeta");
    EXPECT_EQ(console.announced, 1);
    EXPECT_EQ(console.model.CommandQueue(), (std::deque<std::wstring> { L"alpha", L"beta" }));
    EXPECT_EQ(console.view.Lines(), (Lines { L"> alpha  ", L"" }));
}

TEST(ConsoleModel, PastedBlankLinesInsertNothing)
{
    Console console;
    console.Type(L"ab");
    // Blank lines leave nothing after trimming, so no command is queued and the text already typed
    // is not entered.
    console.model.PasteText(L"\r\n  \r\n");
    EXPECT_EQ(console.announced, 0);
    ExpectInputLine(console, L"ab", 2);
}

// A clipboard of the test's own, installed for its scope.
struct TestClipboard {
    // Install hands back the service that was active until then, which is kept for the destructor.
    TestClipboard() { previous = ClipboardService::Install(&clipboard); }
    // The earlier service returns even when a failed ASSERT leaves the test early. This body runs
    // before the clipboard member is destroyed, so the installed pointer never outlives its
    // target.
    ~TestClipboard() { ClipboardService::Install(previous); }
    MemoryClipboard clipboard;
    ClipboardService* previous = nullptr;
};

TEST(ConsoleModel, CtrlVPastesOneLineAtTheCaret)
{
    TestClipboard installed;
    MemoryClipboard& clipboard = installed.clipboard;
    clipboard.SetText(L"XY\u00e9");
    Console console;
    console.Type(L"ab");
    console.Press(Qt::Key_Left);
    EXPECT_EQ(console.Press(Qt::Key_V, kCtrl), kConsumed);
    // The caret was at 1 and moves over the three pasted characters to 4; the 'b' stays behind it.
    ExpectInputLine(console, L"aXY\u00e9b", 4);
    // With line breaks the text is run instead of inserted, and the input that was open does not
    // become part of the first command.
    clipboard.SetText(L"run one\r\nrun two\r\n");
    console.Press(Qt::Key_V, kCtrl);
    EXPECT_EQ(console.announced, 1);
    EXPECT_EQ(console.model.TakeCommand(), L"run one");
}

TEST(ConsoleModel, CopyAndCutGoToTheEditor)
{
    Console console;
    // The model consumes the key and calls the view for the copy or the cut; the fake view counts
    // these calls.
    EXPECT_EQ(console.Press(Qt::Key_C, kCtrl), kConsumed);
    EXPECT_EQ(console.Press(Qt::Key_X, kCtrl), kConsumed);
    EXPECT_EQ(console.view.copies, 1);
    EXPECT_EQ(console.view.cuts, 1);
    // Without Ctrl they are letters.
    EXPECT_EQ(console.Press(Qt::Key_C), kPass);
}

TEST(ConsoleModel, WaitForInputIgnoresEveryKey)
{
    Console console;
    console.Type(L"ab");
    console.model.SetWaitForInput(true);
    const std::wstring before = console.view.Text();
    // Comparing the count as well as the text also catches an edit that replaces text with the
    // same text.
    const int replacements = console.view.replacements;
    for (int key : { Qt::Key_X, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Tab })
        EXPECT_EQ(console.Press(key), kConsumed);
    // Waiting blocks even the copy, which a console with a running command still allows.
    EXPECT_EQ(console.Press(Qt::Key_C, kCtrl), kConsumed);
    console.model.OnCharAdded(L'x');
    EXPECT_EQ(console.view.Text(), before);
    EXPECT_EQ(console.view.replacements, replacements);
    EXPECT_EQ(console.view.copies, 0);
    EXPECT_EQ(console.announced, 0);
    // Waiting has only blocked the keys: the open input is still there, and typing goes on behind
    // "ab".
    console.model.SetWaitForInput(false);
    console.Type(L"c");
    ExpectInputLine(console, L"abc", 3);
}

TEST(ConsoleModel, KeysWithoutAnInputLineAreIgnoredButCopy)
{
    Console console;
    console.Enter(L"long command");
    ASSERT_FALSE(console.model.IsInputActive());
    const std::wstring before = console.view.Text();
    for (int key : { Qt::Key_X, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Up, Qt::Key_Tab })
        EXPECT_EQ(console.Press(key), kConsumed);
    // A paste needs an open input line when it comes from the keyboard, so no second command joins
    // the queue.
    EXPECT_EQ(console.Press(Qt::Key_V, kCtrl), kConsumed);
    console.model.OnCharAdded(L'x');
    EXPECT_EQ(console.view.Text(), before);
    EXPECT_EQ(console.announced, 1);
    EXPECT_EQ(console.model.CommandQueue().size(), 1u);
    EXPECT_EQ(console.Press(Qt::Key_C, kCtrl), kConsumed);
    EXPECT_EQ(console.view.copies, 1);
}

TEST(ConsoleModel, OutputWhileIdleTakesThePromptLinesPlace)
{
    Console console;
    // With no command running, the output is written where the prompt stood and a new prompt
    // follows it, so no empty prompt line is left between outputs.
    console.model.PutVariable(L"note");
    EXPECT_EQ(console.view.Lines(), (Lines { L"note", L">   " }));
    ExpectInputLine(console, L"", 0);
    console.model.SetOutputStyle(kConsoleStyleError);
    console.model.PutVariable(L"bad");
    EXPECT_EQ(console.view.Lines(), (Lines { L"note", L"bad", L">   " }));
    EXPECT_EQ(console.view.Styles(1, 0, 3), std::vector<int>(3, kConsoleStyleError));
    // With "multiline" on, idle output opens no prompt.
    console.model.SetMultiline(true);
    console.model.PutVariable(L"more");
    // The output took the place of the prompt line, and the empty line after it is where the next
    // output would go.
    EXPECT_EQ(console.view.Lines(), (Lines { L"note", L"bad", L"more", L"" }));
    EXPECT_FALSE(console.model.IsInputActive());
}

struct ModeCase {
    const wchar_t* mode;
    Lines whileRunning; // after three outputs of a running command
    Lines idle; // after two more outputs while idle
};

TEST(ConsoleModel, OutputModesJoinOutputLines)
{
    const std::vector<ModeCase> cases {
        { L"newLine", { L"> cmd1  ", L"10%", L"20%", L"30%", L"" },
            { L"> cmd1  ", L"10%", L"20%", L"30%", L"x", L"y", L">   " } },
        { L"overwriteLastLine", { L"> cmd1  ", L"30%", L"" }, { L"> cmd1  ", L"y", L">   " } },
        { L"append", { L"> cmd1  ", L"10%20%30%", L"" }, { L"> cmd1  ", L"10%20%30%xy", L">   " } },
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode);
        Console console;
        console.model.SetOutputMode(c.mode);
        console.Enter(L"cmd1");
        console.model.TakeCommand();
        // The first output always starts a line of its own, so neither joining mode touches the
        // echoed command. After that, overwriting leaves just "30%", while appending builds
        // "10%20%30%".
        for (const wchar_t* output : { L"10%", L"20%", L"30%" })
            console.model.PutVariable(output);
        EXPECT_EQ(console.view.Lines(), c.whileRunning);
        console.model.SetMultiline(false);
        // This output ends the command and opens a prompt, so the "y" after it comes while the
        // console is idle. It must still join the last output line, above the prompt: appending
        // gives "10%20%30%xy".
        console.model.PutVariable(L"x");
        console.model.PutVariable(L"y");
        EXPECT_EQ(console.view.Lines(), c.idle);
        ExpectInputLine(console, L"", 0);
    }
}

TEST(ConsoleModel, OutputGoesBeforeALineBeingTyped)
{
    const struct {
        const wchar_t* mode;
        Lines lines;
    } cases[] {
        { L"newLine", { L"first", L"second", L"> typing  " } },
        { L"overwriteLastLine", { L"second", L"> typing  " } },
        { L"append", { L"firstsecond", L"> typing  " } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode);
        Console console;
        console.model.SetOutputMode(c.mode);
        console.model.PutVariable(L"first");
        console.Type(L"typing");
        console.Press(Qt::Key_Left);
        // The output goes in above the open line. In the newLine mode that line moves down from
        // index 1 to 2, in the other modes it keeps its index, and the caret has to follow in both
        // cases.
        console.model.PutVariable(L"second");
        EXPECT_EQ(console.view.Lines(), c.lines);
        // The typed text stays input, the caret where it was.
        ExpectInputLine(console, L"typing", 5);
        // Typing on shows that the model's own idea of the input moved too: the 'X' lands before
        // the 'g'.
        console.Type(L"X");
        ExpectInputLine(console, L"typinXg", 6);
    }
}

TEST(ConsoleModel, OutputTakesThePlaceOfAPromptWrittenBeforeThePromptChanged)
{
    Console console;
    // The line on screen still begins with the old prompt of two characters, while the new one has
    // five. Its place must be found from the prompt it was written with, or part of the old line
    // would remain.
    console.model.SetPrompt(L"qor> ");
    console.model.PutVariable(L"x");
    EXPECT_EQ(console.view.Lines(), (Lines { L"x", L"qor>   " }));
}

TEST(ConsoleModel, ExecuteQueuesAndAnnounces)
{
    Console console;
    // The text is trimmed, then echoed and announced as if it had been typed and entered.
    console.model.Execute(L"  run this  ");
    EXPECT_EQ(console.announced, 1);
    EXPECT_EQ(console.view.Lines(), (Lines { L"> run this  ", L"" }));
    // A second one waits for the first.
    console.model.Execute(L"run that");
    EXPECT_EQ(console.announced, 1);
    // Ending the first command starts the one that waits, so its echo and its announcement both
    // come from this call.
    EXPECT_EQ(console.Finish(), L"run this");
    EXPECT_EQ(console.announced, 2);
    EXPECT_EQ(console.view.Lines(), (Lines { L"> run this  ", L"> run that  ", L"" }));
    // An empty one announces nothing.
    console.Finish();
    console.model.Execute(L"   ");
    EXPECT_EQ(console.announced, 2);
    ExpectInputLine(console, L"", 0);
}

TEST(ConsoleModel, TableOutputEndsWithAPrompt)
{
    Console console;
    // The text has no break at its end, and the prompt still gets a line of its own.
    console.model.PutTable(L"line 1\r\nline 2");
    EXPECT_EQ(console.view.Lines(), (Lines { L"line 1", L"line 2", L">   " }));
    EXPECT_EQ(console.view.Styles(1, 0, 6), std::vector<int>(6, kConsoleStyleOutput));
    // An empty table changes nothing: no empty line and no second prompt.
    console.model.PutTable(L"");
    EXPECT_EQ(console.view.Lines(), (Lines { L"line 1", L"line 2", L">   " }));
}

TEST(ConsoleModel, ClearEmptiesTheTextAndKeepsAnInputLine)
{
    Console console;
    console.Enter(L"some command");
    console.Finish(L"output");
    console.Type(L"xy");
    // The unfinished "xy" is lost with the text, but the history belongs to the model and stays
    // until it is cleared by its own call.
    console.model.Clear();
    EXPECT_EQ(console.view.Lines(), Lines { L">   " });
    ExpectInputLine(console, L"", 0);
    EXPECT_EQ(console.model.History(), (Lines { L"", L"some command" }));
    // One empty entry remains, since the open input needs its current slot.
    console.model.ClearHistory();
    EXPECT_EQ(console.model.History(), Lines { L"" });
}

TEST(ConsoleModel, HistoryTravelsThroughStackRows)
{
    Console console;
    EnterTwoCommands(console);
    console.Enter(L"abc");
    console.Finish();
    // The export leaves out the current slot, and "abc" was too short to be kept. The newest
    // command comes first.
    EXPECT_EQ(console.model.ExportHistory(), (Lines { L"second command", L"first command" }));
    const std::vector<std::wstring> rows { L"  padded entry ", L"abc", L"", L"last one" };
    // Imported rows replace the old commands and obey the same rules as entered ones: they are
    // trimmed, and those under four characters are dropped. Their order is kept, so the first row
    // is the first that Up reaches.
    console.model.ImportHistory(rows);
    EXPECT_EQ(console.model.History(), (Lines { L"", L"padded entry", L"last one" }));
    console.Press(Qt::Key_Up);
    ExpectInputLine(console, L"padded entry", 12);
}

TEST(ConsoleModel, PromptAndOutputModeAttributes)
{
    Console console;
    console.model.SetPrompt(L"qor> ");
    console.model.PutVariable(L"x");
    EXPECT_EQ(console.view.Lines(), (Lines { L"x", L"qor>   " }));
    console.Type(L"go on");
    // The input now starts at column 5, after the longer prompt. A fixed start at column 2 would
    // take part of the prompt for input.
    EXPECT_EQ(console.model.GetInputLine(), L"go on");
    EXPECT_EQ(console.view.Styles(1, 0, 5), std::vector<int>(5, kConsoleStylePrompt));
    // The type's defaults bring the prompt and the mode back.
    console.model.SetOutputMode(L"APPEND");
    // The name of the mode is matched without regard to case.
    EXPECT_EQ(console.model.OutputMode(), ConsoleOutputMode::Append);
    console.model.OpenConsole();
    EXPECT_EQ(console.model.Prompt(), L"> ");
    EXPECT_EQ(console.model.OutputMode(), ConsoleOutputMode::NewLine);
    // A name that is not known selects Overwrite and not the default NewLine.
    console.model.SetOutputMode(L"anything");
    EXPECT_EQ(console.model.OutputMode(), ConsoleOutputMode::Overwrite);
}

TEST(ConsoleModel, LeavingAndReturningOpensAFreshPrompt)
{
    Console console;
    console.Type(L"ab");
    // Leaving closes the input but takes nothing out of the text.
    console.model.LeaveConsole();
    EXPECT_FALSE(console.model.IsInputActive());
    console.model.OpenConsole();
    // The new prompt is written directly behind the old text, on the same line. The old part has 6
    // characters, so the input starts at column 6 + 2 = 8.
    EXPECT_EQ(console.view.Lines(), Lines { L"> ab  >   " });
    EXPECT_EQ(console.model.GetInputLine(), L"");
    EXPECT_EQ(console.model.InputPosition(), 8);
}

TEST(ConsoleModel, AnyKeySequenceKeepsTheInputLineWhole)
{
    // Keys, typed characters and the script's steps in a seeded random order: every edit must
    // stay inside the input (the fake view throws on a place outside the text), the prompt
    // and the kept blanks must survive, and every announced command must reach the script.
    struct Action {
        int key;
        Qt::KeyboardModifiers modifiers;
        // Zero marks a key that brings no character.
        wchar_t typed;
    };
    const std::vector<Action> actions {
        { Qt::Key_Backspace, kNone, 0 },
        { Qt::Key_Backspace, kCtrl, 0 },
        { Qt::Key_Left, kNone, 0 },
        { Qt::Key_Left, kCtrl, 0 },
        { Qt::Key_Right, kNone, 0 },
        { Qt::Key_Right, kCtrl, 0 },
        { Qt::Key_Home, kNone, 0 },
        { Qt::Key_End, kNone, 0 },
        { Qt::Key_End, kCtrl, 0 },
        { Qt::Key_Delete, kNone, 0 },
        { Qt::Key_Escape, kNone, 0 },
        { Qt::Key_Up, kNone, 0 },
        { Qt::Key_Down, kNone, 0 },
        { Qt::Key_Tab, kNone, 0 },
        { Qt::Key_Return, kNone, 0 },
        { Qt::Key_A, kNone, L'a' },
        { Qt::Key_B, kNone, L'b' },
        { Qt::Key_Space, kNone, L' ' },
        { 0xC4, kNone, L'\u00e4' },
    };
    Console console;
    // The fixed seed gives the same sequence in each run, so the step number in a failure message
    // is enough to find the case again.
    std::mt19937 random(53);
    int taken = 0;
    for (int step = 0; step < 2000; ++step) {
        // The 19 actions take the values 0 to 18; the three values above them stand for an output,
        // a paste and the end of a running command.
        const unsigned choice = random() % (actions.size() + 3);
        if (choice < actions.size()) {
            const Action& action = actions[choice];
            if (console.Press(action.key, action.modifiers) == kPass && action.typed != 0)
                console.model.OnCharAdded(action.typed);
        } else if (choice == actions.size()) {
            console.model.PutVariable(L"out");
        } else if (choice == actions.size() + 1) {
            // The first text goes into the input line; the second has a break and queues two
            // commands. Both are tried with the input open and with it closed.
            console.model.PasteText(random() % 2 ? L"ab cd" : L"pasted one\r\npasted two");
        } else if (console.model.IsCommandPending()) {
            // Finish is the only place here that takes a command, and it also ends it, so no
            // command is counted twice. The outputs of the other branch come while "multiline" is
            // on and leave the command running.
            taken += console.Finish(L"done").has_value() ? 1 : 0;
        }
        // The layout rules hold only for an open input. While a command runs, the last line
        // belongs to the output.
        if (console.model.IsInputActive()) {
            const std::wstring line = console.LastLine();
            const int input = static_cast<int>(console.model.GetInputLine().size());
            ASSERT_EQ(line.substr(0, 2), L"> ") << "step " << step;
            ASSERT_EQ(line.substr(line.size() - 2), L"  ") << "step " << step;
            // The 4 is the prompt and the two kept blanks, two characters each. A larger
            // difference would mean that text has slipped outside the input.
            ASSERT_EQ(static_cast<int>(line.size()), input + 4) << "step " << step;
            ASSERT_GE(console.model.InputPosition(), 2) << "step " << step;
            // The caret may stand behind the last character, on the first kept blank, but no
            // further.
            ASSERT_LE(console.model.InputPosition(), input + 2) << "step " << step;
        }
    }
    // Without enough commands the last check would prove little, since it also holds when both
    // sides are 0.
    EXPECT_GT(console.announced, 10);
    // Each announced command was taken by the script, but the one still running.
    EXPECT_EQ(taken + (console.model.IsCommandPending() ? 1 : 0), console.announced);
}

} // namespace
} // namespace qor
