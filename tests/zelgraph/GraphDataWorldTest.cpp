// A signal from an SPU shown as a waveform in a display's graph, the whole way: the SPU's
// run feeds the graph's input, the transfer's end reports DATASETLOADED once, the worker
// draws the envelope, a zoom rebuilds it from the raw swap file (made in the current folder
// when the temporary one cannot be made; without any, a zoom shows nothing of the rest), a
// real-time waveform shows only what arrived, and keys reach the script.
//
// The graph is wired through its C++ interface as the GRAPH command's Y keyword wires it; the
// script's own Y line is tested where the GRAPH command answers it.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPIn.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScopedCurrentFolder.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelatom/AtomPrototypes.h"
#include "zelgraph/data/WaveDataSet.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// An SPU whose output passes on its input: over a VALUE item holding 100 samples of 0.5, every
// step writes that vector.
constexpr const wchar_t* kPass = L"[SPU Pass X OUT out]\n"
                                 L"a = ADD\n"
                                 L"a $X 0\n"
                                 L"out = a.Y\n";

class GraphDataWorldTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AtomPrototypeRegistry().Clear();
        RegisterAtomPrototypes(AtomPrototypeRegistry());
    }
    static void TearDownTestSuite() { AtomPrototypeRegistry().Clear(); }

    GraphDataWorldTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
    }

    // The display d with graph g, and the SPU s over the VALUE v.
    CSPGraph* MakeWorld()
    {
        EXPECT_TRUE(world.Load(kPass));
        EXPECT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300"), L"0");
        EXPECT_EQ(world.Run(L"NEW VALUE v\nv OUTPUT /V 100 0.5\nNEW SPU s Pass v"), L"0");
        return world.Find<CSPGraph>(QStringLiteral("graph00"));
    }
    // What "g Y 0 s.out Waveform 1 1000 [/R] /A" does: input Y0 fed by s.out, a waveform Y0 in
    // pane 1 spanning 1000 samples across the x range.
    CFunction* AddWaveform(CSPGraph& graph, bool realTime)
    {
        CSPOut* out = nullptr;
        world.OnShell([&out](CShell& shell) {
            bool synchronized = false;
            out = shell.GetItemInputPort(L"s.out", synchronized);
        });
        // A new graph has its inputs X and Y0.
        CSPIn* input = graph.GetInput(graph.FindInput(L"Y0"));
        if (!out || !input || !input->Connect(out))
            return nullptr;
        graph.CreateWaveFunction(L"Y0", input);
        SSPGraphSettings* edit = graph.BeginSettings();
        auto& params = static_cast<SSPWaveFunctionParams&>(*edit->functionParams.back());
        params.dataSetSize = 1000;
        params.realTime = realTime;
        graph.EndSettings(true);
        // The data set takes the graph's views, as a function added by a request does.
        const SAxisSettings& x = graph.GetSettings()->axes[0];
        graph.FindDataSet(L"Y0")->SetView(kAxisX, x.viewMin, x.viewMax, x.rangeMin, x.rangeMax);
        return graph.FindFunction(L"Y0");
    }
    // Both events of a run, in either order; DATASETLOADED only once.
    void ExpectRunEvents(const std::wstring& stop)
    {
        const std::wstring loaded = L"GRAPH g DATASETLOADED Y0";
        std::vector<std::wstring> events;
        ASSERT_TRUE(CDisplayWorld::PumpUntil([&] {
            events = world.Events();
            return std::count(events.begin(), events.end(), stop) == 1
                && std::count(events.begin(), events.end(), loaded) == 1;
        })) << "events: "
            << events.size();
        world.Settle();
        events = world.Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), loaded), 1);
    }
    // The pane as drawn once nothing is left to calculate: two grabs in a row alike (a paint
    // that starts a calculation shows the waiting text, the next one its result).
    static QImage SettledGrab(QWidget& pane, const CFunction& function)
    {
        QImage last;
        for (int attempt = 0; attempt < 50; ++attempt) {
            CDisplayWorld::PumpUntil([&function] { return !function.IsCalculating(); });
            QImage image = pane.grab().toImage();
            if (image == last)
                break;
            last = std::move(image);
        }
        return last;
    }
    // The row of a value by the mapping rule of rows: with h = height − 1,
    // round-to-nearest-even(−v × h ÷ (hi − lo)) + trunc(h × lo ÷ (hi − lo) + height − 1).
    static int MapRow(double v, double lo, double hi, int height)
    {
        const double h = height - 1;
        return static_cast<int>(
            std::nearbyint(-v * h / (hi - lo)) + std::trunc(h * lo / (hi - lo) + height - 1));
    }
    static bool IsWhite(const QImage& image, int x, int y)
    {
        return image.pixelColor(x, y) == QColor(255, 255, 255);
    }
    // White along the row in every column but the last, nowhere else.
    static void ExpectLineAt(const QImage& image, int row)
    {
        ASSERT_GT(image.width(), 2);
        for (int x = 0; x < image.width() - 1; ++x)
            ASSERT_TRUE(IsWhite(image, x, row)) << "column " << x << " of row " << row;
        EXPECT_FALSE(IsWhite(image, image.width() - 1, row)) << "a polyline leaves out its end";
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width() && y != row; ++x) {
                ASSERT_FALSE(IsWhite(image, x, y)) << x << "," << y;
            }
        }
    }

    // 10 cycles of a sine across x 0 … 1: the SPU s passes on the VALUE v, one cycle of 100
    // samples, at each of its 10 steps into the waveform Y0 of 1000 samples.
    CSPGraph* MakeToneWorld()
    {
        EXPECT_TRUE(world.Load(kPass));
        EXPECT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300"), L"0");
        EXPECT_EQ(
            world.Run(L"NEW VALUE v\nv := EVAL Sin(2 * Pi * Fill(100, 0, 0.01))\nNEW SPU s Pass v"), L"0");
        EXPECT_EQ(world.Run(L"g XScale 0 1 s Time\ng Y 0 s.out Waveform 1 1000 /A"), L"0");
        return world.Find<CSPGraph>(QStringLiteral("graph00"));
    }
    // The middle columns of the envelope's crests: runs of neighbouring columns with white
    // above the row of 0.95.
    static std::vector<int> Crests(const QImage& image)
    {
        const int top = MapRow(0.95, -1, 1, image.height());
        std::vector<int> crests;
        int start = -1;
        for (int x = 0; x <= image.width(); ++x) {
            bool high = false;
            for (int y = 0; x < image.width() && y <= top && !high; ++y)
                high = IsWhite(image, x, y);
            if (high && start < 0)
                start = x;
            if (!high && start >= 0) {
                crests.push_back((start + x - 1) / 2);
                start = -1;
            }
        }
        return crests;
    }
    static int SwapFilesIn(const std::filesystem::path& dir)
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            count += name.starts_with("qor") && name.ends_with(".tmp");
        }
        return count;
    }

    CScratchFolder folder { "graphdata" };
    ScopedEnv env;
    CDisplayWorld world;
};

TEST_F(GraphDataWorldTest, ARunIsShownAsAWaveformAndAZoomRebuildsIt)
{
    CSPGraph* graph = MakeWorld();
    ASSERT_NE(graph, nullptr);
    CFunction* function = AddWaveform(*graph, false);
    ASSERT_NE(function, nullptr);
    ASSERT_EQ(world.Run(L"s RUN 10"), L"0");
    ExpectRunEvents(L"SPU s STOP 10");

    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const QImage whole = SettledGrab(pane, *function);
    ExpectLineAt(whole, MapRow(0.5, -1, 1, whole.height()));
    auto* set = dynamic_cast<CWaveDataSet*>(graph->FindDataSet(L"Y0"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSamplesStored(), 1000u);

    // x 5 … 10 of 0 … 20: samples 250 to 500, read from the raw file.
    SSPGraphSettings* edit = graph->BeginSettings();
    edit->axes[0].viewMin = 5;
    edit->axes[0].viewMax = 10;
    graph->EndSettings(true);
    const QImage zoomed = SettledGrab(pane, *function);
    EXPECT_EQ(set->GetViewSamples(), 250u);
    ExpectLineAt(zoomed, MapRow(0.5, -1, 1, zoomed.height()));

    // Keys reach an enabled window.
    ASSERT_EQ(world.Run(L"d ENABLED"), L"0");
    QTest::keyClick(graph, Qt::Key_F5);
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g KEY *"), L"GRAPH g KEY 116 F5");
}

// A real-time waveform keeps no history: one run of 100 of the 1000 samples across the x
// range fills about a tenth of the columns, from the left.
TEST_F(GraphDataWorldTest, ARealTimeWaveformShowsWhatArrived)
{
    CSPGraph* graph = MakeWorld();
    ASSERT_NE(graph, nullptr);
    CFunction* function = AddWaveform(*graph, true);
    ASSERT_NE(function, nullptr);
    ASSERT_EQ(world.Run(L"s RUN 1"), L"0");
    ExpectRunEvents(L"SPU s STOP 1");
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const QImage image = SettledGrab(pane, *function);
    const int row = MapRow(0.5, -1, 1, image.height());
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (IsWhite(image, x, row))
            last = x;
    EXPECT_TRUE(IsWhite(image, 0, row));
    EXPECT_NEAR(last, image.width() / 10, 3);
    EXPECT_EQ(graph->FindDataSet(L"Y0")->GetComponentCount(), 2) << "made when the function was";
    EXPECT_EQ(dynamic_cast<CWaveDataSet*>(graph->FindDataSet(L"Y0"))->GetSamplesStored(), 0u);
}

// With a temporary folder that cannot be made (its parent is missing) the swap files are made
// in the current folder, and a zoom is rebuilt from them: x 0 … 0.25 of the 10 cycles shows 2.5
// cycles, whose crests (samples 25, 125 and 225 of 250) lie at a tenth, a half and nine tenths
// of the width.
TEST_F(GraphDataWorldTest, WithoutATemporaryFolderTheSwapFilesAreInTheCurrentFolder)
{
    const ScopedEnv tmpdir("TMPDIR", folder.Name("no/such").c_str());
    const std::filesystem::path work = folder / "work";
    std::filesystem::create_directory(work);
    const CScopedCurrentFolder inWork(work);
    ASSERT_TRUE(inWork.IsEntered());
    CSPGraph* graph = MakeToneWorld();
    ASSERT_NE(graph, nullptr);
    CFunction* function = graph->FindFunction(L"Y0");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(SwapFilesIn(work), 2) << "the samples and the block extremes";
    ASSERT_EQ(world.Run(L"s RUN 10"), L"0");
    ExpectRunEvents(L"SPU s STOP 10");
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    EXPECT_EQ(Crests(SettledGrab(pane, *function)).size(), 10u);

    ASSERT_EQ(world.Run(L"g XScale 0 0.25 /V /A"), L"0");
    const QImage zoomed = SettledGrab(pane, *function);
    const std::vector<int> crests = Crests(zoomed);
    ASSERT_EQ(crests.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(crests[static_cast<std::size_t>(k)], (0.1 + 0.4 * k) * zoomed.width(), 3) << k;
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
}

// Where no swap file can be made at all (the temporary "folder" is a plain file) the waveform
// has only the columns the run left across the whole range: all 10 crests, and a zoom shows
// none of them.
TEST_F(GraphDataWorldTest, WithoutSwapFilesAZoomShowsNothingFromOutsideItsView)
{
    folder.Write("plain", "not a folder");
    const ScopedEnv tmpdir("TMPDIR", folder.Name("plain").c_str());
    CSPGraph* graph = MakeToneWorld();
    ASSERT_NE(graph, nullptr);
    CFunction* function = graph->FindFunction(L"Y0");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(graph->FindDataSet(L"Y0")->GetComponentCount(), 0);
    ASSERT_EQ(world.Run(L"s RUN 10"), L"0");
    ExpectRunEvents(L"SPU s STOP 10");
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    EXPECT_EQ(Crests(SettledGrab(pane, *function)).size(), 10u);

    ASSERT_EQ(world.Run(L"g XScale 0 0.25 /V /A"), L"0");
    const QImage zoomed = SettledGrab(pane, *function);
    for (int y = 0; y < zoomed.height(); ++y)
        for (int x = 0; x < zoomed.width(); ++x)
            ASSERT_FALSE(IsWhite(zoomed, x, y)) << x << "," << y;
}

// The script's own Y line and the GRAPH attributes.
TEST_F(GraphDataWorldTest, TheScriptWiresTheWaveformWithY)
{
    ASSERT_NE(MakeWorld(), nullptr);
    ASSERT_EQ(world.Run(L"g Y 0 s.out Waveform 1 1000 /A"), L"0");
    ASSERT_EQ(world.Run(L"s RUN 10"), L"0");
    ExpectRunEvents(L"SPU s STOP 10");
    CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    CFunction* function = graph->FindFunction(L"Y0");
    ASSERT_NE(function, nullptr);
    const QImage whole = SettledGrab(*graph->GetPlotArea(0), *function);
    ExpectLineAt(whole, MapRow(0.5, -1, 1, whole.height()));
    ASSERT_EQ(world.Run(L"g XScale 5 10 /V /A"), L"0");
    const QImage zoomed = SettledGrab(*graph->GetPlotArea(0), *function);
    ExpectLineAt(zoomed, MapRow(0.5, -1, 1, zoomed.height()));
    world.Run(L"i := $(SET g[!INPUTS])\nt := $(SET g[!INPUTS,0])\nf := $(SET g[!FUNCTIONS])\n"
              L"r := $(SET g[!RANGE])\nm := $(SET g[!MODE])\nn := $(SET g[!DISPLAY])");
    EXPECT_EQ(world.Variable(L"i"), L"1");
    EXPECT_EQ(world.Variable(L"t"), L"Waveform");
    EXPECT_EQ(world.Variable(L"f"), L"1");
    EXPECT_EQ(world.Variable(L"r"), L"0 20 -1 1");
    EXPECT_EQ(world.Variable(L"m"), L"view");
    EXPECT_EQ(world.Variable(L"n"), L"d");
}

} // namespace
} // namespace qor::test
