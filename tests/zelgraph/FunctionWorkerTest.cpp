// Background drawing with a waveform whose calculation blocks until the test lets it go: a
// paint meanwhile shows the waiting text and starts no second worker, the display's window
// outlives a running worker when the display is deleted, a closing display starts none, and
// a setter meanwhile returns at once and takes effect after the calculation. Functions share
// a few workers: many calculations at once run no more than the workers, and a function
// destroyed while its calculation is queued drops it.
#include <gtest/gtest.h>

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/functions/GraphDataFactory.h"
#include "zelgraph/functions/WaveFunction.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// The calculations of every blocking waveform wait at one gate.
struct SGate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
    int finished = 0;

    void Open()
    {
        std::lock_guard hold(lock);
        open = true;
        changed.notify_all();
    }
    int Started()
    {
        std::lock_guard hold(lock);
        return started;
    }
    int Finished()
    {
        std::lock_guard hold(lock);
        return finished;
    }
};

// Opens the gate after a long while if the test has not, so that a call that wrongly waits
// for a calculation comes back (and its test fails) instead of hanging.
class CGateWatchdog {
public:
    explicit CGateWatchdog(SGate& gate)
        : m_thread([&gate] {
            std::unique_lock hold(gate.lock);
            if (!gate.changed.wait_for(hold, std::chrono::seconds(20), [&gate] { return gate.open; })) {
                gate.open = true;
                gate.changed.notify_all();
            }
        })
    {
    }

private:
    std::jthread m_thread;
};

// A function with no pane whose calculation waits at the gate; it counts how many of its
// kind calculate at once.
class GatedFunction : public CFunction {
public:
    // endFirst: the calculation asks to end before it waits at the gate, still holding the
    // function lock, as a calculation does that applies kept changes after its image.
    GatedFunction(SGate& gate, int& running, int& most, bool endFirst = false)
        : CFunction(L"G", false)
        , m_gate(gate)
        , m_running(running)
        , m_most(most)
        , m_endFirst(endFirst)
    {
    }
    ~GatedFunction() override { WaitForWorker(); }
    void ApplyParams(const SSPFunctionParams&) override { }
    int OnDraw(CGdiDC&, const RECT&, int) override { return 0; }
    void Start() { StartCalculation(); }
    void Recalculate() override
    {
        if (m_endFirst)
            EndRecalculation(true);
        {
            std::unique_lock hold(m_gate.lock);
            ++m_gate.started;
            m_most = std::max(m_most, ++m_running);
            m_gate.changed.notify_all();
            m_gate.changed.wait(hold, [this] { return m_gate.open; });
            --m_running;
            ++m_gate.finished;
        }
        if (!m_endFirst)
            EndRecalculation(false);
    }

private:
    SGate& m_gate;
    int& m_running; // under the gate's lock
    int& m_most;
    const bool m_endFirst;
};

class BlockingWave : public CWaveFunction {
public:
    BlockingWave(const std::wstring& name, CWaveDataSet& set, SGate& gate)
        : CWaveFunction(name, set, -1, 1, 0x0000FF, 0, kWaveModeLines, true)
        , m_gate(gate)
    {
    }
    ~BlockingWave() override { WaitForWorker(); }
    void Recalculate() override
    {
        {
            std::unique_lock hold(m_gate.lock);
            ++m_gate.started;
            m_gate.changed.notify_all();
            m_gate.changed.wait(hold, [this] { return m_gate.open; });
        }
        CWaveFunction::Recalculate();
        std::lock_guard hold(m_gate.lock);
        ++m_gate.finished;
    }

private:
    SGate& m_gate;
};

class BlockingFactory : public CGraphDataFactory {
public:
    explicit BlockingFactory(SGate& gate)
        : m_gate(gate)
    {
    }
    std::unique_ptr<CFunction> CreateFunction(
        int, const std::wstring& name, CDataSet& dataSet, const SSPGraphSettings&, bool) override
    {
        return std::make_unique<BlockingWave>(name, static_cast<CWaveDataSet&>(dataSet), m_gate);
    }

private:
    SGate& m_gate;
};

class FunctionWorkerTest : public testing::Test {
protected:
    FunctionWorkerTest() { previous = CGraphClassFactory::Install(&factory); }
    ~FunctionWorkerTest() override
    {
        // Whatever happened, no calculation stays blocked.
        gate.Open();
        CGraphClassFactory::Install(previous);
    }

    // A display d with graph g holding a filled waveform Y0 (0.5 everywhere) on a white
    // pane; its plot pane.
    CGOCursorWnd* MakeGraph()
    {
        EXPECT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300"), L"0");
        graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
        if (!graph)
            return nullptr;
        graph->CreateWaveFunction(L"Y0", nullptr);
        graph->BeginSettings();
        graph->EndSettings(true); // the function goes into pane 1
        auto* set = dynamic_cast<CWaveDataSet*>(graph->FindDataSet(L"Y0"));
        SSPWaveFunctionParams params(L"Y0", 1);
        params.dataSetSize = 64;
        set->SetReadMode(false);
        set->BeginTransfer(params);
        const std::vector<double> samples(16, 0.5);
        for (int i = 0; i < 4; ++i)
            set->Append(samples.data(), samples.size());
        set->SetReadMode(true);
        CGOCursorWnd* pane = graph->GetPlotArea(0);
        pane->SetScreenBackground(0xFFFFFF);
        return pane;
    }
    // Black pixels (the waiting text) of a grab.
    static int BlackPixels(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(0, 0, 0);
        return n;
    }

    // The row of a value by the mapping rule of rows: with h = height − 1,
    // round-to-nearest-even(−v × h ÷ (hi − lo)) + trunc(h × lo ÷ (hi − lo) + height − 1).
    static int MapRow(double v, double lo, double hi, int height)
    {
        const double h = height - 1;
        return static_cast<int>(
            std::nearbyint(-v * h / (hi - lo)) + std::trunc(h * lo / (hi - lo) + height - 1));
    }

    SGate gate;
    BlockingFactory factory { gate };
    CGraphClassFactory* previous = nullptr;
    CDisplayWorld world;
    QPointer<CSPGraph> graph;
};

TEST_F(FunctionWorkerTest, APaintDuringTheCalculationWaitsForNoneAndStartsNoSecondWorker)
{
    CGOCursorWnd* pane = MakeGraph();
    ASSERT_NE(pane, nullptr);
    const QImage first = pane->grab().toImage();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([this] { return gate.Started() == 1; }));
    EXPECT_GT(BlackPixels(first), 0) << "the waiting text";
    const QImage second = pane->grab().toImage();
    EXPECT_GT(BlackPixels(second), 0) << "the waiting text again";
    CFunction* function = graph->FindFunction(L"Y0");
    EXPECT_TRUE(function->IsCalculating());
    gate.Open();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([function] { return !function->IsCalculating(); }));
    const QImage done = pane->grab().toImage();
    EXPECT_EQ(gate.Started(), 1) << "one worker for both paints";
    EXPECT_EQ(BlackPixels(done), 0) << "no waiting text any more";
    EXPECT_EQ(done.pixelColor(done.width() / 2, MapRow(0.5, -1, 1, done.height())), QColor(255, 0, 0));
}

TEST_F(FunctionWorkerTest, ADeletedDisplayWaitsForItsWorker)
{
    CGOCursorWnd* pane = MakeGraph();
    ASSERT_NE(pane, nullptr);
    QPointer<CSPDisplayFrame> frame = world.Find<CSPDisplayFrame>(QStringLiteral("display_d"));
    ASSERT_NE(frame, nullptr);
    pane->grab();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([this] { return gate.Started() == 1; }));
    EXPECT_EQ(frame->GetBusy(), 1);
    ASSERT_EQ(world.Run(L"DELETE d"), L"0");
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    CDisplayWorld::PumpUntil([later] { return std::chrono::steady_clock::now() > later; });
    ASSERT_FALSE(frame.isNull()) << "the window stays while its worker runs";
    EXPECT_TRUE(frame->IsClosing());
    gate.Open();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&frame] { return frame.isNull(); }));
    EXPECT_EQ(gate.Finished(), 1);
    EXPECT_TRUE(graph.isNull());
}

TEST_F(FunctionWorkerTest, AClosingDisplayStartsNoWorker)
{
    CGOCursorWnd* pane = MakeGraph();
    ASSERT_NE(pane, nullptr);
    CSPDisplayFrame* frame = world.Find<CSPDisplayFrame>(QStringLiteral("display_d"));
    ASSERT_NE(frame, nullptr);
    frame->SetClosing();
    const QImage image = pane->grab().toImage();
    CDisplayWorld::Pump();
    EXPECT_GT(BlackPixels(image), 0) << "the waiting text";
    EXPECT_EQ(gate.Started(), 0);
    EXPECT_EQ(frame->GetBusy(), 0);
    EXPECT_TRUE(graph->FindFunction(L"Y0")->IsCalculating()) << "it stays pending";
}

TEST_F(FunctionWorkerTest, ASetterDuringTheCalculationReturnsAtOnceAndTakesEffectAfterIt)
{
    CGOCursorWnd* pane = MakeGraph();
    ASSERT_NE(pane, nullptr);
    pane->grab();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([this] { return gate.Started() == 1; }));
    auto* wave = dynamic_cast<CWaveFunction*>(graph->FindFunction(L"Y0"));
    ASSERT_NE(wave, nullptr);
    const CGateWatchdog watchdog(gate);
    // The calculation holds the function lock at the gate: the setter must not wait for it.
    wave->SetScreenColor(0x00FF00);
    EXPECT_EQ(gate.Finished(), 0) << "the setter returned while the calculation still ran";
    EXPECT_TRUE(wave->IsCalculating());
    gate.Open();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([wave] { return !wave->IsCalculating(); }));
    CDisplayWorld::Pump();
    EXPECT_EQ(wave->GetScreenColor(), COLORREF(0x00FF00));
    const QImage done = pane->grab().toImage();
    EXPECT_EQ(gate.Started(), 1);
    EXPECT_EQ(done.pixelColor(done.width() / 2, MapRow(0.5, -1, 1, done.height())), QColor(0, 255, 0))
        << "the curve in the new colour";
}

TEST_F(FunctionWorkerTest, ManyCalculationsAtOnceRunOnNoMoreThanTheWorkers)
{
    const int workers = WorkerPool::Shared().ThreadCount();
    ASSERT_GE(workers, 1);
    int running = 0;
    int most = 0;
    std::vector<std::unique_ptr<GatedFunction>> functions;
    for (int i = 0; i < workers + 3; ++i)
        functions.push_back(std::make_unique<GatedFunction>(gate, running, most));
    const CGateWatchdog watchdog(gate);
    for (auto& function : functions)
        function->Start();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([this, workers] { return gate.Started() >= workers; }));
    gate.Open();
    // A calculation ends after its gate counts it finished, once its worker lets it go.
    ASSERT_TRUE(CDisplayWorld::PumpUntil([this, &functions] {
        return gate.Finished() == int(functions.size())
            && std::none_of(
                functions.begin(), functions.end(), [](const auto& f) { return f->IsCalculating(); });
    }));
    EXPECT_EQ(most, workers);
}

TEST_F(FunctionWorkerTest, ACalculationEndsOnlyOnceItsWorkerLetsTheFunctionGo)
{
    int running = 0;
    int most = 0;
    GatedFunction function(gate, running, most, true);
    const CGateWatchdog watchdog(gate);
    function.Start();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([this] { return gate.Started() == 1; }));
    // It has asked to end but holds the lock: a paint now would find the lock held and draw
    // the waiting text, so the function must still count as calculating (its end repaints).
    EXPECT_TRUE(function.IsCalculating());
    std::unique_lock held(function.GetFunctionLock(), std::try_to_lock);
    EXPECT_FALSE(held.owns_lock());
    gate.Open();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&function] { return !function.IsCalculating(); }));
    std::unique_lock free(function.GetFunctionLock(), std::try_to_lock);
    EXPECT_TRUE(free.owns_lock()) << "not calculating means the lock is free";
}

TEST_F(FunctionWorkerTest, AFunctionDestroyedWithItsCalculationQueuedDropsIt)
{
    const int workers = WorkerPool::Shared().ThreadCount();
    int running = 0;
    int most = 0;
    std::vector<std::unique_ptr<GatedFunction>> busy;
    for (int i = 0; i < workers; ++i)
        busy.push_back(std::make_unique<GatedFunction>(gate, running, most));
    const CGateWatchdog watchdog(gate);
    for (auto& function : busy)
        function->Start();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([this, workers] { return gate.Started() == workers; }));
    // Every worker is held: this one's calculation waits in the queue when it goes.
    auto queued = std::make_unique<GatedFunction>(gate, running, most);
    queued->Start();
    EXPECT_TRUE(queued->IsCalculating());
    queued.reset();
    EXPECT_EQ(gate.Finished(), 0) << "destroyed without waiting for the others";
    gate.Open();
    ASSERT_TRUE(CDisplayWorld::PumpUntil([this, workers] { return gate.Finished() == workers; }));
    busy.clear();
    EXPECT_EQ(gate.Started(), workers) << "the dropped calculation never ran";
}

} // namespace
} // namespace qor::test
