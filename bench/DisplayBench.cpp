// Display windows: the relayout of a display of 20 pair cells (40 graphs) when its graph
// area changes size between 1920 × 1080 and 1900 × 1060, against the same 40 graphs in
// nested plain QSplitters (goal: within 1.2 × of QSplitter; the graphs' own layout dominates
// both). Each hierarchy sits in a shown window of its own and is resized as a child, so that
// every resize is carried out at once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSplitter>
#include <string>

#include "runtime/display/DisplayLayout.h"
#include "zelgraph/display/SPGraphContainerWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kPairCells = 20;
const QSize kLarge(1920, 1080);
const QSize kSmall(1900, 1060);

// Resizes the area to and fro; the probe (a graph) must follow, or nothing is measured.
void Resize(benchmark::State& state, QWidget& area, const QWidget& probe)
{
    area.resize(kSmall);
    const QSize small = probe.size();
    area.resize(kLarge);
    if (probe.size() == small || probe.width() < 900) {
        state.SkipWithError("the graphs do not follow the resize");
        return;
    }
    bool large = false;
    for (auto _ : state) {
        area.resize(large ? kLarge : kSmall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        large = !large;
    }
}

void BM_DisplayContainerResize(benchmark::State& state)
{
    EnsureBenchApplication();
    QWidget window;
    window.resize(kLarge);
    auto* container = new CSPGraphContainerWnd(&window);
    container->resize(kLarge);
    window.show();
    SDisplayLayout layout;
    layout.m_nCells = kPairCells;
    for (int j = 0; j < kPairCells; ++j) {
        SLayoutCell& cell = layout.m_cells[static_cast<std::size_t>(j)];
        cell.m_dEnd = static_cast<float>(j + 1) / kPairCells;
        cell.m_nKind = LAYOUTCELL_PAIR;
        cell.m_dSplit = 0.5;
    }
    container->SetCells(layout);
    const QWidget* probe = nullptr;
    for (int j = 0; j < kPairCells; ++j)
        for (int place : { 0, 1 })
            probe = container->CreateGraph(layout, nullptr, j, place, 0, nullptr);
    Resize(state, *container, *probe);
}
BENCHMARK(BM_DisplayContainerResize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayQSplitterResize(benchmark::State& state)
{
    EnsureBenchApplication();
    QWidget window;
    window.resize(kLarge);
    auto* rows = new QSplitter(Qt::Vertical, &window);
    const QWidget* probe = nullptr;
    rows->setHandleWidth(3);
    rows->resize(kLarge);
    for (int j = 0; j < kPairCells; ++j) {
        auto* pair = new QSplitter(Qt::Horizontal);
        pair->setHandleWidth(3);
        for (int place : { 0, 1 }) {
            auto* graph = new CSPGraph(0);
            graph->Create(
                L"graph" + std::to_wstring(j) + std::to_wstring(place), RECT { 0, 0, 100, 100 }, pair, 0);
            pair->addWidget(graph);
            probe = graph;
        }
        pair->setSizes({ 1, 1 });
        rows->addWidget(pair);
    }
    rows->setSizes(QList<int>(kPairCells, 1));
    window.show();
    Resize(state, *rows, *probe);
}
BENCHMARK(BM_DisplayQSplitterResize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qor
