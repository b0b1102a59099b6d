// The edit control: a code editor bound to a script table of 100,000 lines, from Put to the
// first painted, coloured screen and then scrolled to the end and painted there (line labels
// and breakpoint markers set for every line), against a bare QsciScintillaBase given the same
// text whose container lexer colours only the lines it asks for (goal: within 2 ×); and a log
// taking 100,000 one-line Puts in newLine mode with the 1000-line limit, against the bare
// editor appending the same lines and deleting its first line past 1000 (goal: within 2 ×).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <functional>

#include <map>
#include <memory>
#include <string>

#include "runtime/items/ShellTable.h"
#include "runtime/items/TableEntry.h"
#include "zelgraph/dialog/edit/CodeStyler.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/dialog/edit/ScintillaCtrl.h"

namespace qor {

// Each benchmark below calls this before it creates a QWidget, because Qt aborts the process when
// a widget is constructed without a QApplication.
void EnsureBenchApplication();

namespace {

constexpr int kLines = 100000;
constexpr int kLogLines = 100000;

using Clock = std::chrono::steady_clock;

// Gives seconds, the unit SetIterationTime takes. The steady clock never runs backwards, so a
// change of the system time cannot distort a result.
double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::wstring SourceLine(int i)
{
    switch (i % 4) {
    case 0:
        return L"[MACRO M" + std::to_wstring(i) + L"]";
    case 1:
        return L"label" + std::to_wstring(i) + L": x = x + 1 // step";
    case 2:
        return L"  /* note */ y = " + std::to_wstring(i);
    default:
        return L"  IF x > 10 THEN GOTO label" + std::to_wstring(i - 2);
    }
}

// Builds a one-column table whose row i holds cell(i). With no entries the append is skipped and
// the loop does not run, so the table stays empty.
CShellTablePtr PlainTable(int entries, const std::function<std::wstring(int)>& cell)
{
    CShellTablePtr table(new CShellTable(nullptr, 1, 0, std::max(entries, 16), std::max(entries, 16)));
    int first = 0;
    if (entries > 0)
        table->AppendEntries(&first, entries);
    for (int i = 0; i < entries; ++i)
        table->SetCell(first + i, 0, cell(i));
    return table;
}

// The dialog as the benchmark's controls see it: tables and variables at hand.
class CBenchHost final : public CCtrlHost {
public:
    // Leaves value as it was when the name is unknown; the return value alone tells the caller
    // whether it was filled.
    bool GetShellVariable(const std::wstring& name, std::wstring& value) override
    {
        auto it = variables.find(name);
        if (it == variables.end())
            return false;
        value = it->second;
        return true;
    }
    int SetShellVariable(const std::wstring& name, const std::wstring& value) override
    {
        variables[name] = value;
        return 0;
    }
    // Events are dropped; the text is freed with its unique_ptr parameter.
    void OnControlEvent(std::uint32_t, long, std::unique_ptr<std::wstring>) override { }
    // Only tables exist here: another kind, or a name not in the map, gives a reference made from
    // null.
    CItemRef FindShellItem(const std::wstring& name, int kind) override
    {
        auto it = tables.find(name);
        return CItemRef(kind == ITEM_TABLE && it != tables.end() ? it->second.get() : nullptr);
    }

    // The benchmarks fill both maps directly. The host is declared outside their loops, so it
    // outlives each pass's widgets, which keep using it through the reference given to CSPEdit.
    std::map<std::wstring, std::wstring> variables;
    std::map<std::wstring, CShellTablePtr> tables;
};

// Turns name and value pairs into the two-column attribute table an edit control is given by name.
// Rows are appended one at a time, in list order, and each gets the tag 1.
CShellTablePtr AttributeTable(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> rows)
{
    CShellTablePtr table(new CShellTable(nullptr, 2, CShellTable::KIND_EXTENDED, 16, 16));
    table->DefineField(false, nullptr, 0, TFIELD_STRING, L"parameter");
    table->DefineField(false, nullptr, 1, TFIELD_STRING, L"string");
    for (const auto& [name, value] : rows) {
        int entry = 0;
        table->AppendEntries(&entry, 1);
        table->SetCell(entry, 0, name);
        table->SetCell(entry, 1, value);
        table->SetTag(entry, 1);
    }
    return table;
}

// repaint() draws at once, where update() would only queue a paint event, so the drawing falls
// inside the timed span. It does nothing on a hidden widget, so the window must be shown first.
// processEvents() then handles what the drawing left in the queue.
void Paint(QWidget& widget)
{
    widget.repaint();
    QApplication::processEvents();
}

void BM_EditCodeEditorPutPaintScroll(benchmark::State& state)
{
    EnsureBenchApplication();
    CBenchHost host;
    // The three tables are built once, before the loop, so filling 300,000 cells is never timed.
    // Labels count from 1, and every tenth line has its breakpoint on, 10,000 in all.
    host.tables[L"SRC"] = PlainTable(kLines, SourceLine);
    host.tables[L"LAB"] = PlainTable(kLines, [](int i) { return std::to_wstring(i + 1); });
    host.tables[L"BRK"] = PlainTable(kLines, [](int i) { return i % 10 == 0 ? L"on" : L"0"; });
    for (auto _ : state) {
        host.tables[L"attr"] = AttributeTable(
            { { L"type", L"code" }, { L"breakpointTable", L"BRK" }, { L"lineNumberTable", L"LAB" } });
        QWidget top;
        top.resize(800, 600);
        auto* edit = new CSPEdit(&top, host, L"SRC", L"attr", 0, 0, false, false);
        edit->setGeometry(0, 0, 800, 600);
        top.show();
        // The first write names the label and breakpoint tables.
        edit->Put();
        // Construction, showing and the first Put are over by now; the time covers the second Put,
        // the paint at the top and the jump to the end with its paint.
        const auto start = Clock::now();
        edit->Put();
        // A scroll area draws its content in its viewport, so that is the widget to repaint, not
        // the editor itself.
        Paint(*edit->GetEditor()->viewport());
        // Moves the caret to the end and scrolls it into view, so the next paint needs the last
        // lines coloured too.
        edit->GetEditor()->Send(QsciScintillaBase::SCI_DOCUMENTEND);
        Paint(*edit->GetEditor()->viewport());
        benchmark::DoNotOptimize(edit->StyleAt(edit->GetEditor()->GetLength() - 1));
        state.SetIterationTime(Seconds(start));
    }
}
// Manual time makes the library report only what SetIterationTime receives, leaving out the set-up
// in the loop. The fixed count keeps it from choosing its own number of passes.
BENCHMARK(BM_EditCodeEditorPutPaintScroll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_EditBareEditorSetTextPaintScroll(benchmark::State& state)
{
    EnsureBenchApplication();
    std::wstring text;
    // Line breaks go between lines, not after the last one, which would add an empty line: the
    // text has exactly kLines lines.
    for (int i = 0; i < kLines; ++i) {
        text += SourceLine(i);
        if (i + 1 < kLines)
            text += L"\r\n";
    }
    for (auto _ : state) {
        QWidget top;
        top.resize(800, 600);
        auto* editor = new CScintillaCtrl(&top);
        editor->setGeometry(0, 0, 800, 600);
        // Selects the container lexer: Scintilla colours nothing itself and raises SCN_STYLENEEDED
        // when it needs styles up to a position.
        editor->SetLexer(0);
        QObject::connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, editor, [editor](int position) {
            const int from = editor->PositionFromLine(editor->LineFromPosition(editor->GetEndStyled()));
            const int line = editor->LineFromPosition(position);
            const int to = line + 1 < editor->GetLineCount() ? editor->PositionFromLine(line + 1)
                                                             : editor->GetLength();
            editor->StartStyling(from);
            // SetStyling moves the styling position on by the run's length, so the runs must be
            // applied in order, starting from StartStyling.
            for (const SStyleRun& run : StyleScriptSource(editor->GetBytes(from, to), false))
                editor->SetStyling(run.length, run.style);
        });
        top.show();
        const auto start = Clock::now();
        editor->SetText(text);
        Paint(*editor->viewport());
        editor->Send(QsciScintillaBase::SCI_DOCUMENTEND);
        Paint(*editor->viewport());
        benchmark::DoNotOptimize(editor->GetStyleAt(editor->GetLength() - 1));
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_EditBareEditorSetTextPaintScroll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_EditLogPuts(benchmark::State& state)
{
    EnsureBenchApplication();
    CBenchHost host;
    for (auto _ : state) {
        // The log type is the only attribute given; line mode and line limit are not set here.
        host.tables[L"attr"] = AttributeTable({ { L"type", L"log" } });
        QWidget top;
        top.resize(600, 400);
        auto* edit = new CSPEdit(&top, host, L"LOG", L"attr", 0, 0, false, false);
        edit->setGeometry(0, 0, 600, 400);
        top.show();
        // A first Put before the clock starts keeps the cost of the first write out of the result.
        edit->Put();
        const auto start = Clock::now();
        for (int i = 0; i < kLogLines; ++i) {
            // The control is bound to the name LOG, so each line is stored in the host before its
            // Put.
            host.variables[L"LOG"] = L"output line " + std::to_wstring(i);
            edit->Put();
        }
        benchmark::DoNotOptimize(edit->GetEditor()->GetLineCount());
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_EditLogPuts)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void BM_EditBareEditorAppends(benchmark::State& state)
{
    EnsureBenchApplication();
    for (auto _ : state) {
        QWidget top;
        top.resize(600, 400);
        auto* editor = new CScintillaCtrl(&top);
        editor->setGeometry(0, 0, 600, 400);
        top.show();
        const auto start = Clock::now();
        for (int i = 0; i < kLogLines; ++i) {
            const std::wstring line = L"output line " + std::to_wstring(i);
            // The break goes before each line except the first, so the text never ends in an empty
            // line that would count towards the limit.
            editor->AppendText(i == 0 ? line : L"\r\n" + line);
            if (editor->GetLineCount() > 1000)
                editor->DeleteRange(0, editor->PositionFromLine(1));
        }
        benchmark::DoNotOptimize(editor->GetLineCount());
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_EditBareEditorAppends)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

} // namespace
} // namespace qor
