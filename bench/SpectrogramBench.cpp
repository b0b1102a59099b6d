// The spectrogram road: 10 minutes of 16 kHz audio as 300,000 spectra of 256 bins (a 2 ms
// hop; a 440 Hz tone in noise, levels in dB) fed into a non-real-time spectrogram on a pane
// 1,920 pixels wide and 400 high, with the half-float history and the max-hold overview
// written as they arrive. Timed:
// - BM_SpectrogramFeedAndWholeView: from the first spectrum to the whole view after the last:
//   every spectrum appended (a streaming repaint after every 3,000, as a busy display would
//   coalesce them), the transfer's end and the complete view drawn (the lines the streaming
//   repaints wrote stay in the image; the last ones are added);
// - BM_SpectrogramTenthFromHistory: a zoom to a tenth of the range, reloaded from the
//   half-float file on the worker and drawn;
// - BM_SpectrogramStreamingLine and BM_PlainIndexed8Draw: one new line of a real-time
//   spectrogram written and the pane drawn, against one drawImage of a pane-sized
//   Format_Indexed8 image.
// bench/graph/run.sh sets them against the speech program's Paint of its spectrogram.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "runtime/display/settings/GraphSettings.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/functions/Spectrogram.h"
#include "zelgraph/objects/GraphClasses.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kSpectra = 300000;
constexpr int kBins = 256;
constexpr RECT kPane { 0, 0, 1920, 400 };
constexpr double kSeconds = 600;

// A spectrogram over x 0 … 600 s and y 0 … 8000 Hz with the default palette.
class CSpectrogramRoad {
public:
    CSpectrogramRoad(bool realTime)
        : m_set(L"Y0", nullptr, nullptr, kSpectra, kPane.right, kBins, true)
        , m_function(L"Y0", m_set, 0,
              std::make_unique<CSpecPalette>(kDefaultPaletteScreen, kDefaultPalettePrint, 16,
                  kDefaultPaletteMin, kDefaultPaletteMax, 0u),
              false, true)
    {
        EnsureBenchApplication();
        std::vector<double> frequencies(kBins);
        for (int k = 0; k < kBins; ++k)
            frequencies[static_cast<std::size_t>(k)] = k * 8000.0 / kBins;
        m_set.SetFrequencies(frequencies.data());
        m_set.SetRealTime(realTime);
        m_set.SetView(kAxisX, 0, kSeconds, 0, kSeconds);
        m_function.SetView(kAxisX, 0, kSeconds, 0, kSeconds);
        m_function.SetView(kAxisY, 0, 8000, 0, 8000);
        m_function.SetVisible(1);
        // A few hundred different spectra, cycled: a tone at bin 14 in noise.
        std::mt19937 random(7);
        std::normal_distribution<double> noise(-90, 8);
        m_spectra.resize(static_cast<std::size_t>(kCycle) * kBins);
        for (std::size_t i = 0; i < m_spectra.size(); ++i)
            m_spectra[i] = i % kBins == 14 ? -20 : noise(random);
        m_image = MakeGdiImage(kPane.right, kPane.bottom);
    }

    const double* Spectrum(int i) const
    {
        return m_spectra.data() + static_cast<std::size_t>(i % kCycle) * kBins;
    }
    // The whole transfer, as the graph's input path makes it.
    void Feed()
    {
        SSPSpectrogramParams params(L"Y0", 1);
        params.dataSetSize = kSpectra;
        m_set.SetReadMode(false);
        m_function.BeginTransfer(params, kPane.right);
        for (int i = 0; i < kSpectra; ++i) {
            m_set.AddSpectrum(Spectrum(i));
            if (i % 3000 == 2999)
                Draw();
        }
        m_set.SetReadMode(true);
        m_function.EndTransfer(params);
    }
    // Draws until the image is complete (a stale one is reloaded by the worker meanwhile).
    void Draw()
    {
        for (;;) {
            CGdiDC dc(m_image);
            if (m_function.Draw(dc, kPane) == 0)
                return;
            while (m_function.IsCalculating())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
        }
    }
    void View(double minimum, double maximum)
    {
        m_set.SetViewOnly(kAxisX, minimum, maximum);
        m_function.SetViewOnly(kAxisX, minimum, maximum);
    }
    void AddOne(int i) { m_set.AddSpectrum(Spectrum(i)); }
    CSpecDataSet& DataSet() { return m_set; }

private:
    static constexpr int kCycle = 509;
    CSpecDataSet m_set;
    CSpectrogram m_function;
    std::vector<double> m_spectra;
    QImage m_image;
};

void BM_SpectrogramFeedAndWholeView(benchmark::State& state)
{
    CSpectrogramRoad road(false);
    for (auto _ : state) {
        road.Feed();
        road.Draw();
    }
    state.counters["overview_records"] = static_cast<double>(road.DataSet().GetComponent(1)->GetWriteCount());
    state.SetItemsProcessed(state.iterations() * kSpectra);
}
BENCHMARK(BM_SpectrogramFeedAndWholeView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SpectrogramTenthFromHistory(benchmark::State& state)
{
    static CSpectrogramRoad road(false);
    static const bool fed = [] {
        road.Feed();
        road.Draw();
        return true;
    }();
    (void)fed;
    double start = 0;
    for (auto _ : state) {
        road.View(start, start + kSeconds / 10);
        road.Draw();
        start = start + kSeconds / 10 >= kSeconds * 0.9 ? 0 : start + kSeconds / 10;
    }
}
BENCHMARK(BM_SpectrogramTenthFromHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SpectrogramStreamingLine(benchmark::State& state)
{
    CSpectrogramRoad road(true);
    road.DataSet().SetLineCapacity(kPane.right);
    road.DataSet().SetTimeSpan(kPane.right);
    // The ring is full and scrolling.
    for (int i = 0; i < 2 * kPane.right; ++i)
        road.AddOne(i);
    road.Draw();
    int i = 0;
    for (auto _ : state) {
        road.AddOne(i++);
        road.Draw();
    }
}
BENCHMARK(BM_SpectrogramStreamingLine)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainIndexed8Draw(benchmark::State& state)
{
    EnsureBenchApplication();
    QImage source(kPane.right, kPane.bottom, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.push_back(qRgb(i * 16, 255 - i * 16, 7));
    source.setColorTable(table);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.scanLine(y)[x] = static_cast<uchar>((x + y) % 16);
    QImage target = MakeGdiImage(kPane.right, kPane.bottom);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QRect(0, 0, kPane.right, kPane.bottom), source);
    }
}
BENCHMARK(BM_PlainIndexed8Draw)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace qor
