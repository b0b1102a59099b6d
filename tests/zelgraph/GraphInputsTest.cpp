// The input path of a graph with a recording display: a producer's synchronised transfer
// into a waveform (begin, values, end), the wait cursor meanwhile, one DATASETLOADED at its
// end; values from an input that was disconnected since; values left out but still released
// for the producer; values written with no transfer around them, each a transfer of its own;
// and an output's synchronisation switched on the graph's thread. A producer runs ahead of a
// graph's thread that does not read, until the graph's queue is full; a graph's thread slower
// than its producer still gets every block once and in order.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "base/shell/ShellMessages.h"
#include "platform/UserPrompt.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"
#include "zelgraph/data/DSFile.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/functions/GraphDataFactory.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {
namespace {

struct Event {
    unsigned id;
    long value;
    std::wstring text;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << std::hex << e.id << std::dec << " " << e.value << " '"
               << std::string(e.text.begin(), e.text.end()) << "'";
}

class RecordingDisplay : public CSPDisplay {
public:
    int GetStyle() const override { return 0; }
    int GetGraphContainerCount() const override { return 1; }
    CSPDialog* GetDialog() const override { return nullptr; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return WINDOWSTATE_VISIBLE; }
    bool RequestShow(int, bool) override { return true; }
    int NotifyShell(const void*, unsigned id, long value, std::unique_ptr<std::wstring> text) override
    {
        events.push_back({ id, value, text ? *text : L"" });
        return 1;
    }
    std::vector<Event> events;
};

class GraphInputsTest : public testing::Test {
protected:
    GraphInputsTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
        previousFactory = CGraphClassFactory::Install(&factory);
        previousPrompt = UserPrompt::Install(&prompt);
        graph = std::make_unique<CSPGraph>();
        graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
        graph->SetDisplay(&display);
        graph->AddInput(L"Y0");
        input = graph->GetInput(1);
        EXPECT_TRUE(input->Connect(&out));
        graph->CreateWaveFunction(L"Y0", input);
        wave = dynamic_cast<CWaveDataSet*>(graph->FindDataSet(L"Y0"));
    }
    ~GraphInputsTest() override
    {
        graph.reset();
        UserPrompt::Install(previousPrompt);
        CGraphClassFactory::Install(previousFactory);
    }
    static void Deliver() { QCoreApplication::sendPostedEvents(); }
    // The producer's side of a synchronised value.
    void Produce(int n, double value)
    {
        CSPData* data = out.WaitForConsumers();
        data->SetVectorFilled(n, value);
        out.Release();
    }

    test::CScratchFolder folder { "inputs" };
    test::ScopedEnv env;
    CGraphDataFactory factory;
    CGraphClassFactory* previousFactory = nullptr;
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = nullptr;
    RecordingDisplay display;
    CSPOut out;
    std::unique_ptr<CSPGraph> graph;
    CSPIn* input = nullptr;
    CWaveDataSet* wave = nullptr;
};

TEST_F(GraphInputsTest, ATransferShowsTheWaitCursorAndEndsWithOneDataSetLoaded)
{
    ASSERT_NE(wave, nullptr);
    ASSERT_TRUE(out.SetSynchronized(true));
    Deliver();
    EXPECT_FALSE(wave->IsReadMode());
    EXPECT_EQ(wave->GetRangeSamples(), 100u) << "the record's first integer parameter";
    Produce(10, 0.5);
    Deliver();
    EXPECT_EQ(graph->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(wave->GetBlockLength(), 10u);
    EXPECT_EQ(wave->GetSamplesStored(), 10u);
    EXPECT_TRUE(display.events.empty()) << "drawn once the transfer has ended";
    ASSERT_TRUE(out.SetSynchronized(false));
    Deliver();
    Deliver();
    EXPECT_EQ(graph->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(wave->IsReadMode());
    EXPECT_EQ(display.events, (std::vector<Event> { { UWM_SHELL_DATASETLOADED, 0, L"Y0" } }));
}

TEST_F(GraphInputsTest, ValuesOfADisconnectedInputChangeNothing)
{
    CSPData* data = out.Lock();
    data->SetVectorFilled(10, 0.5);
    out.Unlock(true); // UWM_INPUT_DATA is queued
    ASSERT_TRUE(input->Disconnect());
    Deliver();
    EXPECT_EQ(wave->GetColumnCount(), 0u);
    EXPECT_EQ(wave->GetBlockLength(), 0u);
    EXPECT_NE(graph->cursor().shape(), Qt::WaitCursor);
}

// A value shorter than the first is left out, and still released: the producer goes on.
TEST_F(GraphInputsTest, AValueLeftOutIsReleasedForTheProducer)
{
    ASSERT_TRUE(out.SetSynchronized(true));
    Deliver();
    Produce(10, 0.5);
    Deliver();
    const std::uint64_t columns = wave->GetColumnCount();
    auto second = std::async(std::launch::async, [this] { Produce(5, 0.25); });
    ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Deliver();
    EXPECT_EQ(wave->GetColumnCount(), columns);
    EXPECT_EQ(wave->GetSamplesStored(), 10u);
    auto third = std::async(std::launch::async, [this] { Produce(10, 0.25); });
    ASSERT_EQ(third.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Deliver();
    EXPECT_EQ(wave->GetSamplesStored(), 20u);
    ASSERT_TRUE(out.SetSynchronized(false));
    Deliver();
}

// A producer of `blocks` blocks of kBlock samples, block k filled with k, in synchronised mode
// from its start to its end, on its own thread.
class Producer {
public:
    static constexpr int kBlock = 8;
    Producer(CSPOut& out, int blocks)
        : m_out(out)
    {
        EXPECT_TRUE(m_out.SetSynchronized(true));
        m_thread = std::thread([this, blocks] {
            for (int k = 0; k < blocks; ++k) {
                CSPData* data = m_out.WaitForConsumers();
                data->SetVectorFilled(kBlock, k);
                m_out.Release();
                ++written;
            }
            m_out.SetSynchronized(false);
            done = true;
        });
    }
    ~Producer()
    {
        // A test that failed early still lets the producer end.
        while (!done)
            QCoreApplication::sendPostedEvents();
        m_thread.join();
    }
    // Waits without handling the graph's messages; false after a minute.
    template <class Condition> static bool Await(Condition condition)
    {
        for (int i = 0; i < 60000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    }
    std::atomic<int> written { 0 };
    std::atomic<bool> done { false };

private:
    CSPOut& m_out;
    std::thread m_thread;
};

// The waveform's record takes a transfer of that many samples.
void SetRangeSamples(CSPGraph& graph, int samples)
{
    SSPGraphSettings* edit = graph.BeginSettings();
    static_cast<SSPWaveFunctionParams&>(*edit->functionParams.back()).dataSetSize = samples;
    graph.EndSettings(true);
}

// The samples the waveform's raw swap file holds after a transfer, block by block.
std::vector<double> StoredSamples(CWaveDataSet& wave)
{
    std::vector<double> samples(wave.GetSamplesStored());
    wave.GetComponent(0)->ReadRecords(samples.data(), samples.size());
    return samples;
}

TEST_F(GraphInputsTest, TheProducerRunsAheadOfAGraphThatDoesNotRead)
{
    const int blocks = static_cast<int>(graph->GetInputQueue().GetCapacity() / 2);
    SetRangeSamples(*graph, blocks * Producer::kBlock);
    Producer producer(out, blocks);
    EXPECT_TRUE(Producer::Await([&] { return producer.done.load(); }))
        << "released at once, not after the graph's thread has read each block; written " << producer.written;
    while (display.events.empty() || !wave->IsReadMode())
        QCoreApplication::sendPostedEvents();
    EXPECT_EQ(display.events, (std::vector<Event> { { UWM_SHELL_DATASETLOADED, 0, L"Y0" } }));
    ASSERT_EQ(wave->GetSamplesStored(), static_cast<std::uint64_t>(blocks * Producer::kBlock));
}

// A graph's thread that does not read holds its producer back once the queue is full; the
// values queued never exceed the queue's capacity and the one owed; a slow graph's thread
// then gets every block once and in order, and DATASETLOADED once at the end.
TEST_F(GraphInputsTest, AFullQueueHoldsTheProducerAndEveryBlockArrivesInOrder)
{
    const std::size_t capacity = graph->GetInputQueue().GetCapacity();
    const int blocks = static_cast<int>(3 * capacity + 5);
    SetRangeSamples(*graph, blocks * Producer::kBlock);
    Producer producer(out, blocks);
    ASSERT_TRUE(Producer::Await([&] { return producer.written.load() >= static_cast<int>(capacity) + 1; }))
        << "written " << producer.written;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(producer.written.load(), static_cast<int>(capacity) + 1) << "held back";
    EXPECT_EQ(graph->GetInputQueue().GetValueCount(), capacity + 1);
    // A slow graph's thread: a little of the queue now and then.
    while (display.events.empty()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_TRUE(producer.done);
    EXPECT_LE(graph->GetInputQueue().GetPeakValueCount(), capacity + 1);
    EXPECT_EQ(graph->GetInputQueue().GetCount(), 0u);
    ASSERT_TRUE(wave->IsReadMode());
    const std::vector<double> samples = StoredSamples(*wave);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(blocks * Producer::kBlock));
    for (int k = 0; k < blocks; ++k)
        for (int i = 0; i < Producer::kBlock; ++i)
            ASSERT_EQ(samples[static_cast<std::size_t>(k * Producer::kBlock + i)], k) << "block " << k;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(display.events, (std::vector<Event> { { UWM_SHELL_DATASETLOADED, 0, L"Y0" } }));
}

// An input removed while its values wait in the queue takes them with it; its producer is
// released and the graph reads nothing of it.
TEST_F(GraphInputsTest, RemovingAnInputDropsWhatItQueued)
{
    const std::size_t capacity = graph->GetInputQueue().GetCapacity();
    Producer producer(out, static_cast<int>(capacity + 10));
    ASSERT_TRUE(Producer::Await([&] { return producer.written.load() >= static_cast<int>(capacity) + 1; }));
    ASSERT_EQ(graph->RemoveInput(L"Y0"), 1);
    EXPECT_EQ(graph->GetInputQueue().GetCount(), 0u);
    EXPECT_TRUE(Producer::Await([&] { return producer.done.load(); })) << "released by the removal";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(display.events.empty());
}

// A value written unsynchronised, as a VALUE item writes, comes with no transfer around it: the
// waveform takes each one whole as a transfer of its own (a shorter second value too), stored
// and read back for drawing, with no DATASETLOADED (no transfer ended) and no wait cursor (no
// transfer will end).
TEST_F(GraphInputsTest, AValueWrittenAloneIsAWaveformTransferOfItsOwn)
{
    ASSERT_NE(wave, nullptr);
    SetRangeSamples(*graph, 10);
    for (const std::vector<double>& samples :
        { std::vector<double>(10, 0.5), std::vector<double> { 0.25, -0.25, 0.75 } }) {
        CSPData* data = out.Lock();
        ASSERT_NE(data, nullptr);
        data->SetVector(static_cast<int>(samples.size()), samples.data());
        ASSERT_TRUE(out.Unlock(true));
        Deliver();
        EXPECT_TRUE(wave->IsReadMode());
        EXPECT_EQ(wave->GetRangeSamples(), 10u) << "the record's first integer parameter";
        EXPECT_EQ(StoredSamples(*wave), samples);
    }
    EXPECT_NE(graph->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(display.events.empty());
}

TEST_F(GraphInputsTest, ActivateSwitchesTheOutputsSynchronisation)
{
    EXPECT_EQ(SendWindowMessage(graph.get(), UWM_INPUT_ACTIVATE, 1, reinterpret_cast<LPARAM>(&out)), 1);
    EXPECT_TRUE(out.IsSynchronized());
    EXPECT_EQ(SendWindowMessage(graph.get(), UWM_INPUT_ACTIVATE, 0, reinterpret_cast<LPARAM>(&out)), 1);
    EXPECT_FALSE(out.IsSynchronized());
    EXPECT_EQ(SendWindowMessage(graph.get(), UWM_INPUT_ACTIVATE, 0, reinterpret_cast<LPARAM>(&out)), 0)
        << "already off";
    Deliver();
}

} // namespace
} // namespace qor
