#include "runtime/items/ShellValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cwctype>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/shell/ShellMessages.h"
#include "runtime/spu/SPOut.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// What a value holds, as scripts see it: the type, the length and column count, and the
// elements row by row (numbers) or the text.
struct SShape {
    int type = SPDATA_EMPTY;
    int rows = 0;
    int cols = 0;
    std::vector<double> elements;
    std::wstring text;
    bool operator==(const SShape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SShape& s)
{
    out << "type " << s.type << ", " << s.rows << " x " << s.cols << " {";
    for (double e : s.elements)
        out << ' ' << e;
    out << " }";
    if (s.type == SPDATA_STRING)
        out << " \"" << std::string(s.text.begin(), s.text.end()) << '"';
    return out;
}

SShape Empty()
{
    return {};
}
SShape Text(const wchar_t* text)
{
    return { SPDATA_STRING, static_cast<int>(std::wcslen(text)), 1, {}, text };
}
SShape Number(double x)
{
    return { SPDATA_NUMBER, 0, 0, { x }, L"" };
}
SShape Vector(std::vector<double> elements)
{
    const int n = static_cast<int>(elements.size());
    return { SPDATA_VECTOR, n, 1, std::move(elements), L"" };
}
SShape Array(int rows, int cols, std::vector<double> rowMajor)
{
    return { SPDATA_ARRAY, rows, cols, std::move(rowMajor), L"" };
}

// The code the simple evaluator reports for a word that is no number, or fallback.
int EvaluatorCodeOr(const wchar_t* word, int fallback)
{
    double ignored = 0;
    int code = 0;
    EXPECT_FALSE(EvaluateDouble(word, ignored, &code));
    return code != 0 ? code : fallback;
}

struct SValueWorld : SInterpreterWorld {
    CShellValue* Value(std::wstring_view name) const
    {
        return static_cast<CShellValue*>(shell->FindItemObject(name, ITEM_VALUE));
    }

    SShape Shape(std::wstring_view name) const
    {
        SShape shape;
        CShellValue* value = Value(name);
        EXPECT_NE(value, nullptr) << "no VALUE item";
        if (!value)
            return shape;
        const CSPData* data = value->LockData(false);
        EXPECT_NE(data, nullptr);
        if (!data)
            return shape;
        shape.type = data->GetType();
        if (shape.type == SPDATA_STRING) {
            shape.text = data->GetString();
            shape.rows = data->GetLength();
            shape.cols = data->GetColumnCount();
        } else if (shape.type == SPDATA_NUMBER) {
            shape.elements.push_back(data->GetNumber());
        } else if (shape.type != SPDATA_EMPTY) {
            shape.rows = data->GetLength();
            shape.cols = data->GetColumnCount();
            for (int r = 0; r < shape.rows; ++r)
                for (int c = 0; c < shape.cols; ++c)
                    shape.elements.push_back(data->GetElement(r, c));
        }
        value->UnlockData(false);
        return shape;
    }

    // Turns every pending message into event texts and hands them out in order.
    std::vector<std::wstring> Events()
    {
        while (shell->WaitMessageCommand(false) != 0) { }
        return TakeEvents();
    }
    std::vector<std::wstring> TakeEvents()
    {
        std::vector<std::wstring> texts;
        while (shell->GetQueuedEventCount() > 0) {
            shell->SetState(SHELL_MSG_POLL);
            shell->TakeQueuedMessage();
            texts.push_back(Var(L"#MSG"));
        }
        return texts;
    }
};

// ---------------------------------------------------------------------------------------
// VALUE OUTPUT

TEST(ShellValueTest, OutputForms)
{
    struct Case {
        const wchar_t* setup; // run on a fresh value v before the line, or null
        const wchar_t* line;
        int rc;
        SShape after;
    };
    const Case cases[] = {
        { nullptr, L"v OUTPUT /A 2 3", 0, Array(2, 3, { 0, 0, 0, 0, 0, 0 }) },
        { nullptr, L"v OUTPUT /A 2 3 1.5", 0, Array(2, 3, { 1.5, 1.5, 1.5, 1.5, 1.5, 1.5 }) },
        { nullptr, L"v OUTPUT /V 0", 64, Empty() },
        { nullptr, L"v OUTPUT /V 4 x", EvaluatorCodeOr(L"x", 65), Empty() },
        { nullptr, L"v OUTPUT /V 3 2", 0, Vector({ 2, 2, 2 }) },
        { nullptr, L"v OUTPUT /N 2+0.5", 0, Number(2.5) },
        { nullptr, L"v OUTPUT /N abc", EvaluatorCodeOr(L"abc", 64), Empty() },
        { nullptr, L"v OUTPUT /S hello", 0, Text(L"hello") },
        { nullptr, L"v OUTPUT /A 2", 2, Empty() },
        { nullptr, L"v OUTPUT /A 0 3", 64, Empty() },
        { nullptr, L"v OUTPUT /A 2 0", 65, Empty() },
        { nullptr, L"v OUTPUT /A 2 3 q", EvaluatorCodeOr(L"q", 66), Empty() },
        // The option given first decides the type.
        { nullptr, L"v OUTPUT /N /S 7", 0, Number(7) },
        // Data words: numbers separated by ";" on an empty value, characters into a text.
        { nullptr, L"v OUTPUT 7;8;9", 0, Vector({ 7, 8, 9 }) },
        { nullptr, L"v OUTPUT abc", 4, Empty() },
        { L"v OUTPUT /S abc", L"v OUTPUT XYZW 1", 0, Text(L"aXY") },
        { L"v OUTPUT /S abc", L"v OUTPUT XYZW", 0, Text(L"XYZW") },
        { L"v OUTPUT /S abc", L"v OUTPUT XYZW 3", 64, Text(L"abc") },
        { L"v OUTPUT /S abc", L"v OUTPUT 5 0", 0, Text(L"5bc") },
        { L"v OUTPUT /N 1", L"v OUTPUT 4;5", 0, Vector({ 4, 5 }) },
        { L"v OUTPUT /N 1", L"v OUTPUT 9", 0, Number(9) },
        { L"v OUTPUT /A 2 2", L"v OUTPUT 5 1 0", 0, Array(2, 2, { 0, 0, 5, 0 }) },
        { L"v OUTPUT /A 2 2", L"v OUTPUT 3;4 * 1", 0, Array(2, 2, { 0, 3, 0, 4 }) },
        { nullptr, L"v OUTPUT", 2, Empty() },
        { nullptr, L"v NOSUCH", 65, Empty() },
        { nullptr, L"v *", 65, Empty() },
    };
    SValueWorld w;
    for (const Case& c : cases) {
        ASSERT_EQ(w.Command(L"NEW VALUE v").code, 0);
        if (c.setup) {
            ASSERT_EQ(w.Run(c.setup), L"0") << c.setup;
        }
        EXPECT_EQ(w.Run(c.line), std::to_wstring(c.rc)) << c.line;
        EXPECT_EQ(w.Shape(L"v"), c.after) << c.line;
        ASSERT_EQ(w.Command(L"DELETE v").code, 0);
    }
}

TEST(ShellValueTest, OutputFromATableTakesItsNumbers)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW TABLE t 2 a b /P").code, 0);
    ASSERT_EQ(w.Run(L"t[0,0] := 1"), L"0");
    ASSERT_EQ(w.Run(L"t[0,1] := 2"), L"0");
    ASSERT_EQ(w.Run(L"t[1,0] := 3"), L"0");
    ASSERT_EQ(w.Run(L"t[1,1] := 4"), L"0");
    ASSERT_EQ(w.Command(L"NEW VALUE v").code, 0);
    EXPECT_EQ(w.Run(L"v OUTPUT t"), L"0");
    EXPECT_EQ(w.Shape(L"v"), Array(2, 2, { 1, 2, 3, 4 }));
}

TEST(ShellValueTest, OutputYAndZFlags)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE v").code, 0);
    CShellValue* v = w.Value(L"v");
    EXPECT_FALSE(v->GetYFlag());
    EXPECT_EQ(w.Run(L"v OUTPUT 1 /Y"), L"0");
    EXPECT_TRUE(v->GetYFlag());
    // Both given: the first on the line counts.
    EXPECT_EQ(w.Run(L"v OUTPUT 2 /Z /Y"), L"0");
    EXPECT_FALSE(v->GetYFlag());
    EXPECT_EQ(w.Run(L"v OUTPUT 3 /Y /Z"), L"0");
    EXPECT_TRUE(v->GetYFlag());
}

// ---------------------------------------------------------------------------------------
// Assignments

TEST(ShellValueTest, ElementAssignments)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* rc;
        SShape after;
    };
    // Each case starts from a 3 x 3 array of ones.
    const Case cases[] = {
        { L"v[1,2] := 5", L"0", Array(3, 3, { 1, 1, 1, 1, 1, 5, 1, 1, 1 }) },
        { L"v[1] := 7;8;9", L"0", Array(3, 3, { 1, 1, 1, 7, 8, 9, 1, 1, 1 }) },
        { L"v[*,0] := 4;5;6", L"0", Array(3, 3, { 4, 1, 1, 5, 1, 1, 6, 1, 1 }) },
        { L"v[*,0] := 4;5;6;7", L"0", Array(3, 3, { 4, 1, 1, 5, 1, 1, 6, 1, 1 }) },
        { L"v[1] := 1;2", L"64", Array(3, 3, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }) },
        { L"v[3] := 1;2;3", L"64", Array(3, 3, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }) },
        { L"v[*,1] := 1;2", L"65", Array(3, 3, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }) },
        { L"v[*,3] := 1;2;3", L"65", Array(3, 3, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }) },
        { L"v[3,0] := 5", L"4", Array(3, 3, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }) },
        { L"v[1,2] := 1;2", L"4", Array(3, 3, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }) },
        { L"v[x,0] := 5", L"4", Array(3, 3, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }) },
        { L"v[1,2] := abc", L"4", Array(3, 3, { 1, 1, 1, 1, 1, 1, 1, 1, 1 }) },
        // All rows and columns: the whole value is replaced, by a number or by the text.
        { L"v[*,*] := 2", L"0", Number(2) },
        { L"v[*] := 1;2", L"0", Text(L"1;2") },
    };
    SValueWorld w;
    for (const Case& c : cases) {
        ASSERT_EQ(w.Command(L"NEW VALUE v Off 100 0 /A 3 3 1").code, 0);
        EXPECT_EQ(w.Run(c.line), c.rc) << c.line;
        EXPECT_EQ(w.Shape(L"v"), c.after) << c.line;
        ASSERT_EQ(w.Command(L"DELETE v").code, 0);
    }
}

TEST(ShellValueTest, WholeItemAssignments)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE v").code, 0);
    ASSERT_EQ(w.Command(L"NEW VALUE src Off 100 0 /V 2 7").code, 0);
    ASSERT_EQ(w.Command(L"NEW TABLE t 2 a b /P").code, 0);
    ASSERT_EQ(w.Run(L"t[0,0] := 1"), L"0");
    ASSERT_EQ(w.Run(L"t[0,1] := 2"), L"0");

    EXPECT_EQ(w.Run(L"v := 2.5"), L"0");
    EXPECT_EQ(w.Shape(L"v"), Number(2.5));
    EXPECT_EQ(w.Run(L"v := hello"), L"0");
    EXPECT_EQ(w.Shape(L"v"), Text(L"hello"));
    // A table's numbers; those of a one-entry table are stored as one column.
    EXPECT_EQ(w.Run(L"v := t"), L"0");
    EXPECT_EQ(w.Shape(L"v"), Vector({ 1, 2 }));
    // Another value: its data is copied.
    EXPECT_EQ(w.Run(L"v := src"), L"0");
    EXPECT_EQ(w.Shape(L"v"), Vector({ 7, 7 }));
    EXPECT_EQ(w.Run(L"v := v"), L"179");
    // A value's numbers into a table cell, and into a whole table.
    EXPECT_EQ(w.Run(L"v := 9"), L"0");
    EXPECT_EQ(w.Run(L"t[0,1] := v"), L"0");
    double cell = 0;
    EXPECT_TRUE(w.Table(L"t")->GetNumber(0, 1, cell));
    EXPECT_EQ(cell, 9.0);
    EXPECT_EQ(w.Run(L"t := src"), L"0");
    EXPECT_EQ(w.Run(L"x := EVAL Rows(t)*10+Cols(t)"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"21");
    // Expressions read a value by its name.
    EXPECT_EQ(w.Run(L"x := EVAL v*2+1"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"19");
    EXPECT_EQ(w.Run(L"x := EVAL Rows(src)*10+Cols(src)"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"21");
}

// ---------------------------------------------------------------------------------------
// NEW VALUE, TIMER and DELETE

TEST(ShellValueTest, NewValueSettings)
{
    struct Case {
        const wchar_t* line;
        int code;
        bool timer;
        int interval;
        int timeout;
        bool yFlag;
        SShape data;
    };
    const Case cases[] = {
        { L"NEW VALUE v On 50 200 /Y", 0, true, 50, 200, true, Empty() },
        { L"NEW VALUE v O", 0, true, 100, 0, false, Empty() },
        { L"NEW VALUE v Off x -5", 0, false, 100, 0, false, Empty() },
        { L"NEW VALUE v On 0 -1", 0, true, 100, 0, false, Empty() },
        { L"NEW VALUE v Of 20 30", 0, false, 20, 30, false, Empty() },
        { L"NEW VALUE v * * * /N 2.5", 0, false, 100, 0, false, Number(2.5) },
        { L"NEW VALUE v Off 1 1 /S hi", 0, false, 1, 1, false, Text(L"hi") },
        { L"NEW VALUE v Off 1 1 /A 2 2 3", 0, false, 1, 1, false, Array(2, 2, { 3, 3, 3, 3 }) },
    };
    SValueWorld w;
    for (const Case& c : cases) {
        ASSERT_EQ(w.Command(c.line).code, c.code) << c.line;
        CShellValue* v = w.Value(L"v");
        ASSERT_NE(v, nullptr) << c.line;
        EXPECT_EQ(v->IsTimerRunning(), c.timer) << c.line;
        EXPECT_EQ(v->GetInterval(), c.interval) << c.line;
        EXPECT_EQ(v->GetTimeout(), c.timeout) << c.line;
        EXPECT_EQ(v->GetYFlag(), c.yFlag) << c.line;
        EXPECT_EQ(w.Shape(L"v"), c.data) << c.line;
        ASSERT_EQ(w.Command(L"DELETE v").code, 0);
    }
    // A value that cannot be set leaves no item.
    EXPECT_EQ(w.Command(L"NEW VALUE v Off 1 1 /A 2").code, 2);
    EXPECT_EQ(w.Command(L"NEW VALUE v Off 1 1 /V").code, 2);
    EXPECT_EQ(w.Item(L"v"), nullptr);
    EXPECT_EQ(w.Var(L"#NEW"), L"*");
}

TEST(ShellValueTest, TimerCommand)
{
    struct Case {
        const wchar_t* line;
        bool timer;
        int interval;
        int timeout;
    };
    // One value through the whole sequence.
    const Case cases[] = {
        { L"v TIMER", false, 100, 0 },
        { L"v TIMER On 0", true, 100, 0 }, // an interval of 0 keeps the previous one
        { L"v TIMER Of", false, 100, 0 },
        { L"v TIMER O 250 40", true, 250, 40 }, // "O" is On, the shorter keyword
        { L"v TIMER x 0 -1", true, 250, 40 }, // an unknown word changes nothing
        { L"v TIMER Off 2.5 7", false, 250, 7 },
        { L"v TIMER * 60", false, 60, 7 },
        { L"v TIMER ON", true, 60, 7 },
        { L"v TIMER OFFF", true, 60, 7 },
    };
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE v").code, 0);
    CShellValue* v = w.Value(L"v");
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(c.line), L"0") << c.line;
        EXPECT_EQ(v->IsTimerRunning(), c.timer) << c.line;
        EXPECT_EQ(v->GetInterval(), c.interval) << c.line;
        EXPECT_EQ(v->GetTimeout(), c.timeout) << c.line;
    }
}

TEST(ShellValueTest, TimerTicksBecomeTimerEventsUntilTheTimeout)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE v On 5 30").code, 0);
    CShellValue* v = w.Value(L"v");
    ASSERT_TRUE(v->IsTimerRunning());
    const std::uint32_t id = v->GetTimerId();

    // Every tick is one TIMER event whose number is the time since the start; the tick that
    // reaches the time-out is the last one.
    std::vector<long> elapsed;
    while (v->IsTimerRunning() && elapsed.size() < 1000) {
        w.shell->WaitMessageCommand(true);
        for (const std::wstring& text : w.TakeEvents()) {
            ASSERT_EQ(text.rfind(L"VALUE v TIMER ", 0), 0u) << std::string(text.begin(), text.end());
            elapsed.push_back(std::stol(text.substr(14)));
        }
    }
    ASSERT_FALSE(elapsed.empty());
    EXPECT_GE(elapsed.back(), 30);
    for (std::size_t i = 0; i + 1 < elapsed.size(); ++i) {
        EXPECT_LT(elapsed[i], 30) << "tick " << i;
        EXPECT_LE(elapsed[i], elapsed[i + 1]) << "tick " << i;
    }
    // The timer is gone from the shell's queue: nothing further arrives.
    EXPECT_FALSE(w.shell->GetThreadQueue()->KillTimer(id));
    EXPECT_TRUE(w.Events().empty());
}

TEST(ShellValueTest, TimersHaveTheirOwnIdsAndGoWithTheirItems)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE a On 100000").code, 0);
    ASSERT_EQ(w.Command(L"NEW VALUE b On 100000").code, 0);
    const std::uint32_t a = w.Value(L"a")->GetTimerId();
    const std::uint32_t b = w.Value(L"b")->GetTimerId();
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // A timer message names its value; one of another id belongs to nobody.
    ASSERT_NE(w.shell->PostShellMessage(0, WM_TIMER, b), 0);
    ASSERT_NE(w.shell->PostShellMessage(0, WM_TIMER, a + b + 1), 0);
    const std::vector<std::wstring> events = w.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind(L"VALUE b TIMER ", 0), 0u);

    ASSERT_EQ(w.Command(L"DELETE b").code, 0);
    EXPECT_FALSE(w.shell->GetThreadQueue()->KillTimer(b)) << "DELETE stops the timer";
    EXPECT_TRUE(w.shell->GetThreadQueue()->KillTimer(a));
}

// ---------------------------------------------------------------------------------------
// Ports

TEST(ShellValueTest, InputFollowsTheSourceValue)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE src").code, 0);
    ASSERT_EQ(w.Command(L"NEW VALUE dst").code, 0);
    ASSERT_EQ(w.Command(L"NEW TABLE t").code, 0);
    EXPECT_EQ(w.Run(L"dst INPUT nosuch"), L"66");
    EXPECT_EQ(w.Run(L"dst INPUT t.x"), L"66");
    EXPECT_EQ(w.Run(L"dst INPUT dst"), L"7");
    EXPECT_EQ(w.Run(L"dst INPUT src.anything"), L"0");
    EXPECT_TRUE(w.Value(L"dst")->GetInput().IsConnected());

    // A write with /W tells the consumers: the shell copies the data and raises DATA.
    EXPECT_EQ(w.Run(L"src OUTPUT 5 /W"), L"0");
    EXPECT_EQ(w.Events(), std::vector<std::wstring> { L"VALUE dst DATA 0" });
    EXPECT_EQ(w.Shape(L"dst"), Number(5));

    // A value with a consumer cannot be set anew, but it is read as any other.
    EXPECT_EQ(w.Run(L"src OUTPUT /N 3"), L"7");
    EXPECT_EQ(w.Shape(L"src"), Number(5));
    ASSERT_EQ(w.Command(L"NEW VALUE copy Off 100 0 /V 2").code, 0);
    EXPECT_EQ(w.Run(L"copy[1] := src"), L"0");
    EXPECT_EQ(w.Shape(L"copy"), Vector({ 0, 5 }));

    // Without /W nothing is told; /R pulls the source's data.
    EXPECT_EQ(w.Run(L"src OUTPUT 6"), L"0");
    EXPECT_TRUE(w.Events().empty());
    EXPECT_EQ(w.Shape(L"dst"), Number(5));
    EXPECT_EQ(w.Run(L"dst INPUT * /R"), L"0");
    EXPECT_EQ(w.Shape(L"dst"), Number(6));
    EXPECT_TRUE(w.Events().empty());
}

// Outputs held together are taken in the order of their addresses, as EVAL takes the ones it
// reads: a value copying its source while another thread holds that source (at the lower
// address) waits for it without holding its own output, so that thread can still take it.
TEST(ShellValueTest, CopyingTheSourceTakesTheOutputsInAddressOrder)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE a").code, 0);
    ASSERT_EQ(w.Command(L"NEW VALUE b").code, 0);
    const bool aLower = std::less<const void*>()(&w.Value(L"a")->GetOutput(), &w.Value(L"b")->GetOutput());
    const std::wstring source = aLower ? L"a" : L"b";
    const std::wstring consumer = aLower ? L"b" : L"a";
    ASSERT_EQ(w.Run(consumer + L" INPUT " + source + L".x"), L"0");
    ASSERT_EQ(w.Run(source + L" OUTPUT 5 /W"), L"0");

    CSPOut& sourceOut = w.Value(source)->GetOutput();
    CSPOut& consumerOut = w.Value(consumer)->GetOutput();
    std::atomic<bool> holding { false };
    std::atomic<bool> consumerFree { false };
    std::thread other([&] {
        ASSERT_NE(sourceOut.Lock(), nullptr);
        holding = true;
        // Long enough for the shell to reach the source's lock and wait there.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (consumerOut.TryLock()) {
            consumerFree = true;
            consumerOut.Unlock(false);
        }
        sourceOut.Unlock(false);
    });
    while (!holding)
        std::this_thread::yield();
    const std::vector<std::wstring> events = w.Events();
    other.join();
    EXPECT_TRUE(consumerFree) << "the value held its output while it waited for the source";
    EXPECT_EQ(events, std::vector<std::wstring> { L"VALUE " + consumer + L" DATA 0" });
    EXPECT_EQ(w.Shape(consumer), Number(5));
}

TEST(ShellValueTest, PortMessagesOfTheInput)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE v").code, 0);
    CShellValue* v = w.Value(L"v");
    const LPARAM input = reinterpret_cast<LPARAM>(&v->GetInput());
    // Nothing pending: the DATA message raises no event.
    ASSERT_NE(w.shell->PostShellMessage(input, UWM_INPUT_DATA, 0), 0);
    // The end of a synchronised hand-over is reported as SYNC.
    ASSERT_NE(w.shell->PostShellMessage(input, UWM_INPUT_TRANSFER, 0), 0);
    EXPECT_EQ(w.Events(), std::vector<std::wstring> { L"VALUE v SYNC 0" });

    std::uint32_t message = UWM_INPUT_DATA;
    int other = 0;
    EXPECT_EQ(v->OnPortMessage(&other, message, 0), 0);
    EXPECT_EQ(message, UWM_INPUT_DATA);
    EXPECT_EQ(v->OnPortMessage(&v->GetInput(), message, 0), 1);
    EXPECT_EQ(message, 0u);
}

TEST(ShellValueTest, AssignFromDataByType)
{
    SValueWorld w;
    ASSERT_EQ(w.Command(L"NEW VALUE v").code, 0);
    CShellValue* v = w.Value(L"v");
    CSPData text;
    text.SetString(L"xyz");
    CSPData none;
    // A text makes an empty value a text; a text goes into a text by position.
    EXPECT_EQ(v->AssignFromData({}, &text, false), 0);
    EXPECT_EQ(w.Shape(L"v"), Text(L"xyz"));
    CSPData two;
    two.SetString(L"Q");
    const std::wstring index[] = { L"2" };
    EXPECT_EQ(v->AssignFromData(index, &two, false), 0);
    EXPECT_EQ(w.Shape(L"v"), Text(L"xyQ"));
    EXPECT_EQ(v->AssignFromData({}, &none, false), 4);
    EXPECT_EQ(v->AssignFromData({}, nullptr, false), 4);
    // Numbers into a text: refused.
    CSPData number;
    number.SetNumber(3);
    EXPECT_EQ(v->AssignFromData({}, &number, false), 4);
    EXPECT_EQ(w.Shape(L"v"), Text(L"xyQ"));
    EXPECT_EQ(v->AssignString({}, nullptr, false), 0);
    EXPECT_EQ(w.Shape(L"v"), Text(L"xyQ"));
    // An empty number replaces nothing.
    ASSERT_EQ(w.Run(L"v := 4"), L"0");
    EXPECT_EQ(v->AssignNumeric({}, qorNumber(), false), 4);
    EXPECT_EQ(w.Shape(L"v"), Number(4));
}

} // namespace
} // namespace qor::test
