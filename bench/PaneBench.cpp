// Pane painting: a 1920 × 1080 plot area with 8 translucent selections of a quarter of its
// area each, 20 captioned meta segments and both cursors (goal: 6 ms, so that a dragged
// selection keeps up with a 60 Hz frame); and the apply pass of an 8-pane graph after a view
// change (0x810) with the repaint of its plot areas (goal: 10 ms).
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>

#include "zelgraph/window/SPGraph.h"

namespace qor {

void EnsureBenchApplication();

namespace {

// Two full-height cursor lines, as a cursor pair draws them.
class LineCursorPair : public CCursorPair {
public:
    LineCursorPair()
        : CCursorPair(true)
    {
        SetVisible(1);
    }
    int OnDraw(CGdiDC& dc, const RECT& rect, int) override
    {
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0x00FFFF });
        dc.Line(rect.Width() / 3, rect.top, rect.Width() / 3, rect.bottom);
        dc.Line(2 * rect.Width() / 3, rect.top, 2 * rect.Width() / 3, rect.bottom);
        return 0;
    }
    void SetCursorsEnabled(bool, bool) override { }
    bool IsCursorEnabled(int) const override { return true; }
    void Reset() override { }
    void Bind(CDataSet&) override { }
    void Unbind() override { }
    CCursor* GetCursor(int) const override { return nullptr; }
    bool PlaceCursor(int, CGdiDC&, int, int, int) override { return false; }
    bool SetCursorPosition(int, CGdiDC&, double, double) override { return false; }
    bool MoveActiveCursor(CGdiDC&, int, int, bool) override { return false; }
    bool StepActiveCursor(CGdiDC&, int, int) override { return false; }
};

class BenchFactory : public CGraphClassFactory {
public:
    std::unique_ptr<CCursorPair> CreateCursorPair() override { return std::make_unique<LineCursorPair>(); }
    std::unique_ptr<CCursor> CreatePlayCursor() override { return nullptr; }
};

void FillPane(CGOCursorWnd& pane)
{
    for (int k = 0; k < 8; ++k) {
        // Half the width and half the height: a quarter of the area, spread over the pane.
        const double x0 = (k % 4) * 15.0, y0 = (k / 4) * 40.0 + 5;
        SSPSelectionSettings s;
        s.name = L"s" + std::to_wstring(k);
        s.world.x = { x0, x0 + 50, x0 + 50, x0 };
        s.world.y = { y0, y0, y0 + 50, y0 + 50 };
        s.paneMask = 1;
        s.selColor = 0x0000FF + 0x2000 * k;
        s.transparency = 50;
        pane.SetSelection(s);
    }
    for (int k = 0; k < 20; ++k) {
        SMetaSegmentInfo info;
        info.id = L"m" + std::to_wstring(k);
        info.x0 = k * 5.0, info.x1 = k * 5.0 + 4;
        info.y0 = 90, info.y1 = 60;
        info.mode = MS_MODE_RESIZABLE;
        info.flags = k % 2 ? MS_FILLED : 0;
        info.lineWidth = 1;
        info.lineColor = 0xFFFFFF;
        info.fillColor = 0x404040;
        info.textColor = 0xFFFFFF;
        info.caption = L"seg\\n" + std::to_wstring(k);
        pane.SetMetaSegment(info, 0, false);
    }
}

void BM_PaneRepaint(benchmark::State& state)
{
    EnsureBenchApplication();
    BenchFactory factory;
    CGraphClassFactory* previous = CGraphClassFactory::Install(&factory);
    {
        CGOCursorWnd pane(nullptr, true);
        pane.Create(L"splitter 1", 0, RECT { 0, 0, 1920, 1080 }, 0, 0xFFFFFF, nullptr, 1);
        pane.SetView(kAxisX, 0, 100, 0, 100);
        pane.SetView(kAxisY, 0, 100, 0, 100);
        FillPane(pane);
        QImage target(1920, 1080, QImage::Format_RGB32);
        pane.render(&target);
        for (auto _ : state)
            pane.render(&target);
    }
    CGraphClassFactory::Install(previous);
}
BENCHMARK(BM_PaneRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GraphApplyAfterViewChange(benchmark::State& state)
{
    EnsureBenchApplication();
    BenchFactory factory;
    CGraphClassFactory* previous = CGraphClassFactory::Install(&factory);
    {
        CSPGraph graph;
        graph.Create(L"graph", RECT { 0, 0, 1920, 1080 }, nullptr, 1);
        SSPGraphSettings* edit = graph.BeginSettings();
        edit->paneMask = 0xFF;
        graph.EndSettings(true);
        // The plot areas as the layout places them: eight bands of the graph.
        for (int i = 0; i < kMaxPanes; ++i)
            graph.GetPlotArea(i)->setGeometry(60, 10 + i * 130, 1800, 120);
        std::vector<QImage> targets(kMaxPanes, QImage(1800, 120, QImage::Format_RGB32));
        double shift = 0;
        for (auto _ : state) {
            edit = graph.BeginSettings();
            shift = shift > 50 ? 0 : shift + 1;
            edit->axes[0].viewMin = shift;
            edit->axes[0].viewMax = shift + 40;
            graph.EndSettings(true);
            for (int i = 0; i < kMaxPanes; ++i)
                graph.GetPlotArea(i)->render(&targets[static_cast<std::size_t>(i)]);
        }
    }
    CGraphClassFactory::Install(previous);
}
BENCHMARK(BM_GraphApplyAfterViewChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qor

namespace qor {
namespace {

// A mouse move without a button over a pane with 20 selections and 100 meta segments, beside
// all of them, so that every hit test runs (goal: 20 µs).
void BM_PaneMouseMove(benchmark::State& state)
{
    EnsureBenchApplication();
    BenchFactory factory;
    CGraphClassFactory* previous = CGraphClassFactory::Install(&factory);
    {
        CGOCursorWnd pane(nullptr, true);
        pane.Create(L"splitter 1", 0, RECT { 0, 0, 1920, 1080 }, 0, 0xFFFFFF, nullptr, 1);
        pane.SetView(kAxisX, 0, 100, 0, 100);
        pane.SetView(kAxisY, 0, 100, 0, 100);
        for (int k = 0; k < 20; ++k) {
            const double x0 = (k % 10) * 10.0, y0 = (k / 10) * 20.0;
            SSPSelectionSettings s;
            s.name = L"s" + std::to_wstring(k);
            s.world.x = { x0, x0 + 5, x0 + 5, x0 };
            s.world.y = { y0, y0, y0 + 10, y0 + 10 };
            s.paneMask = 1;
            pane.SetSelection(s);
        }
        for (int k = 0; k < 100; ++k) {
            SMetaSegmentInfo info;
            info.id = L"m" + std::to_wstring(k);
            info.x0 = k, info.x1 = k + 0.5;
            info.y0 = 95, info.y1 = 90;
            info.mode = MS_MODE_RESIZABLE;
            pane.SetMetaSegment(info, 0, false);
        }
        int k = 0;
        for (auto _ : state) {
            pane.OnMouseMove(0, POINT { 100 + (k++ & 1), 700 });
            benchmark::DoNotOptimize(pane.GetHoverCode());
        }
    }
    CGraphClassFactory::Install(previous);
}
BENCHMARK(BM_PaneMouseMove)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qor
