// Parameter tracks, x/y curves and scatter clouds in a display's graph, the whole way: an SPU
// feeds a real-time parameter track of four slots one number per run, the pane shows the ring
// oldest value first, and a cursor coupled to the track steps from point to point by keys; two
// VALUE vectors (written with notification, /W) feed an x/y curve that is drawn once both have
// arrived, over the shorter one, and a scatter cloud that shows once it is complete.
//
// Expected pixels follow the mapping rules: slot i of C at column round(i × (W − 1) ÷ (C − 1)),
// x of [a, b] at column round((x − a) × (W − 1) ÷ (b − a)), y of [c, d] at row
// (H − 1) − round((y − c) × (H − 1) ÷ (d − c)).
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cmath>

#include "runtime/display/GraphRequestTypes.h"
#include "runtime/display/GuiRequest.h"
#include "runtime/display/ShellGraph.h"
#include "runtime/spu/AtomRegistry.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelatom/AtomPrototypes.h"
#include "zelgraph/functions/XYFunctions.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// Passes its input on, one value per step.
constexpr const wchar_t* kPass = L"[SPU Pass X OUT par]\n"
                                 L"a = ADD\n"
                                 L"a $X 0\n"
                                 L"par = a.Y\n";

constexpr QRgb kSelectedOnBlack = 0xFF800080; // RGB(128, 0, 128) inverted into black

struct SPixel {
    int x, y;
    bool operator==(const SPixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SPixel& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

class PointPlotWorldTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AtomPrototypeRegistry().Clear();
        RegisterAtomPrototypes(AtomPrototypeRegistry());
    }
    static void TearDownTestSuite() { AtomPrototypeRegistry().Clear(); }

    PointPlotWorldTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
    }

    CSPGraph* MakeGraph()
    {
        EXPECT_EQ(world.Run(L"NEW DISPLAY d Points 1\nNEW GRAPH g 1 d\nd ENABLED * 10 10 400 300\n"
                            L"g Frame * * * Off /A"),
            L"0");
        return world.Find<CSPGraph>(QStringLiteral("graph00"));
    }
    // The pane once every repaint asked for is done.
    static QImage Painted(CGOCursorWnd& pane)
    {
        CDisplayWorld::Pump();
        QCoreApplication::sendPostedEvents();
        CDisplayWorld::Pump();
        return pane.grab().toImage();
    }
    static std::vector<SPixel> WhitePixels(const QImage& image)
    {
        std::vector<SPixel> white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(255, 255, 255))
                    white.push_back({ x, y });
        return white;
    }
    static int Column(double x, double a, double b, int width)
    {
        return static_cast<int>(std::nearbyint((x - a) * (width - 1) / (b - a)));
    }
    static int Row(double y, double c, double d, int height)
    {
        return height - 1 - static_cast<int>(std::nearbyint((y - c) * (height - 1) / (d - c)));
    }
    static std::vector<SPixel> Sorted(std::vector<SPixel> pixels)
    {
        std::sort(pixels.begin(), pixels.end(),
            [](SPixel a, SPixel b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return pixels;
    }
    // The graph's cursor output: x of cursor 1 is value 5.
    static double CursorOneX(CSPGraph& graph)
    {
        CSPOut* output = graph.GetOutput(graph.FindOutput(L"Cursors"));
        if (!output)
            return NAN;
        CSPData* value = output->Lock();
        const double x = value && value->GetVector(0) ? value->GetVector(0)[5] : NAN;
        output->Unlock(false);
        return x;
    }
    // Pixels of the selected cursor's colour in a column.
    static int SelectedInColumn(const QImage& image, int x)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += image.pixel(x, y) == kSelectedOnBlack ? 1 : 0;
        return n;
    }

    CScratchFolder folder { "pointworld" };
    ScopedEnv env;
    CDisplayWorld world;
};

TEST_F(PointPlotWorldTest, AParameterTrackShowsItsRingAndACoupledCursorStepsOnItsPoints)
{
    ASSERT_TRUE(world.Load(kPass));
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(world.Run(L"NEW VALUE v\nv OUTPUT 0\nNEW SPU s Pass v"), L"0");
    ASSERT_EQ(world.Run(L"g YScale 0 7 /A"), L"0");
    // Real-time: the ring shows the newest four values (a track with history shows the whole
    // run once its transfer ends).
    ASSERT_EQ(world.Run(L"g Y 0 s.par Parameter 1 4 white Points /R /A"), L"0");
    for (int k = 1; k <= 6; ++k) {
        world.Run(L"v OUTPUT " + std::to_wstring(k) + L"\ns RUN 1");
        ASSERT_TRUE(world.WaitForEvent(L"SPU s STOP *").has_value()) << k;
    }
    world.Settle();
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const QImage image = Painted(pane);
    const int w = image.width(), h = image.height();
    std::vector<SPixel> dots;
    for (int slot = 0; slot < 4; ++slot)
        dots.push_back({ Column(slot, 0, 3, w), Row(slot + 3, 0, 7, h) });
    EXPECT_EQ(WhitePixels(image), Sorted(dots));

    // Cursor 1 bound to function 0, put on the first point and stepped by keys.
    ASSERT_EQ(world.Run(L"g CursorMode 1 VBar * 0 /A"), L"0");
    ASSERT_EQ(world.Run(L"g CursorPosition 1 0 3 /S"), L"0");
    const SSPGraphSettings* settings = graph->GetSettings();
    ASSERT_NE(settings, nullptr);
    const double x0 = settings->axes[0].viewMin, x1 = settings->axes[0].viewMax;
    for (int slot = 1; slot < 4; ++slot) {
        const double before = CursorOneX(*graph);
        QTest::keyClick(&pane, Qt::Key_Right);
        CDisplayWorld::PumpUntil([&] { return CursorOneX(*graph) != before; });
        // The x of slot position i in the x view.
        EXPECT_DOUBLE_EQ(CursorOneX(*graph), x0 + slot * (x1 - x0) / 3) << slot;
        const QImage painted = Painted(pane);
        EXPECT_GE(SelectedInColumn(painted, dots[static_cast<std::size_t>(slot)].x), h - 1) << slot;
    }
}

// A track with history: after the run its ring is reloaded with the whole history (three
// values over the x range 0 … 20), and a zoom to x 10 … 20 reloads records 1 … 3 of it.
TEST_F(PointPlotWorldTest, AParameterTrackWithHistoryIsReloadedForItsView)
{
    ASSERT_TRUE(world.Load(kPass));
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(world.Run(L"NEW VALUE v\nv OUTPUT 2\nNEW SPU s Pass v\ng YScale 0 4 /A"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 s.par Parameter 1 8 white Points /A"), L"0");
    ASSERT_EQ(world.Run(L"s RUN 3"), L"0");
    ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED Y0").has_value());
    world.Settle();
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    QImage image = Painted(pane);
    const int w = image.width(), row = Row(2, 0, 4, image.height());
    EXPECT_EQ(WhitePixels(image),
        (std::vector<SPixel> { { 0, row }, { Column(1, 0, 2, w), row }, { w - 1, row } }));
    ASSERT_EQ(world.Run(L"g XScale 10 20 /V /A"), L"0");
    world.Settle();
    image = Painted(pane);
    EXPECT_EQ(WhitePixels(image), (std::vector<SPixel> { { 0, row }, { w - 1, row } }));
}

TEST_F(PointPlotWorldTest, AnXYCurveIsDrawnOnceBothVectorsArrivedOverTheShorter)
{
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(world.Run(L"NEW VALUE vx\nNEW VALUE vy\ng X vx\ng XScale 0 4 /A\ng YScale 0 10 /A"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 vy XY 1 white Points /A"), L"0");
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    ASSERT_EQ(world.Run(L"vx OUTPUT 0;1;2;3;4 /W"), L"0");
    world.Settle();
    EXPECT_TRUE(WhitePixels(Painted(pane)).empty()) << "y has not arrived";
    ASSERT_EQ(world.Run(L"vy OUTPUT 2;4;6;8;10 /W"), L"0");
    world.Settle();
    QImage image = Painted(pane);
    const int w = image.width(), h = image.height();
    std::vector<SPixel> points;
    for (int i = 0; i < 5; ++i)
        points.push_back({ Column(i, 0, 4, w), Row(2 * i + 2, 0, 10, h) });
    EXPECT_EQ(WhitePixels(image), Sorted(points));

    // A y of a new length starts a new pair: nothing until x has come again, then the first
    // three points of the x of 5 with the y of 3.
    ASSERT_EQ(world.Run(L"vy OUTPUT 1;1;1 /W"), L"0");
    world.Settle();
    EXPECT_TRUE(WhitePixels(Painted(pane)).empty()) << "x has not come again";
    ASSERT_EQ(world.Run(L"vx OUTPUT 0;1;2;3;4 /W"), L"0");
    world.Settle();
    image = Painted(pane);
    points.clear();
    for (int i = 0; i < 3; ++i)
        points.push_back({ Column(i, 0, 4, w), Row(1, 0, 10, h) });
    EXPECT_EQ(WhitePixels(image), Sorted(points));
}

// No type word makes a scatter function: the graph's ADD_FUNCTION request of type 4 does, with
// the x input X and the y input Y0. Each cloud shows once its y has come, with its own points.
TEST_F(PointPlotWorldTest, AScatterFunctionOfTheRequestShowsEachCompleteCloud)
{
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(world.Run(L"NEW VALUE vx\nNEW VALUE vy\ng X vx\ng XScale 0 4 /A\ng YScale 0 10 /A"), L"0");
    const std::wstring name = L"Y0";
    SGraphAddFunction add { name, kFunctionScatter, graph->FindInput(L"X"), graph->FindInput(L"Y0") };
    SGuiRequest r;
    r.Carry(add);
    r.m_event.Reset();
    ASSERT_TRUE(graph->PostRequest(UWM_GRAPH_ADD_FUNCTION, r));
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] { return r.m_event.Wait(0); }));
    ASSERT_EQ(add.result, 1);
    CSPOut* vy = nullptr;
    world.OnShell([&vy](CShell& shell) {
        bool synchronized = false;
        vy = shell.GetItemInputPort(L"vy", synchronized);
    });
    ASSERT_NE(vy, nullptr);
    ASSERT_TRUE(graph->GetInput(graph->FindInput(L"Y0"))->Connect(vy));
    // Single pixels, white.
    SSPGraphSettings* edit = graph->BeginSettings();
    auto& params = static_cast<SSPScatterFunctionParams&>(*edit->FindFunctionParams(name));
    params.style = kScatterPixels;
    graph->EndSettings(true);

    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const auto cloud = [&](const std::vector<std::pair<double, double>>& points) {
        const QImage image = Painted(pane);
        std::vector<SPixel> pixels;
        for (const auto& [x, y] : points)
            pixels.push_back({ Column(x, 0, 4, image.width()), Row(y, 0, 10, image.height()) });
        return Sorted(pixels);
    };
    EXPECT_TRUE(WhitePixels(Painted(pane)).empty()) << "no cloud yet";
    ASSERT_EQ(world.Run(L"vx OUTPUT 0;1;2 /W\nvy OUTPUT 2;4;6 /W"), L"0");
    world.Settle();
    EXPECT_EQ(WhitePixels(Painted(pane)), cloud({ { 0, 2 }, { 1, 4 }, { 2, 6 } }));
    // The x of the next cloud alone changes nothing on the screen.
    ASSERT_EQ(world.Run(L"vx OUTPUT 4;3 /W"), L"0");
    world.Settle();
    EXPECT_EQ(WhitePixels(Painted(pane)), cloud({ { 0, 2 }, { 1, 4 }, { 2, 6 } }));
    ASSERT_EQ(world.Run(L"vy OUTPUT 8;10 /W"), L"0");
    world.Settle();
    EXPECT_EQ(WhitePixels(Painted(pane)), cloud({ { 4, 8 }, { 3, 10 } }))
        << "no third point of the last cloud";
    // x, x, y, y: the second x overwrites the first, the first y is late for its cloud; the
    // second y completes the cloud of the second x.
    for (const wchar_t* line : { L"vx OUTPUT 1;1 /W", L"vx OUTPUT 2;3 /W", L"vy OUTPUT 3;3 /W" }) {
        ASSERT_EQ(world.Run(line), L"0");
        world.Settle();
    }
    EXPECT_EQ(WhitePixels(Painted(pane)), cloud({ { 4, 8 }, { 3, 10 } })) << "the first y is dropped";
    ASSERT_EQ(world.Run(L"vy OUTPUT 7;8 /W"), L"0");
    world.Settle();
    EXPECT_EQ(WhitePixels(Painted(pane)), cloud({ { 2, 7 }, { 3, 8 } }));
}

// A scatter function made by the shell's graph proxy, as the Y keyword makes the other kinds,
// takes its x from X and its y from its Y input: the X and Y keywords wire two VALUE items
// to it, and their vectors make the cloud.
TEST_F(PointPlotWorldTest, AScatterFunctionOfTheProxyTakesXAndItsYInput)
{
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(world.Run(L"NEW VALUE vx\nNEW VALUE vy\ng XScale 0 4 /A\ng YScale 0 10 /A"), L"0");
    int made = 0;
    world.OnShell([graph, &made](CShell&) {
        CShellGraph proxy(graph);
        made = proxy.AddFunction(0, kFunctionScatter);
    });
    ASSERT_EQ(made, 1);
    // The record is there: Y connects the source without a type word.
    ASSERT_EQ(world.Run(L"g X vx\ng Y 0 vy * 1 /A"), L"0");
    SSPGraphSettings* edit = graph->BeginSettings();
    auto* params = dynamic_cast<SSPScatterFunctionParams*>(edit->FindFunctionParams(L"Y0"));
    ASSERT_NE(params, nullptr);
    params->style = kScatterPixels;
    graph->EndSettings(true);

    ASSERT_EQ(world.Run(L"vx OUTPUT 0;1;4 /W\nvy OUTPUT 2;6;10 /W"), L"0");
    world.Settle();
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const QImage image = Painted(pane);
    std::vector<SPixel> points;
    for (const auto& [x, y] : { std::pair { 0, 2 }, std::pair { 1, 6 }, std::pair { 4, 10 } })
        points.push_back({ Column(x, 0, 4, image.width()), Row(y, 0, 10, image.height()) });
    EXPECT_EQ(WhitePixels(image), Sorted(points));
}

} // namespace
} // namespace qor::test
