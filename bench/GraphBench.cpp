// Graph drawing: a 10-minute 16 kHz signal mapped to pixels and drawn as a polyline into an
// 1800 × 1200 image (the peer is the speech program's Draw of the same sound, timed by
// bench/graph/run.sh), and every axis object of an 8-pane 1920 × 1080 graph with 200
// segments and 200 markers (a 60 Hz frame allows 16.7 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "runtime/display/settings/Settings.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/objects/Labelling.h"
#include "zelgraph/objects/Scale.h"
#include "zelgraph/objects/Segments.h"

namespace qor {

// One widget application for every graph benchmark (PaneBench.cpp uses it too).
void EnsureBenchApplication()
{
    static int argc = 1;
    static char name[] = "qor_bench";
    static char* argv[] = { name, nullptr };
    // Kept until the process ends, never destroyed by the exit handlers: once a window has
    // been shown, the application's input devices would be destroyed after the GUI library's
    // own statics and crash the exit.
    [[maybe_unused]] static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
}

namespace {

void EnsureApplication()
{
    EnsureBenchApplication();
}

void BM_SignalPolyline(benchmark::State& state)
{
    EnsureApplication();
    constexpr int kRate = 16000;
    constexpr int kCount = 600 * kRate;
    std::vector<double> times(kCount);
    std::vector<double> samples(kCount);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.1);
    for (int i = 0; i < kCount; ++i) {
        times[static_cast<std::size_t>(i)] = static_cast<double>(i) / kRate;
        samples[static_cast<std::size_t>(i)] = 0.5 * std::sin(2 * M_PI * 440.0 * i / kRate) + noise(random);
    }
    std::vector<int> xs(kCount);
    std::vector<int> ys(kCount);
    QImage image = MakeGdiImage(1800, 1200);
    const RECT rect { 0, 0, 1800, 1200 };
    for (auto _ : state) {
        MapValuesToPixelsX(times.data(), xs.data(), kCount, 0.0, 600.0, rect);
        MapValuesToPixelsY(samples.data(), ys.data(), kCount, -1.0, 1.0, rect);
        image.fill(Qt::white);
        CGdiDC dc(image);
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0 });
        DrawPolyline(dc, xs.data(), ys.data(), kCount);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SignalPolyline)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Pane {
    RECT plot;
    std::vector<std::pair<std::unique_ptr<CGraphObject>, RECT>> objects;
};

// Eight panes stacked in 1920 × 1080, each with scales, label bands and grids on two sides,
// and 25 segments and 25 markers.
std::vector<Pane> MakeGraph()
{
    std::vector<Pane> panes(8);
    const int height = 1080 / 8;
    for (int p = 0; p < 8; ++p) {
        Pane& pane = panes[static_cast<std::size_t>(p)];
        const int top = p * height;
        pane.plot = RECT { 90, top + 4, 1900, top + height - 30 };
        const RECT& plot = pane.plot;
        double origin = 0;
        double step = 0;
        ComputeTickLayout(0, 600, 10, origin, step);
        auto add = [&pane](std::unique_ptr<CGraphObject> object, RECT r) {
            object->SetVisible(1);
            pane.objects.emplace_back(std::move(object), r);
        };
        add(std::make_unique<CScale>(0, 600, origin, step, 5, kSideBottom, PS_SOLID, 1, 0xFFFFFF, 0, 7, 3),
            RECT { plot.left, plot.bottom, plot.right, plot.bottom + 8 });
        auto xLabels = std::make_unique<CLabel>(
            0, 600, origin, step, DefaultGraphFont(), 0xFFFFFF, 0, kSideBottom, L"s");
        xLabels->SetTicks(0, 600, origin, step, SScaleLabelList {});
        add(std::move(xLabels), RECT { plot.left, plot.bottom + 8, plot.right, plot.bottom + 26 });
        double yOrigin = 0;
        double yStep = 0;
        ComputeTickLayout(-1, 1, 4, yOrigin, yStep);
        add(std::make_unique<CScale>(-1, 1, yOrigin, yStep, 5, kSideLeft, PS_SOLID, 1, 0xFFFFFF, 0, 7, 3),
            RECT { plot.left - 8, plot.top, plot.left, plot.bottom });
        auto yLabels = std::make_unique<CLabel>(
            -1, 1, yOrigin, yStep, DefaultGraphFont(), 0xFFFFFF, 0, kSideLeft, L"");
        yLabels->SetTicks(-1, 1, yOrigin, yStep, SScaleLabelList {});
        add(std::move(yLabels), RECT { 0, plot.top, plot.left - 8, plot.bottom });
        add(std::make_unique<CGrid>(0, 600, origin, step, kSideBottom, PS_DOT, 1, 1, 0x7F7F7F, 0), plot);
        add(std::make_unique<CGrid>(-1, 1, yOrigin, yStep, kSideLeft, PS_DOT, 1, 1, 0x7F7F7F, 0), plot);
        auto segments = std::make_unique<CSegments>(0, 600, -1, 1, DefaultGraphFont(), 0x0000FF, 0, true);
        segments->SetPlacementMode(1);
        auto markers = std::make_unique<CMarkers>(0, 600, -1, 1, DefaultGraphFont(), 0x0000FF, 0, true);
        for (int i = 0; i < 25; ++i) {
            auto s = std::make_unique<SSegmentInfo>();
            s->start = i * 24.0;
            s->end = i * 24.0 + 20.0;
            s->text = L"word" + std::to_wstring(i);
            s->flags = 1;
            segments->GetSegments().push_back(std::move(s));
            auto m = std::make_unique<SMarkerInfo>();
            m->x = i * 24.0 + 10.0;
            m->y = 0.5;
            m->text = L"m" + std::to_wstring(i);
            m->flags = 2 | 0x10;
            markers->GetMarkers().push_back(std::move(m));
        }
        add(std::move(segments), plot);
        add(std::move(markers), plot);
    }
    return panes;
}

void BM_GraphAxisObjects(benchmark::State& state)
{
    EnsureApplication();
    std::vector<Pane> panes = MakeGraph();
    QImage image = MakeGdiImage(1920, 1080);
    for (auto _ : state) {
        CGdiDC dc(image);
        dc.SetBkColor(0x000000);
        for (Pane& pane : panes)
            for (auto& [object, rect] : pane.objects)
                object->Draw(dc, rect);
    }
}
BENCHMARK(BM_GraphAxisObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qor
