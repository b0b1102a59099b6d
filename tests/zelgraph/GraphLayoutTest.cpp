// The layout pass: cells measured on the laid-out windows against the arithmetic of the
// layout with text extents taken from Qt's own font metrics at 96 dpi.
#include "zelgraph/window/SPGraph.h"

#include "runtime/display/DisplayServices.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace qor {
namespace {

// Extent of a text in a point font at 96 dpi, measured on an image of that resolution; text
// is set glyph by glyph on whole-pixel advances, without kerning.
QSize Extent(const LogFont& font, const QString& text)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QFont qfont(QString::fromStdWString(std::wstring(font.GetFaceName())));
    qfont.setPixelSize(static_cast<int>(std::lround(std::abs(font.height) * 96 / 720.0)));
    if (font.weight > 0)
        qfont.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
    qfont.setItalic(font.italic);
    const QFontMetrics metrics(qfont, &image);
    const QFontMetricsF exact(qfont, &image);
    int width = 0;
    for (QChar c : text)
        width += static_cast<int>(std::lround(exact.horizontalAdvance(c)));
    return QSize(width, metrics.height());
}

struct Measures {
    int hT, lh, lwy;
};

Measures Measure(const SSPGraphSettings& s)
{
    const QSize title = Extent(s.titleFont, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const QSize label = Extent(s.labelFont, "55:55:55.555");
    return { title.height(), label.height() + 1, label.width() + 1 };
}

std::unique_ptr<CSPGraph> MakeGraph(int paneMask, void (*edit)(SSPGraphSettings&) = nullptr)
{
    auto graph = std::make_unique<CSPGraph>(0);
    graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
    SSPGraphSettings* s = graph->BeginSettings();
    s->paneMask = paneMask;
    if (edit)
        edit(*s);
    graph->EndSettings(true);
    graph->Layout(0);
    return graph;
}

QRect Cell(const CSPGraph& graph, const char* name)
{
    const QWidget* window = graph.findChild<QWidget*>(name);
    return window ? window->geometry() : QRect();
}

int Right(const QRect& r)
{
    return r.x() + r.width();
}
int Bottom(const QRect& r)
{
    return r.y() + r.height();
}

TEST(GraphLayoutTest, OnePaneSpansBetweenMarginsTitlesAndLabels)
{
    auto graph = MakeGraph(1);
    const SSPGraphSettings& s = *graph->GetSettings();
    ASSERT_EQ(s.labelWidthGroup, -1);
    ASSERT_GE(s.majorTickLength, 0);
    const Measures m = Measure(s);
    const QRect plot = Cell(*graph, "splitter 1");
    EXPECT_EQ(plot.y(), 7 + m.hT + m.lh);
    EXPECT_EQ(Bottom(plot), 480 - 7 - m.hT - m.lh);
    EXPECT_EQ(plot.x(), 9 + m.hT + m.lwy);
    EXPECT_EQ(Right(plot), 640 - 9 - m.hT - m.lwy);
    for (const char* name : { "y left title 1", "y right labels 1", "left activate 1", "y right scale 1" }) {
        EXPECT_EQ(Cell(*graph, name).y(), plot.y()) << name;
        EXPECT_EQ(Bottom(Cell(*graph, name)), Bottom(plot)) << name;
    }
    // Ticks inside: the x scales reach 1 pixel outside the plot area and tz − 1 into it.
    const int tz = 2 * std::max(std::abs(s.majorTickLength), std::abs(s.minorTickLength));
    const QRect top = Cell(*graph, "x top scale 1");
    EXPECT_EQ(top.y(), plot.y() - 1);
    EXPECT_EQ(Bottom(top), plot.y() + tz - 1);
}

TEST(GraphLayoutTest, TwoPanesWithOutsideTicksShareTheHeightAndSpreadTheRounding)
{
    auto graph = MakeGraph(0b11, [](SSPGraphSettings& s) {
        s.layoutGap = 5;
        s.majorTickLength = -7;
        s.minorTickLength = 3;
    });
    const QRect first = Cell(*graph, "splitter 1");
    const QRect second = Cell(*graph, "splitter 2");
    const int sep = 5 + 2 * 14;
    const Measures m = Measure(*graph->GetSettings());
    const int J = 7 + m.hT + m.lh + 14;
    const int D = 480 - 7 - m.hT - m.lh - 14;
    ASSERT_EQ(first.y(), J);
    const int avail = D - J - sep;
    EXPECT_EQ(first.height(), avail / 2);
    EXPECT_EQ(second.height(), avail / 2);
    EXPECT_EQ(second.y(), J + static_cast<int>(std::floor(sep + avail / 2.0 + 0.5)));
    // Outside ticks: the bottom scale hangs tz pixels below the pane.
    EXPECT_EQ(Cell(*graph, "x bottom scale 1").y(), Bottom(first));
    EXPECT_EQ(Bottom(Cell(*graph, "x bottom scale 1")), Bottom(first) + 14);
}

TEST(GraphLayoutTest, EmptyPaneMaskPlacesOnlyTheGraphWideWindows)
{
    auto graph = MakeGraph(0);
    EXPECT_EQ(graph->findChild<QWidget*>("splitter 1"), nullptr);
    const QRect title = Cell(*graph, "x top title");
    const QRect labels = Cell(*graph, "x bottom labels");
    EXPECT_GT(title.width(), 0);
    EXPECT_GT(labels.width(), 0);
    EXPECT_EQ(labels.y() + labels.height(), Cell(*graph, "x bottom title").y());
}

TEST(GraphLayoutTest, PositionsOnlyKeepsVisibilityAndFullLayoutSetsIt)
{
    auto graph = MakeGraph(1);
    QWidget* title = graph->findChild<QWidget*>("x top title");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isHidden());
    graph->GetSettings()->titlePositions[0] = 4; // bottom only
    graph->Layout(1);
    EXPECT_FALSE(title->isHidden());
    graph->Layout(0);
    EXPECT_TRUE(title->isHidden());
    EXPECT_FALSE(graph->findChild<QWidget*>("x bottom title")->isHidden());
}

TEST(GraphLayoutTest, TooSmallClientAreaGivesEmptyCellsNotNegativeOnes)
{
    auto graph = MakeGraph(0b111);
    graph->resize(20, 20);
    graph->Layout(1);
    for (const QWidget* child : graph->findChildren<QWidget*>()) {
        EXPECT_GE(child->width(), 0) << child->objectName().toStdString();
        EXPECT_GE(child->height(), 0) << child->objectName().toStdString();
    }
}

// Waterfall with a negative depth step mirrors the y groups between the bands and the x
// scales between the columns.
TEST(GraphLayoutTest, WaterfallNegativeDepthMirrors)
{
    struct Placement {
        QRect plot, yLeft, yRight, xTop, xBottom;
    };
    const auto place = [](double ex) {
        auto graph = std::make_unique<CSPGraph>(0);
        graph->Create(L"graph", RECT { 0, 0, 640, 480 }, nullptr, 1);
        SSPGraphSettings* s = graph->BeginSettings();
        s->paneMask = 1;
        s->depthStepX = ex;
        s->depthStepY = 0.25;
        graph->EndSettings(true);
        graph->GetPlotArea(0)->SetWaterfallPane(true);
        graph->Layout(1);
        return Placement { Cell(*graph, "splitter 1"), Cell(*graph, "y left labels 1"),
            Cell(*graph, "y right labels 1"), Cell(*graph, "x top scale 1"),
            Cell(*graph, "x bottom scale 1") };
    };
    const Placement forward = place(0.5);
    const Placement mirrored = place(-0.5);
    const QRect plot = forward.plot;
    const int dY = static_cast<int>(std::floor(plot.height() * 0.25 + 0.5));
    const int dX = static_cast<int>(std::floor(plot.width() * 0.5 + 0.5));
    // ex ≥ 0: y left in the lower band, y right in the upper; x top over the right column.
    EXPECT_EQ(forward.yLeft.y(), Bottom(plot) - dY);
    EXPECT_EQ(forward.yRight.y(), plot.y());
    EXPECT_EQ(forward.xTop.x(), Right(plot) - dX);
    EXPECT_EQ(forward.xBottom.x(), plot.x());
    EXPECT_EQ(forward.xTop.width(), dX);
    // ex < 0: the other way round.
    const QRect m = mirrored.plot;
    const int mY = static_cast<int>(std::floor(m.height() * 0.25 + 0.5));
    EXPECT_EQ(m.width(), plot.width());
    EXPECT_EQ(mirrored.yLeft.y(), m.y());
    EXPECT_EQ(mirrored.yRight.y(), Bottom(m) - mY);
    EXPECT_EQ(mirrored.xTop.x(), m.x());
    EXPECT_EQ(mirrored.xBottom.x(), Right(m) - dX);
}

} // namespace
} // namespace qor

namespace qor {
namespace {

class GroupDisplay : public CSPDisplay {
public:
    int GetStyle() const override { return 0; }
    int GetGraphContainerCount() const override { return 2; }
    CSPDialog* GetDialog() const override { return nullptr; }
    void SetShell(CShell*) override { }
    int GetWindowState() const override { return WINDOWSTATE_VISIBLE; }
    bool RequestShow(int, bool) override { return true; }
};

// Graphs of one label-width group lay out with the widest labels of all of them.
TEST(GraphLayoutTest, LabelWidthGroupSharesTheWidestLabels)
{
    GroupDisplay display;
    const auto make = [&display](const wchar_t* name, double yMax, int group) {
        auto graph = std::make_unique<CSPGraph>(0);
        graph->Create(name, RECT { 0, 0, 640, 480 }, nullptr, 1);
        graph->SetDisplay(&display);
        SSPGraphSettings* s = graph->BeginSettings();
        s->paneMask = 1;
        s->labelWidthGroup = group;
        s->axes[1].rangeMin = s->axes[1].viewMin = 0;
        s->axes[1].rangeMax = s->axes[1].viewMax = yMax;
        s->axes[1].tickStep = yMax / 4;
        graph->EndSettings(true);
        graph->Layout(0);
        return graph;
    };
    auto wide = make(L"wide", 1000000, 1);
    auto narrow = make(L"narrow", 1, 1);
    wide->Layout(0);
    const int left = Cell(*wide, "splitter 1").x();
    EXPECT_EQ(Cell(*narrow, "splitter 1").x(), left);
    // On its own (group 0, its own labels) the narrow graph's plot area starts further left.
    auto alone = make(L"alone", 1, 0);
    EXPECT_LT(Cell(*alone, "splitter 1").x(), left);
    // A group of one graph measures that graph's own labels, as group 0 does.
    auto single = make(L"single", 1, 7);
    EXPECT_EQ(Cell(*single, "splitter 1").x(), Cell(*alone, "splitter 1").x());
}

} // namespace
} // namespace qor
