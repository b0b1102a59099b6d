// The table list's Put over a table of 1,000,000 entries and three fields (a fresh list each
// time: columns, every cell and the selection), against FormatCell of the same cells into
// one std::wstring each, the work Put cannot avoid. Goal: Put within 2 × of the baseline. The
// scrolling and clicking that follow are the multi-line list's (MultilineListBench.cpp).
#include <benchmark/benchmark.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "runtime/items/ShellTable.h"
#include "runtime/items/TableEntry.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/list/SPListCtrl.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kEntries = 1000000;

CShellTable& BenchTable()
{
    static CShellTablePtr table = [] {
        CShellTablePtr t(new CShellTable(nullptr, 3, 0, 0, 0));
        t->DefineField(false, nullptr, 0, TFIELD_STRING, L"name");
        t->DefineField(false, nullptr, 1, TFIELD_NUMBER, L"value");
        t->DefineField(false, nullptr, 2, TFIELD_STRING, L"remark");
        int first = 0;
        t->AppendEntries(&first, kEntries);
        for (int e = 0; e < kEntries; ++e) {
            t->SetCell(e, 0, L"entry " + std::to_wstring(e));
            t->SetNumber(e, 1, e * 0.25);
            t->SetCell(e, 2, e % 7 == 0 ? L"a longer remark that wraps onto a second line here" : L"short");
        }
        return t;
    }();
    return *table;
}

void BM_ListViewPut(benchmark::State& state)
{
    EnsureBenchApplication();
    CShellTable& table = BenchTable();
    test::CFakeCtrlHost host;
    host.items[L"tab"] = &table;
    host.variables[L"SEL"] = L"0";
    for (auto _ : state) {
        QWidget dialog;
        auto* list = new CSPListCtrl(&dialog, host, L"SEL", L"tab", LISTOPT_GRID, LVS_SINGLESEL);
        list->resize(400, 500);
        table.SetChanged(CShellTable::CHANGED_ALL);
        benchmark::DoNotOptimize(list->Put());
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListViewPut)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormatCellsBaseline(benchmark::State& state)
{
    CShellTable& table = BenchTable();
    for (auto _ : state) {
        std::vector<std::wstring> cells(static_cast<std::size_t>(kEntries) * 3);
        std::size_t k = 0;
        for (int e = -1; table.NextEntry(e);)
            for (int f = 0; f < 3; ++f)
                table.FormatCell(e, f, cells[k++]);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_FormatCellsBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace qor
