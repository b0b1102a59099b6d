// The waterfall on a full-HD pane (1,920 × 1,080, skew 0.5, height fraction 0.4: the screen
// keeps 324 spectra of 512 bins). Timed:
// - BM_WaterfallWholeStack: every kept spectrum drawn again (a new image, a zoom, other colours,
//   or each new spectrum of a waterfall that does not scroll, as the graph's waterfalls do);
// - BM_WaterfallScrolledSpectrum: one new spectrum of a scrolling waterfall (the image scrolled
//   in place and one frame drawn);
// - BM_WaterfallUnchangedRepaint: a repaint with nothing new (the image copied);
// - BM_WaterfallPrint: the print pass of the data set's 324 lines into a picture of ten logical
//   units a pixel.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <vector>

#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/functions/Waterfall.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kBins = 512;
constexpr RECT kPane { 0, 0, 1920, 1080 };

class CWaterfallRoad {
public:
    explicit CWaterfallRoad(bool scrolling)
        : m_set(L"Y0", nullptr, nullptr, 100000, 50, kBins, false)
        , m_function(L"Y0", m_set, 0.5, 0.4, scrolling, PS_SOLID, 1, 0xFFFFFF, 0x404040, 0x7F7F7F, 0,
              0xFFFFFF, false)
        , m_screen(MakeGdiImage(kPane.right, kPane.bottom))
    {
        EnsureBenchApplication();
        std::vector<double> frequencies(kBins);
        for (int k = 0; k < kBins; ++k)
            frequencies[static_cast<std::size_t>(k)] = k * 15.625;
        m_set.SetFrequencies(frequencies.data());
        m_function.SetView(kAxisX, 0, 8000, 0, 8000);
        m_function.SetView(kAxisY, -150, 0, -150, 0);
        m_function.SetVisible(1);
        Draw();
        // The data set now keeps what the screen keeps; one line per spectrum.
        m_set.SetTimeSpan(m_set.GetLineCapacity());
        for (int i = 0; i < m_set.GetLineCapacity(); ++i)
            Add();
        Draw();
    }
    void Add()
    {
        for (int k = 0; k < kBins; ++k)
            m_spectrum[static_cast<std::size_t>(k)]
                = -150 + 140 * std::fabs(std::sin(0.05 * k + 0.3 * m_count)) * std::exp(-k / 200.0);
        m_set.AddSpectrum(m_spectrum.data());
        ++m_count;
    }
    void Draw()
    {
        CGdiDC dc(m_screen);
        m_function.Draw(dc, kPane);
    }
    // Other fill colours: the whole stack is drawn again.
    void Refill()
    {
        m_dark = !m_dark;
        m_function.SetFillColors(m_dark ? 0x404040 : 0x303030, 0x7F7F7F);
    }
    C3DSpectrogram& Function() { return m_function; }
    CSpecDataSet& DataSet() { return m_set; }

private:
    CSpecDataSet m_set;
    C3DSpectrogram m_function;
    QImage m_screen;
    std::vector<double> m_spectrum = std::vector<double>(kBins);
    int m_count = 0;
    bool m_dark = true;
};

void BM_WaterfallWholeStack(benchmark::State& state)
{
    CWaterfallRoad road(false);
    for (auto _ : state) {
        road.Refill();
        road.Draw();
    }
    state.counters["spectra"] = road.Function().GetKeptCount();
}
BENCHMARK(BM_WaterfallWholeStack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WaterfallScrolledSpectrum(benchmark::State& state)
{
    CWaterfallRoad road(true);
    for (auto _ : state) {
        road.Add();
        road.Draw();
    }
}
BENCHMARK(BM_WaterfallScrolledSpectrum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WaterfallUnchangedRepaint(benchmark::State& state)
{
    CWaterfallRoad road(false);
    for (auto _ : state)
        road.Draw();
}
BENCHMARK(BM_WaterfallUnchangedRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WaterfallPrint(benchmark::State& state)
{
    CWaterfallRoad road(false);
    QImage page = MakeGdiImage(kPane.right, kPane.bottom);
    for (auto _ : state) {
        CGdiDC dc(page, SIZE { kPane.right, kPane.bottom }, kPane);
        road.Function().OnDraw(dc, RECT { 0, 0, kPane.right * 10, kPane.bottom * 10 }, 1);
    }
    state.counters["lines"] = static_cast<double>(road.DataSet().GetLineCapacity());
}
BENCHMARK(BM_WaterfallPrint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qor
