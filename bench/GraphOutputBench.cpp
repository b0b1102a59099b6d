// Graph layout and output: positions-only layout of an 8-pane graph (a 60 Hz resize allows
// 16.7 ms per frame, the layout's share is 0.3 ms), and the same graph at 1800 × 1200 written
// as PNG and printed to PDF (the peer, timed by bench/graph/output_run.sh, is the speech
// program saving its picture as a 300-dpi PNG and as PDF).
#include <benchmark/benchmark.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

void EnsureBenchApplication();

namespace {

std::unique_ptr<CSPGraph> MakeEightPaneGraph(int width, int height)
{
    EnsureBenchApplication();
    auto graph = std::make_unique<CSPGraph>(0);
    graph->Create(L"graph", RECT {0, 0, width, height}, nullptr, 1);
    SSPGraphSettings* s = graph->BeginSettings();
    s->paneMask = 0xFF;
    graph->EndSettings(true);
    graph->Layout(0);
    return graph;
}

void BM_GraphLayoutPositions(benchmark::State& state)
{
    auto graph = MakeEightPaneGraph(1280, 960);
    for (auto _ : state)
        graph->Layout(1);
}
BENCHMARK(BM_GraphLayoutPositions)->Unit(benchmark::kMicrosecond);

void BM_GraphToPng(benchmark::State& state)
{
    auto graph = MakeEightPaneGraph(1800, 1200);
    QTemporaryDir dir;
    const std::wstring name = dir.filePath("graph.png").toStdWString();
    for (auto _ : state)
        benchmark::DoNotOptimize(graph->SaveImage(name, 0, 1, 0, 0, 1800, 1200));
}
BENCHMARK(BM_GraphToPng)->Unit(benchmark::kMillisecond);

void BM_GraphToPdf(benchmark::State& state)
{
    auto graph = MakeEightPaneGraph(1800, 1200);
    QTemporaryDir dir;
    SPrintSetup setup;
    setup.printerName = dir.filePath("graph.pdf").toStdWString();
    for (auto _ : state) {
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(setup);
        benchmark::DoNotOptimize(graph->Print(*printer, 1));
    }
}
BENCHMARK(BM_GraphToPdf)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qor
