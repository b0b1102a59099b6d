// Graph layout and output: positions-only layout of an 8-pane graph (a 60 Hz resize allows
// 16.7 ms per frame, the layout's share is 0.3 ms), and the same graph with 200 segments and
// 20 meta segments at 1800 × 1200 written as PNG and printed to PDF (the peer, timed by
// bench/graph/output_run.sh, is the speech program saving its picture as a 300-dpi PNG and
// as PDF).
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
    graph->Create(L"graph", RECT { 0, 0, width, height }, nullptr, 1);
    SSPGraphSettings* s = graph->BeginSettings();
    s->paneMask = 0xFF;
    for (int axis : { 0, 1 }) {
        s->axes[axis].rangeMin = s->axes[axis].viewMin = 0;
        s->axes[axis].rangeMax = s->axes[axis].viewMax = 100;
    }
    graph->EndSettings(true);
    graph->Layout(0);
    // 25 labelled segments per pane and 20 meta segments spread over the panes.
    for (int pane = 0; pane < 8; ++pane)
        for (int k = 0; k < 25; ++k) {
            auto segment = std::make_unique<SSegmentInfo>();
            segment->start = k * 4.0;
            segment->end = k * 4.0 + 3.5;
            segment->text = L"seg " + std::to_wstring(k);
            graph->GetPaneSegments(pane).GetSegments().push_back(std::move(segment));
        }
    for (int k = 0; k < 20; ++k) {
        SMetaSegmentInfo info;
        info.id = L"m" + std::to_wstring(k);
        info.x0 = k * 5.0;
        info.x1 = k * 5.0 + 4;
        info.y0 = 80;
        info.y1 = 20;
        info.mode = MS_MODE_BUTTON;
        info.caption = L"meta " + std::to_wstring(k);
        info.flags = MS_FILLED;
        info.fillColor = 0x336699;
        info.paneMask = 1u << (k % 8);
        graph->SetMetaSegment(info);
    }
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
