// The waveform road of graphs: 10 minutes of 16 kHz audio (9.6 million samples, a 440 Hz
// tone in noise as bench/graph/praat_draw.praat makes it) fed by a synchronised producer in
// 1,024-sample blocks through a graph's input into a non-real-time waveform drawn 1,920
// pixels wide. Timed: the transfer until DATASETLOADED plus the first full view; the full view
// rebuilt from the block-extremes swap file; a step to a hundredth of the sound rebuilt from
// the raw swap file. bench/graph/run.sh sets them against the speech program's Draw.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "runtime/display/DisplayServices.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/functions/GraphDataFactory.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

void EnsureBenchApplication();

namespace {

constexpr int kRate = 16000;
constexpr std::size_t kSamples = 600 * kRate;
constexpr std::size_t kBlock = 1024;
constexpr RECT kPane { 0, 0, 1920, 400 };

// Takes DATASETLOADED.
class CLoadedDisplay : public CSPDisplay {
public:
    int GetStyle() const override { return 0; }
    int GetGraphContainerCount() const override { return 1; }
    CSPDialog* GetDialog() const override { return nullptr; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return WINDOWSTATE_VISIBLE; }
    bool RequestShow(int, bool) override { return true; }
    int NotifyShell(const void*, unsigned id, long, std::unique_ptr<std::wstring>) override
    {
        if (id == UWM_GRAPH_DATA_DRAWN)
            loaded = true;
        return 1;
    }
    bool loaded = false;
};

// One graph with input Y0 and its waveform over x 0 … 600 s, y −1 … 1.
class CWaveRoad {
public:
    CWaveRoad()
    {
        EnsureBenchApplication();
        m_previous = CGraphClassFactory::Install(&m_factory);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.1);
        m_samples.resize(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i)
            m_samples[i] = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kRate) + noise(random);
        m_graph = std::make_unique<CSPGraph>();
        m_graph->Create(L"graph", RECT { 0, 0, 2100, 500 }, nullptr, 1);
        m_graph->SetDisplay(&m_display);
        m_graph->AddInput(L"Y0");
        m_graph->AddInput(L"none");
        m_graph->CreateWaveFunction(L"Y0", m_graph->GetInput(1));
        SSPGraphSettings* edit = m_graph->BeginSettings();
        edit->axes[0].rangeMin = edit->axes[0].viewMin = 0;
        edit->axes[0].rangeMax = edit->axes[0].viewMax = 600;
        static_cast<SSPWaveFunctionParams&>(*edit->functionParams.back()).dataSetSize
            = static_cast<int>(kSamples);
        m_graph->EndSettings(true);
        m_function = m_graph->FindFunction(L"Y0");
        m_set = dynamic_cast<CWaveDataSet*>(m_graph->FindDataSet(L"Y0"));
        m_set->SetView(kAxisX, 0, 600, 0, 600);
        m_image = MakeGdiImage(kPane.right, kPane.bottom);
        // Shown once before data arrive: the columns follow the pane's width.
        Draw();
    }
    ~CWaveRoad()
    {
        m_graph.reset();
        CGraphClassFactory::Install(m_previous);
    }

    // A producer's run into the graph, until the graph has reported DATASETLOADED (fed: the
    // input feeds the waveform; else another input of the graph that feeds nothing).
    void Transfer(bool fed = true)
    {
        m_display.loaded = false;
        CSPIn* input = m_graph->GetInput(fed ? 1 : 2);
        m_graph->GetInput(fed ? 2 : 1)->Disconnect();
        input->Connect(&m_out);
        m_out.SetSynchronized(true);
        std::atomic<bool> done { false };
        std::thread producer([this, &done] {
            for (std::size_t i = 0; i < kSamples; i += kBlock) {
                CSPData* data = m_out.WaitForConsumers();
                data->SetVector(static_cast<int>(kBlock), m_samples.data() + i);
                m_out.Release();
            }
            // The producer ends the run, as an SPU thread does: it waits for the graph's
            // release of the last block, which only this loop's event processing gives.
            m_out.SetSynchronized(false);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        producer.join();
        while (fed && !m_display.loaded)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    // The same blocks appended on this thread, as the graph appends them, without a producer.
    void Append()
    {
        SSPWaveFunctionParams params(L"Y0", 1);
        params.dataSetSize = static_cast<int>(kSamples);
        m_set->SetReadMode(false);
        m_set->BeginTransfer(params);
        for (std::size_t i = 0; i < kSamples; i += kBlock)
            m_set->Append(m_samples.data() + i, kBlock);
        m_set->SetReadMode(true);
    }
    // Draws the pane's function until its image is complete (a stale image is computed by the
    // worker meanwhile).
    void Draw()
    {
        for (;;) {
            m_image.fill(Qt::black);
            CGdiDC dc(m_image);
            if (m_function->Draw(dc, kPane) == 0)
                return;
            while (m_function->IsCalculating())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
        }
    }
    // The x view as the GRAPH command's XScale /V sets it.
    void View(double minimum, double maximum)
    {
        SSPGraphSettings* edit = m_graph->BeginSettings();
        edit->axes[0].viewMin = minimum;
        edit->axes[0].viewMax = maximum;
        m_graph->EndSettings(true);
    }
    CWaveDataSet& DataSet() { return *m_set; }

private:
    CGraphDataFactory m_factory;
    CGraphClassFactory* m_previous = nullptr;
    CLoadedDisplay m_display;
    CSPOut m_out;
    std::vector<double> m_samples;
    std::unique_ptr<CSPGraph> m_graph;
    CFunction* m_function = nullptr;
    CWaveDataSet* m_set = nullptr;
    QImage m_image;
};

CWaveRoad& Road()
{
    static CWaveRoad road;
    return road;
}

// The road after one whole transfer (the views are rebuilt from its swap files).
CWaveRoad& FilledRoad()
{
    static CWaveRoad& road = []() -> CWaveRoad& {
        CWaveRoad& r = Road();
        r.Transfer();
        r.Draw();
        return r;
    }();
    return road;
}

void BM_WaveTransferAndFirstView(benchmark::State& state)
{
    CWaveRoad& road = Road();
    for (auto _ : state) {
        road.Transfer();
        road.Draw();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}
BENCHMARK(BM_WaveTransferAndFirstView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What the transfer costs without the synchronised hand-over of every block to the graph's
// thread: the same appends, then the first view.
void BM_WaveAppendAndFirstView(benchmark::State& state)
{
    CWaveRoad& road = Road();
    for (auto _ : state) {
        road.Append();
        road.Draw();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}
BENCHMARK(BM_WaveAppendAndFirstView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The hand-over alone: the same run into an input of the graph that feeds no data set.
void BM_InputHandOverOnly(benchmark::State& state)
{
    CWaveRoad& road = Road();
    for (auto _ : state)
        road.Transfer(false);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
}
BENCHMARK(BM_InputHandOverOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_WaveFullViewFromExtremes(benchmark::State& state)
{
    CWaveRoad& road = FilledRoad();
    for (auto _ : state) {
        state.PauseTiming();
        road.View(0, 6);
        road.Draw();
        state.ResumeTiming();
        road.View(0, 600);
        road.Draw();
    }
}
BENCHMARK(BM_WaveFullViewFromExtremes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

void BM_WaveHundredthFromRaw(benchmark::State& state)
{
    CWaveRoad& road = FilledRoad();
    double start = 0;
    for (auto _ : state) {
        // Scroll steps of a hundredth through the sound.
        road.View(start, start + 6);
        road.Draw();
        start = start + 6 >= 594 ? 0 : start + 6;
    }
}
BENCHMARK(BM_WaveHundredthFromRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

} // namespace
} // namespace qor
