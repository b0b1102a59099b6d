// Scales read true under every orientation and mirror style: a graph whose x/y curve holds the
// points (1, 0.25) and (3, −0.3) over x 0 … 4 and y −0.5 … 0.5 draws each as one white pixel
// of its pane; the tick labels of the left band and of the bottom band, read at a pixel's row
// and column, give back its point's values: y and x at 0 and 180 degrees, x and y at 90 and
// 270.
//
// A label's value at a pixel comes from the labels themselves, as a reader would take it: the
// centres of the first and last label drawn, with their numbers, fix the axis, and the value
// at the pixel lies on the line through them.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "tests/platform/ScopedEnv.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "tests/zelgraph/LoggingPaintDevice.h"
#include "zelgraph/objects/Labelling.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// A label's number and its centre along the band's axis, in the pane's pixels.
struct SReadLabel {
    double value;
    double centre;
};

// What an axis band shows: its labels, first and last drawn.
struct SAxisReading {
    std::vector<SReadLabel> labels;

    // The value at a pixel on the line through the outer labels; nothing without two.
    std::optional<double> ValueAt(double pixel) const
    {
        if (labels.size() < 2 || labels.front().centre == labels.back().centre)
            return std::nullopt;
        const SReadLabel& a = labels.front();
        const SReadLabel& b = labels.back();
        return a.value + (pixel - a.centre) * (b.value - a.value) / (b.centre - a.centre);
    }
    // The value of one pixel along the axis.
    double PerPixel() const
    {
        const SReadLabel& a = labels.front();
        const SReadLabel& b = labels.back();
        return std::abs((b.value - a.value) / (b.centre - a.centre));
    }
};

class MirroredScalesWorldTest : public testing::Test {
protected:
    MirroredScalesWorldTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
    }

    // The labels a band window draws, with their centres moved into the pane's pixels.
    static SAxisReading ReadBand(CGOWnd& band, const CGOCursorWnd& pane, const LogFont& font, bool vertical)
    {
        SAxisReading reading;
        const RECT client = band.GetClientRect();
        LoggingPaintDevice device(std::max<int>(1, client.right), std::max<int>(1, client.bottom));
        {
            CGdiDC dc(device);
            for (CGraphObject* object : band.GetObjects())
                if (auto* label = dynamic_cast<CLabel*>(object))
                    label->Draw(dc, client);
        }
        LoggingPaintDevice scratch(10, 10); // measured as on the device drawn to
        CGdiDC measure(scratch);
        measure.SelectPointFont(font);
        const SIZE sample = measure.GetTextExtent(kLabelSampleText);
        const int ascent = measure.GetTextAscent();
        const QPoint offset = band.mapToGlobal(QPoint(0, 0)) - pane.mapToGlobal(QPoint(0, 0));
        for (const LoggedText& text : device.texts) {
            bool number = false;
            const double value = text.text.toDouble(&number);
            if (!number)
                continue;
            // A vertical band's label rectangle is centred on its row and the text stands at
            // its top; a horizontal band centres the text on its column.
            const double centre = vertical
                ? text.baseline.y() - ascent + sample.cy / 2 + offset.y()
                : text.baseline.x() + measure.GetTextExtent(text.text.toStdWString()).cx / 2 + offset.x();
            reading.labels.push_back({ value, centre });
        }
        return reading;
    }
    static std::vector<QPoint> WhitePixels(const QImage& image)
    {
        std::vector<QPoint> white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(255, 255, 255))
                    white.push_back({ x, y });
        return white;
    }

    CScratchFolder folder { "mirroredscales" };
    ScopedEnv env;
    CDisplayWorld world;
};

TEST_F(MirroredScalesWorldTest, EachPointsPixelReadsBackItsValuesFromBothScales)
{
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Mirrors 1\nNEW GRAPH g 1 d\nd ENABLED * 10 10 480 360\n"
                        L"g Frame * * * Off /A"),
        L"0");
    CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(world.Run(L"NEW VALUE vx\nNEW VALUE vy\ng X vx\ng XScale 0 4 /A\ng YScale -0.5 0.5 /A"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 vy XY 1 white Points /A"), L"0");
    ASSERT_EQ(world.Run(L"vx OUTPUT 1;3 /W\nvy OUTPUT 0.25;-0.3 /W"), L"0");
    // The points by x; what is read off the scales is sorted the same way.
    const std::vector<QPointF> points { { 1, 0.25 }, { 3, -0.3 } };

    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    CGOWnd* left = graph->GetPaneWindow(PW_Y_LEFT_LABELS, 0);
    CGOWnd* bottom = graph->GetGraphWindow(GW_X_BOTTOM_LABELS);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(bottom, nullptr);
    for (const int orientation : { 0, 90, 180, 270 }) {
        for (const int mirroring : { 0, 1, 2, 3 }) {
            const std::wstring line = L"g Orientation " + std::to_wstring(orientation) + L" "
                + std::to_wstring(mirroring) + L" /A";
            ASSERT_EQ(world.Run(line), L"0");
            world.Settle();
            CDisplayWorld::Pump();
            QCoreApplication::sendPostedEvents();
            CDisplayWorld::Pump();
            const std::vector<QPoint> dots = WhitePixels(pane.grab().toImage());
            ASSERT_EQ(dots.size(), points.size()) << orientation << " " << mirroring;

            const LogFont font = graph->GetSettings()->labelFont;
            const SAxisReading rows = ReadBand(*left, pane, font, true);
            const SAxisReading columns = ReadBand(*bottom, pane, font, false);
            const bool turned = orientation % 180 != 0;
            std::vector<QPointF> read;
            for (const QPoint dot : dots) {
                const std::optional<double> onRows = rows.ValueAt(dot.y());
                const std::optional<double> onColumns = columns.ValueAt(dot.x());
                ASSERT_TRUE(onRows && onColumns) << orientation << " " << mirroring;
                read.push_back(turned ? QPointF(*onRows, *onColumns) : QPointF(*onColumns, *onRows));
            }
            std::sort(read.begin(), read.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
            // Label centres and pixels may differ by a pixel of rounding each way.
            const double xPerPixel = turned ? rows.PerPixel() : columns.PerPixel();
            const double yPerPixel = turned ? columns.PerPixel() : rows.PerPixel();
            for (std::size_t i = 0; i < points.size(); ++i) {
                EXPECT_NEAR(read[i].x(), points[i].x(), 2.5 * xPerPixel)
                    << "x of point " << i << " at " << orientation << " degrees, mirror style " << mirroring;
                EXPECT_NEAR(read[i].y(), points[i].y(), 2.5 * yPerPixel)
                    << "y of point " << i << " at " << orientation << " degrees, mirror style " << mirroring;
            }
        }
    }
}

} // namespace
} // namespace qor::test
