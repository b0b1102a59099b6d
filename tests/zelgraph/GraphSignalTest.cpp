// A signal on its way from an SPU through a graph's input to a waveform in a pane, driven by
// script lines on the world's shell: the events of the run and of the finished drawing, the
// line where the value puts it, a zoom, the graph's attributes, a real-time graph and a key.
// It needs the waveform classes of the installed graph class factory, and skips itself
// without them.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cmath>

#include "tests/zelgraph/DisplayWorld.h"
#include "zelatom/AtomPrototypes.h"
#include "zelgraph/objects/GraphClasses.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// An SPU that passes on the vector of the VALUE item it is given; v holds 100 samples of 0.5.
constexpr wchar_t kSetUp[] = L"NEW TABLE src * line:String\n"
                             L"src[0,0] := '[SPU Pass X OUT out]'\n"
                             L"src[1,0] := 'd = DELAY'\n"
                             L"src[2,0] := 'd `$X'\n"
                             L"src[3,0] := 'out = d.Y'\n"
                             L"LOAD SOURCECODE src\n"
                             L"NEW VALUE v\n"
                             L"v OUTPUT /V 100 0.5\n"
                             L"NEW SPU s Pass v";

// The row of a value in a pane of height h showing lo to hi: the rows run from h - 1 (lo) up
// to 0 (hi), values rounded to the nearest row.
int RowOf(double value, double lo, double hi, int height)
{
    const double h = height - 1;
    return static_cast<int>(std::nearbyint(-value * h / (hi - lo)))
        + static_cast<int>(h * lo / (hi - lo) + height - 1);
}

bool IsWhite(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(255, 255, 255);
}

// The columns of row y that are white, and whether any pixel off that row is white.
struct SLine {
    int whiteColumns = 0;
    int lastWhite = -1;
    bool whiteElsewhere = false;
};

SLine ReadLine(const QImage& image, int row)
{
    SLine line;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!IsWhite(image, x, y))
                continue;
            if (y != row) {
                line.whiteElsewhere = true;
                continue;
            }
            ++line.whiteColumns;
            line.lastWhite = x;
        }
    return line;
}

class GraphSignalTest : public testing::Test {
protected:
    // The atoms of the SPU definitions.
    static void SetUpTestSuite()
    {
        AtomPrototypeRegistry().Clear();
        RegisterAtomPrototypes(AtomPrototypeRegistry());
    }
    static void TearDownTestSuite() { AtomPrototypeRegistry().Clear(); }

    void SetUp() override { ASSERT_EQ(world.Run(kSetUp), L"0"); }
    CGOCursorWnd* PlotArea(const QString& graphName)
    {
        auto* graph = world.Find<CSPGraph>(graphName);
        return graph ? graph->GetPlotArea(0) : nullptr;
    }
    // The text of an attribute query as the script reads it.
    std::wstring Attribute(const std::wstring& query)
    {
        world.Run(L"a := " + query);
        return world.Variable(L"a");
    }

    CDisplayWorld world;
};

TEST_F(GraphSignalTest, AWaveformFedByAnSpuIsDrawnWhenTheRunEnds)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd ENABLED * 0 0 640 480"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 s.out Waveform 1 1000 /A"), L"0");
    ASSERT_EQ(world.Run(L"s RUN 10"), L"0");
    // The run's end and the finished drawing, in either order; the drawing is reported once.
    const auto count = [](const std::vector<std::wstring>& events, std::wstring_view text) {
        return std::count(events.begin(), events.end(), text);
    };
    std::vector<std::wstring> events;
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] {
        world.Settle();
        events = world.Events();
        return count(events, L"SPU s STOP 10") == 1 && count(events, L"GRAPH g DATASETLOADED Y0") >= 1;
    }));
    world.Settle();
    EXPECT_EQ(count(world.Events(), L"GRAPH g DATASETLOADED Y0"), 1);

    CGOCursorWnd* pane = PlotArea(QStringLiteral("graph00"));
    ASSERT_NE(pane, nullptr);
    QImage image;
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] {
        image = pane->grab().toImage();
        return ReadLine(image, RowOf(0.5, -1, 1, image.height())).whiteColumns > 0;
    }));
    const int row = RowOf(0.5, -1, 1, image.height());
    SLine line = ReadLine(image, row);
    // A polyline leaves out its end pixel.
    EXPECT_EQ(line.whiteColumns, image.width() - 1);
    EXPECT_EQ(line.lastWhite, image.width() - 2);
    EXPECT_FALSE(line.whiteElsewhere);

    // A zoom into the middle, rebuilt from the samples, still shows the line.
    ASSERT_EQ(world.Run(L"g XScale 5 10 /V /A"), L"0");
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] {
        image = pane->grab().toImage();
        return ReadLine(image, row).whiteColumns == image.width() - 1;
    }));
    EXPECT_FALSE(ReadLine(image, row).whiteElsewhere);

    EXPECT_EQ(Attribute(L"$(SET g[!INPUTS])"), L"1");
    EXPECT_EQ(Attribute(L"$(SET g[!INPUTS,0])"), L"Waveform");
    EXPECT_EQ(Attribute(L"$(SET g[!FUNCTIONS])"), L"1");
    EXPECT_EQ(Attribute(L"$(SET g[!RANGE])"), L"0 20 -1 1");
    EXPECT_EQ(Attribute(L"$(SET g[!MODE])"), L"view");
    EXPECT_EQ(Attribute(L"$(SET g[!DISPLAY])"), L"d");

    // A key on the graph.
    auto* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    QTest::keyClick(graph, Qt::Key_F5);
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g KEY 116*"), L"GRAPH g KEY 116 F5");
}

TEST_F(GraphSignalTest, ARealTimeWaveformShowsWhatHasArrived)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd ENABLED * 0 0 640 480"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 s.out Waveform 1 1000 /R /A"), L"0");
    ASSERT_EQ(world.Run(L"s RUN 1"), L"0");
    ASSERT_TRUE(world.WaitForEvent(L"SPU s STOP 1"));
    CGOCursorWnd* pane = PlotArea(QStringLiteral("graph00"));
    ASSERT_NE(pane, nullptr);
    // 100 of the 1000 samples across the x range: about the first tenth of the columns.
    QImage image;
    int row = 0;
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] {
        image = pane->grab().toImage();
        row = RowOf(0.5, -1, 1, image.height());
        return ReadLine(image, row).whiteColumns > 0;
    }));
    const SLine line = ReadLine(image, row);
    EXPECT_NEAR(line.lastWhite, image.width() / 10, 3);
    EXPECT_FALSE(line.whiteElsewhere);
}

} // namespace
} // namespace qor::test
