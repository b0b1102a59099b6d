// A waterfall in a display's graph, the whole way, wired by the script's own lines: a VALUE
// item holds the 512 bin frequencies k · 15.625 Hz, an SPU writes spectra of −150 dB with one
// bin at 0 dB, and the graph stacks the first 99 of them (the record's time span) over
// 0 … 8000 Hz and −150 … 0 dB with the graph's default skew and height fraction (0.5 and
// 0.5). The newest spectrum lies in the front frame (bottom left, round(W / 2) × round(H / 2));
// its peak is the column round(f · (w − 1) ÷ 8000) of the frame, drawn from the frame's top
// row (0 dB) down to its last row (−150 dB).
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QTest>
#include <cmath>
#include <functional>
#include <vector>

#include "runtime/spu/AtomRegistry.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelatom/AtomPrototypes.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/functions/Waterfall.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

constexpr const wchar_t* kPass = L"[SPU Pass X OUT spec]\n"
                                 L"a = ADD\n"
                                 L"a $X 0\n"
                                 L"spec = a.Y\n";
constexpr int kBin = 200; // 3125 Hz
constexpr double kBinFrequency = kBin * 15.625;

class WaterfallWorldTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AtomPrototypeRegistry().Clear();
        RegisterAtomPrototypes(AtomPrototypeRegistry());
    }
    static void TearDownTestSuite() { AtomPrototypeRegistry().Clear(); }

    WaterfallWorldTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
    }

    static std::wstring Fill(const wchar_t* item, int n, const std::function<double(int)>& value)
    {
        std::wstring text;
        for (int k = 0; k < n; ++k)
            if (value(k) != 0)
                text += std::wstring(item) + L"[" + std::to_wstring(k) + L"] := " + std::to_wstring(value(k))
                    + L"\n";
        return text;
    }
    // Two grabs in a row alike.
    static QImage SettledGrab(QWidget& pane)
    {
        QImage last;
        for (int attempt = 0; attempt < 20; ++attempt) {
            CDisplayWorld::Pump();
            QImage image = pane.grab().toImage();
            if (image == last)
                break;
            last = std::move(image);
        }
        return last;
    }

    CScratchFolder folder { "waterfall" };
    ScopedEnv env;
    CDisplayWorld world;
};

TEST_F(WaterfallWorldTest, ARunIsStackedWithTheNewestSpectrumAtTheFront)
{
    ASSERT_TRUE(world.Load(kPass));
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300"), L"0");
    ASSERT_EQ(
        world.Run(L"NEW VALUE f\nf OUTPUT /V 512\n" + Fill(L"f", 512, [](int k) { return k * 15.625; })),
        L"0");
    ASSERT_EQ(
        world.Run(L"NEW VALUE sp\nsp OUTPUT /V 512 -150\nsp[" + std::to_wstring(kBin) + L"] := 0"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU s Pass sp"), L"0");
    ASSERT_EQ(world.Run(L"g X f"), L"0");
    ASSERT_EQ(world.Run(L"g XScale 0 8000 /A"), L"0");
    ASSERT_EQ(world.Run(L"g YScale -150 0 /A"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 s.spec Waterfall 1 99 20 white gray /A"), L"0");
    ASSERT_EQ(world.Run(L"s RUN 100"), L"0");
    ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED Y0").has_value());
    world.Settle();

    CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    auto* waterfall = dynamic_cast<C3DSpectrogram*>(graph->FindFunction(L"Y0"));
    ASSERT_NE(waterfall, nullptr);
    auto* set = dynamic_cast<CSpecDataSet*>(graph->FindDataSet(L"Y0"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetBinCount(), 512);
    EXPECT_EQ(set->GetTimeSpan(), 99) << "the record's first integer";
    EXPECT_DOUBLE_EQ(waterfall->GetSkew(), 0.5);
    EXPECT_DOUBLE_EQ(waterfall->GetHeightFraction(), 0.5);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const QImage image = SettledGrab(pane);
    const int W = image.width();
    const int H = image.height();
    ASSERT_GT(W, 50);
    ASSERT_GT(H, 50);
    // The screen keeps half the y travel in pixels of spectra, and the run made more lines.
    EXPECT_EQ(set->GetLineCapacity(), std::max(1, static_cast<int>((H - H * 0.5) / 2)));
    EXPECT_GE(set->GetLineCount(), set->GetLineCapacity());
    EXPECT_EQ(waterfall->GetDrawnCount(), set->GetLineCount());

    const int w = static_cast<int>(std::floor(W * 0.5 + 0.5));
    const int h = static_cast<int>(std::floor(H * 0.5 + 0.5));
    const int top = H - h;
    const int peak = static_cast<int>(std::lround(kBinFrequency * (w - 1) / 8000.0));
    const QColor white(255, 255, 255);
    // (The pane's frame covers its last row.)
    for (int y = top; y < H - 1; ++y)
        EXPECT_EQ(image.pixelColor(peak, y), white) << "row " << y;
    // Left of the peak, above the front spectrum's baseline, older spectra do not reach.
    EXPECT_NE(image.pixelColor(peak / 2, top + 2), white);
    // Below the stack's right side the plot shows through.
    EXPECT_NE(image.pixelColor(W - 2, H - 2), white);

    // A print rendering: the peak in the print pen colour (black) on the print background.
    QImage print = MakeGdiImage(graph->width(), graph->height());
    print.fill(Qt::white);
    {
        CGdiDC dc(print);
        graph->RenderToDC(dc, RECT { 0, 0, graph->width(), graph->height() }, kColorModePrint);
    }
    const QRect area = pane.geometry();
    const QColor black(0, 0, 0);
    for (int y = area.top() + top + 2; y < area.top() + H - 2; ++y) {
        bool dark = false;
        for (int dx : { -1, 0, 1 })
            dark = dark || print.pixelColor(area.left() + peak + dx, y) == black;
        EXPECT_TRUE(dark) << "print row " << y - area.top();
    }
    EXPECT_EQ(print.pixelColor(area.left() + W - 3, area.top() + H - 3), white);

    // The graph's skew and height fraction (ZScale arguments 10 and 11): a negative skew puts
    // the front frame at the right; the spectra of the ended run are all still there.
    const std::int64_t lines = set->GetLineCount();
    ASSERT_EQ(world.Run(L"g ZScale * * * * * * * * * -0.5 0.4 /A"), L"0");
    world.Settle();
    EXPECT_DOUBLE_EQ(waterfall->GetSkew(), -0.5);
    EXPECT_DOUBLE_EQ(waterfall->GetHeightFraction(), 0.4);
    EXPECT_EQ(set->GetLineCount(), lines);
    const QImage mirrored = SettledGrab(pane);
    // (The layout around the depth box depends on the skew: the pane has its own size now.)
    // (The layout around the depth box depends on the skew: the pane has its own size now.)
    const int W2 = mirrored.width();
    const int H2 = mirrored.height();
    const int w2 = static_cast<int>(std::floor(W2 * 0.5 + 0.5));
    const int h2 = static_cast<int>(std::floor(H2 * 0.4 + 0.5));
    // A new waterfall does not scroll: every pass draws the kept spectra from the back frame
    // (top left now), one step each, 2 rows down and the x travel W2 − W2 / 2 over the n
    // spectra the screen keeps across.
    const int n = static_cast<int>((H2 - H2 * 0.4) / 2);
    const int kept = waterfall->GetKeptCount();
    ASSERT_GT(kept, 10);
    ASSERT_LE(kept, n);
    const int newestLeft = static_cast<int>(std::floor(kept * (W2 - W2 * 0.5) / n + 0.5));
    const int newestTop = 2 * kept;
    const int peak2 = newestLeft + static_cast<int>(std::lround(kBinFrequency * (w2 - 1) / 8000.0));
    for (int y = newestTop; y < newestTop + h2; ++y)
        EXPECT_EQ(mirrored.pixelColor(peak2, y), white) << "mirrored row " << y;
    EXPECT_EQ(mirrored.pixelColor(newestLeft + w2 - 3, newestTop + h2 - 1), white) << "its baseline";
    EXPECT_NE(mirrored.pixelColor(peak2 + 2, newestTop + h2 + 1), white) << "nothing in front of it";
    EXPECT_NE(mirrored.pixelColor(1, H2 - 2), white);

    // A second run starts a new stack: only its spectra, with the peak moved to 6250 Hz.
    ASSERT_EQ(world.Run(L"sp[" + std::to_wstring(kBin) + L"] := -150\nsp[400] := 0"), L"0");
    ASSERT_EQ(world.Run(L"s RUN 100"), L"0");
    ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED Y0").has_value());
    world.Settle();
    const QImage second = SettledGrab(pane);
    ASSERT_EQ(second.size(), mirrored.size());
    const int kept2 = waterfall->GetKeptCount();
    EXPECT_EQ(waterfall->GetDrawnCount(), set->GetLineCount());
    EXPECT_LE(kept2, set->GetLineCount());
    ASSERT_GT(kept2, 10);
    const int left2 = static_cast<int>(std::floor(kept2 * (W2 - W2 * 0.5) / n + 0.5));
    const int top2 = 2 * kept2;
    const int newPeak = left2 + static_cast<int>(std::lround(6250.0 * (w2 - 1) / 8000.0));
    const int oldPeak = left2 + static_cast<int>(std::lround(kBinFrequency * (w2 - 1) / 8000.0));
    for (int y = top2; y < top2 + h2; ++y)
        EXPECT_EQ(second.pixelColor(newPeak, y), white) << "second run row " << y;
    // (Rows between the baselines of this run's older spectra.)
    for (int dy : { h2 / 2, h2 - 2 })
        EXPECT_NE(second.pixelColor(oldPeak, top2 + dy), white) << "no old peak " << dy;
}

// The redraw mode a pane had when each of its paints began.
class CPaintModes : public QObject {
public:
    explicit CPaintModes(CGOCursorWnd& pane)
        : m_pane(pane)
    {
        pane.installEventFilter(this);
    }
    ~CPaintModes() override { m_pane.removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_pane && event->type() == QEvent::Paint)
            modes.push_back(m_pane.GetDrawingFlags() & 3u);
        return false;
    }
    std::vector<unsigned> modes;

private:
    CGOCursorWnd& m_pane;
};

// A run's first paint goes straight into the pane with erasing, every later one straight
// without erasing, the end included; the waterfall then paints every pixel of its pane itself:
// the corner below the stack shows the plot background, not what lay under the pane.
TEST_F(WaterfallWorldTest, ATransferDrawsThePaneStraightAndTheStackCoversIt)
{
    ASSERT_TRUE(world.Load(kPass));
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300"), L"0");
    ASSERT_EQ(
        world.Run(L"NEW VALUE f\nf OUTPUT /V 512\n" + Fill(L"f", 512, [](int k) { return k * 15.625; })),
        L"0");
    ASSERT_EQ(
        world.Run(L"NEW VALUE sp\nsp OUTPUT /V 512 -150\nsp[" + std::to_wstring(kBin) + L"] := 0"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU s Pass sp"), L"0");
    ASSERT_EQ(world.Run(L"g X f"), L"0");
    ASSERT_EQ(world.Run(L"g XScale 0 8000 /A"), L"0");
    ASSERT_EQ(world.Run(L"g YScale -150 0 /A"), L"0");
    ASSERT_EQ(world.Run(L"g BgColors 0:0:0 0:0:128 /A"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 s.spec Waterfall 1 99 20 white gray /A"), L"0");
    world.Settle();
    CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    ASSERT_TRUE(pane.isVisible());
    const QColor navy(0, 0, 128);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        std::vector<unsigned> modes;
        // Paints still owed to the window's showing or to the previous run are not this run's.
        graph->window()->update();
        QTest::qWait(100);
        {
            CPaintModes log(pane);
            ASSERT_EQ(world.Run(L"s RUN 100"), L"0");
            ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED Y0").has_value());
            world.Settle();
            modes = log.modes;
        }
        ASSERT_GE(modes.size(), 2u) << "the repaints at the beginning and at the end";
        EXPECT_EQ(modes.front(), 1u);
        for (std::size_t k = 1; k < modes.size(); ++k)
            EXPECT_EQ(modes[k], 3u) << "paint " << k;
        EXPECT_EQ(pane.GetDrawingFlags() & 3u, 3u);

        // Painted over a picture of another colour: nothing of it may show.
        QImage image(pane.size(), QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        pane.render(&image);
        const int W = image.width();
        const int H = image.height();
        // Skew 0.5, fraction 0.5: the corner below the stack is the triangle (W, H),
        // (W, H − round(H / 2)), (round(W / 2), H); its inner points at a quarter of each side.
        for (const QPoint p :
            { QPoint(W - W / 8, H - H / 8), QPoint(W - 3, H - H / 4), QPoint(W - W / 4, H - 3) })
            EXPECT_EQ(image.pixelColor(p), navy) << "below the stack at " << p.x() << "," << p.y();
        // Above the stack: the triangle (0, 0), (0, H − round(H / 2)), (W − round(W / 2), 0).
        EXPECT_EQ(image.pixelColor(W / 8, H / 8), navy);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_NE(image.pixelColor(x, y), QColor(255, 0, 255)) << "unpainted at " << x << "," << y;
    }

    // Straight with erasing, the pane itself fills the corner below the stack.
    pane.SetRedrawMode(kRedrawStraight);
    QImage erased(pane.size(), QImage::Format_RGB32);
    erased.fill(QColor(255, 0, 255));
    pane.render(&erased);
    EXPECT_EQ(
        erased.pixelColor(erased.width() - erased.width() / 8, erased.height() - erased.height() / 8), navy);
}

} // namespace
} // namespace qor::test
