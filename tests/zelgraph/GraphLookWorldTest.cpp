// A graph's look changed by script lines, checked in what the user gets: the pixels its window
// shows and the pictures it saves.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cwchar>
#include <string>
#include <tuple>

#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/DisplayWorld.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

bool IsColor(const QImage& image, int x, int y, QRgb color)
{
    return (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
}

// A bright pixel of a white text on the blue frame: red and green both high.
bool IsInk(QRgb pixel)
{
    return qRed(pixel) > 160 && qGreen(pixel) > 160;
}

TEST(GraphLookWorldTest, APlotBackgroundSetWithApplyShowsAtOnce)
{
    CDisplayWorld world;
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Back 1\nNEW GRAPH g 1 d 0\nd ENABLED * 10 10 400 300"), L"0");
    ASSERT_EQ(world.Run(L"g BgColors 0:0:255 0:0:0 /A"), L"0");
    auto* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    CGOCursorWnd* plot = graph->GetPlotArea(0);
    ASSERT_NE(plot, nullptr);
    ASSERT_GT(plot->width(), 20);
    ASSERT_GT(plot->height(), 20);
    // The plot shows a colour when most of its pixels have it (grid dots and ticks are few).
    const auto shows = [&](QRgb color) {
        const QImage shown = CDisplayWorld::Shown(*plot);
        if (shown.isNull())
            return false;
        long long count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                count += IsColor(shown, x, y, color) ? 1 : 0;
        return count * 2 > static_cast<long long>(shown.width()) * shown.height();
    };
    // The screen colours are COLORREF values: r:g:b as the script writes them.
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] { return shows(0x000000); }));

    const struct {
        const wchar_t* line;
        QRgb color;
    } cases[] = {
        { L"g BgColors * 255:255:255 /A", 0xFFFFFF },
        { L"g BgColors * 0:128:0 /A", 0x008000 },
        { L"g BgColors * 0:0:0 /A", 0x000000 },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(world.Run(c.line), L"0");
        // The shell pumps its messages; nothing else touches the window meanwhile.
        EXPECT_TRUE(CDisplayWorld::PumpUntil([&] { return shows(c.color); }))
            << std::string(c.line, c.line + std::wcslen(c.line));
    }
}

// Where a saved graph picture in screen colours (blue frame, black plot, white labels) has its
// plot: the box around its black pixels (grid lines and ticks are not black).
struct SPlotBox {
    int left = -1, right = -1, top = -1, bottom = -1;
};

SPlotBox FindPlot(const QImage& image)
{
    SPlotBox box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsColor(image, x, y, 0x000000)) {
                box.left = box.left < 0 ? x : std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = box.top < 0 ? y : box.top;
                box.bottom = y;
            }
    return box;
}

// Ink pixels inside a rectangle of the picture.
int InkIn(const QImage& image, int left, int top, int right, int bottom)
{
    int ink = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
            ink += IsInk(image.pixel(x, y)) ? 1 : 0;
    return ink;
}

TEST(GraphLookWorldTest, GraphsOfALabelWidthGroupKeepTheirLabelsAndLineUp)
{
    CScratchFolder scratch("label-group");
    ASSERT_TRUE(scratch.IsValid());
    CDisplayWorld world;
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Groups 2\nNEW GRAPH g0 1 d 0\nNEW GRAPH g1 1 d 1\n"
                        L"d ENABLED * 10 10 500 500"),
        L"0");
    // Blue frames and black plots, white labels; g0's y labels are far wider than g1's.
    for (const wchar_t* graph : { L"g0", L"g1" })
        ASSERT_EQ(world.Run(std::wstring(graph) + L" BgColors 0:0:255 0:0:0 /A"), L"0");
    ASSERT_EQ(world.Run(L"g0 YScale -1000000 1000000 * * '%.4f' /A"), L"0");

    const auto save = [&](const std::wstring& graph, const std::string& file) {
        EXPECT_EQ(world.Run(graph + L" Print '" + scratch.File(file) + L"' /G /S"), L"0");
        QImage image(QString::fromStdString(scratch.Name(file)));
        return image.convertToFormat(QImage::Format_RGB32);
    };
    // g1 alone in the group, then g0 with its wider labels too: g1 widens its own to them.
    for (const wchar_t* graph : { L"g1", L"g0" }) {
        ASSERT_EQ(world.Run(std::wstring(graph) + L" Axis * * * * * * * * * * * * /G=1 /A"), L"0");
        const QImage g0 = save(L"g0", "g0.png");
        const QImage g1 = save(L"g1", "g1.png");
        ASSERT_FALSE(g0.isNull());
        ASSERT_FALSE(g1.isNull());
        ASSERT_EQ(g0.width(), g1.width()) << "the two cells of the display split its height";
        const SPlotBox b0 = FindPlot(g0);
        const SPlotBox b1 = FindPlot(g1);
        const std::string when = graph == std::wstring(L"g1") ? "g1 in the group" : "both in the group";
        for (const auto& [name, image, box] :
            { std::tuple { "g0", &g0, b0 }, std::tuple { "g1", &g1, b1 } }) {
            ASSERT_GT(box.left, 0) << when << ", " << name;
            ASSERT_GT(box.bottom, box.top) << when << ", " << name;
            // The y labels left of the plot (and its scale, 7 pixels wide), the x labels below.
            EXPECT_GT(InkIn(*image, 0, box.top, box.left - 8, box.bottom), 20)
                << when << ": " << name << "'s y labels";
            EXPECT_GT(InkIn(*image, box.left, box.bottom + 8, box.right, image->height()), 10)
                << when << ": " << name << "'s x labels";
        }
        if (std::wstring(graph) == L"g0") {
            EXPECT_EQ(b1.left, b0.left) << "the y axes of the group line up";
        }
    }
}

// What a pane of a picture in screen colours (blue frame, black plot, white scales and labels,
// yellow grid) shows: white ink in the scale column just left of its plot and in the labels
// left of that, and yellow grid pixels inside the plot.
struct SPaneInk {
    int scale = 0, labels = 0, grid = 0;
};

bool IsWhite(QRgb p)
{
    return qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) > 160;
}

bool IsYellow(QRgb p)
{
    return qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) < 100;
}

SPaneInk PaneInk(const QImage& image, const QRect& plot)
{
    SPaneInk ink;
    const auto count = [&](int left, int top, int right, int bottom, bool (*is)(QRgb)) {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
            for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
                n += is(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    const int left = plot.left(), top = plot.top(), right = plot.right() + 1, bottom = plot.bottom() + 1;
    // The y scale is 7 pixels wide by default; its labels lie left of it.
    ink.scale = count(left - 8, top, left + 1, bottom, IsWhite);
    ink.labels = count(0, top, left - 8, bottom, IsWhite);
    ink.grid = count(left + 2, top + 2, right - 2, bottom - 2, IsYellow);
    return ink;
}

TEST(GraphLookWorldTest, APaneAddedBySplittersShowsTheGraphsFrameScalesLabelsAndGrid)
{
    CScratchFolder scratch("new-pane");
    ASSERT_TRUE(scratch.IsValid());
    CDisplayWorld world;
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Panes 1\nNEW GRAPH g 1 d 0\nd VISIBLE * 10 10 600 400"), L"0");
    // The look is set while the graph has one pane; the second pane comes after.
    ASSERT_EQ(world.Run(L"g BgColors 0:0:255 0:0:0 /A"), L"0");
    ASSERT_EQ(world.Run(L"g Frame * * * Both yellow /A"), L"0");
    ASSERT_EQ(world.Run(L"g Splitters 1 2 /A"), L"0");
    auto* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    QRect plots[2];
    for (int i = 0; i < 2; ++i) {
        CGOCursorWnd* plot = graph->GetPlotArea(i);
        ASSERT_NE(plot, nullptr) << "pane " << i + 1;
        plots[i] = plot->geometry();
        ASSERT_GT(plots[i].width(), 100) << "pane " << i + 1;
        ASSERT_GT(plots[i].height(), 60) << "pane " << i + 1;
    }
    ASSERT_GT(plots[1].top(), plots[0].bottom()) << "pane 2 lies below pane 1";

    // The plots' places in a picture of the graph of that size.
    const auto check = [&](const QImage& image, const std::string& where) {
        const double sx = static_cast<double>(image.width()) / graph->width();
        const double sy = static_cast<double>(image.height()) / graph->height();
        for (int i = 0; i < 2; ++i) {
            const QRect plot(
                QPoint(static_cast<int>(plots[i].left() * sx), static_cast<int>(plots[i].top() * sy)),
                QPoint(static_cast<int>(plots[i].right() * sx), static_cast<int>(plots[i].bottom() * sy)));
            const SPaneInk ink = PaneInk(image, plot);
            const std::string pane = where + ", pane " + std::to_string(i + 1);
            // A y axis line alone fills the plot's height; its ticks add more.
            EXPECT_GT(ink.scale, plot.height()) << pane << ": the frame and the y scale";
            EXPECT_GT(ink.labels, 30) << pane << ": the y tick labels";
            EXPECT_GT(ink.grid, plot.width()) << pane << ": the grid";
        }
    };
    QImage shown;
    ASSERT_TRUE(CDisplayWorld::PumpUntil([&] {
        shown = CDisplayWorld::Shown(*graph);
        return !shown.isNull() && PaneInk(shown, plots[0]).grid > 0;
    }));
    CDisplayWorld::Pump();
    check(CDisplayWorld::Shown(*graph).convertToFormat(QImage::Format_RGB32), "on screen");

    const std::string file = "panes.png";
    ASSERT_EQ(world.Run(L"g Print '" + scratch.File(file) + L"' /G /S"), L"0");
    const QImage saved
        = QImage(QString::fromStdString(scratch.Name(file))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(saved.isNull());
    check(saved, "in the saved picture");
}

} // namespace
} // namespace qor::test
