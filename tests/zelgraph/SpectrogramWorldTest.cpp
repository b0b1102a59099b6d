// A spectrogram in a display's graph, the whole way, wired by the script's own lines: a VALUE
// item holds the 512 bin frequencies k · 15.625 Hz, an SPU writes spectra of −150 dB with one
// bin at 0 dB, and the graph shows them with the default palette over 0 … 8000 Hz. The bin's
// row is worked out from the row rule: round((f − 0) · (F − 1) ÷ 8000) counted from the
// bottom of a pane of F rows; the default palette's colour 15 is (224, 252, 180) on the
// screen and black in print, colour 0 black on the screen and white in print.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "runtime/spu/AtomRegistry.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelatom/AtomPrototypes.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/objects/Scale.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

// An SPU whose output spec passes on its input vector at every step.
constexpr const wchar_t* kPass = L"[SPU Pass X OUT spec]\n"
                                 L"a = ADD\n"
                                 L"a $X 0\n"
                                 L"spec = a.Y\n";
constexpr int kBin = 200; // 3125 Hz
constexpr double kBinFrequency = kBin * 15.625;

class SpectrogramWorldTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AtomPrototypeRegistry().Clear();
        RegisterAtomPrototypes(AtomPrototypeRegistry());
    }
    static void TearDownTestSuite() { AtomPrototypeRegistry().Clear(); }

    SpectrogramWorldTest()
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
    // The pane as drawn once nothing is left to calculate: two grabs in a row alike.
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
    // Colour `on` exactly along the row from the bottom in every column of [0, columns), the
    // background everywhere else in those columns; the inset leaves out a border (a print
    // rendering's frame and ticks).
    static void ExpectBinRow(const QImage& image, const QRect& area, int columns, int rowFromBottom,
        const QColor& on, const QColor& off, int inset = 0)
    {
        const int y = area.bottom() - rowFromBottom;
        for (int x = area.left() + inset; x < area.left() + columns - inset; ++x)
            for (int row = area.top() + inset; row <= area.bottom() - inset; ++row)
                ASSERT_EQ(image.pixelColor(x, row), row == y ? on : off)
                    << "column " << x - area.left() << " row " << row;
    }

    CScratchFolder folder { "spectro" };
    ScopedEnv env;
    CDisplayWorld world;
};

TEST_F(SpectrogramWorldTest, ARunIsShownAsASpectrogramAndAZoomReloadsIt)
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
    ASSERT_EQ(world.Run(L"g YScale 0 8000 /A"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 s.spec Spectrogram 1 100 -150 0 /A"), L"0");
    ASSERT_EQ(world.Run(L"s RUN 100"), L"0");
    ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED Y0").has_value());
    world.Settle();

    CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    CFunction* function = graph->FindFunction(L"Y0");
    ASSERT_NE(function, nullptr);
    auto* set = dynamic_cast<CSpecDataSet*>(graph->FindDataSet(L"Y0"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetBinCount(), 512);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const QImage whole = SettledGrab(pane, *function);
    const int W = whole.width(), F = whole.height();
    ASSERT_LT(F, 512);
    const int row = static_cast<int>(std::floor(kBinFrequency * (F - 1) / 8000.0 + 0.5));
    const QColor top(224, 252, 180), black(0, 0, 0);
    // 100 spectra stretched over W lines make W − 1 lines (the last line lies at the last
    // spectrum's position, which no later spectrum completes).
    ExpectBinRow(whole, whole.rect(), W - 1, row, top, black);

    // x 5 … 10 of 0 … 20: spectra 25 … 49, reloaded from the half-float file on the worker.
    ASSERT_EQ(world.Run(L"g XScale 5 10 /V /A"), L"0");
    const QImage zoomed = SettledGrab(pane, *function);
    EXPECT_EQ(set->GetSpectraPerRange(), 25);
    ExpectBinRow(zoomed, zoomed.rect(), W - 1, row, top, black);

    // A print rendering: black on white.
    QImage print = MakeGdiImage(graph->width(), graph->height());
    print.fill(Qt::white);
    {
        CGdiDC dc(print);
        graph->RenderToDC(dc, RECT { 0, 0, graph->width(), graph->height() }, kColorModePrint);
    }
    const QRect area = pane.geometry();
    ASSERT_EQ(area.size(), whole.size());
    ExpectBinRow(print, area, W - 1, row, black, QColor(255, 255, 255), 10);
}

// The bin frequencies may come from an SPU as well: one output sends the frequency vector at
// every step, another the spectra. The output's first value, before the first step, is a
// vector of zeros of the same length; the rows of the bins follow the frequencies that come
// after it.
TEST_F(SpectrogramWorldTest, BinFrequenciesFromAnSPUOutputAreTakenAndDrawn)
{
    ASSERT_TRUE(world.Load(L"[SPU Pass2 F X OUT freq spec]\n"
                           L"a = ADD\n"
                           L"a $F 0\n"
                           L"b = ADD\n"
                           L"b $X 0\n"
                           L"freq = a.Y\n"
                           L"spec = b.Y\n"));
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300"), L"0");
    // 256 bins of 31.25 Hz: a bin count other than the data set's first 512.
    ASSERT_EQ(world.Run(L"NEW VALUE f\nf OUTPUT /V 256\n" + Fill(L"f", 256, [](int k) { return k * 31.25; })),
        L"0");
    ASSERT_EQ(world.Run(L"NEW VALUE sp\nsp OUTPUT /V 256 -150\nsp[100] := 0"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU s Pass2 f sp"), L"0");
    ASSERT_EQ(world.Run(L"g X s.freq"), L"0");
    ASSERT_EQ(world.Run(L"g YScale 0 8000 /A"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 s.spec Spectrogram 1 100 -150 0 /A"), L"0");
    ASSERT_EQ(world.Run(L"s RUN 100"), L"0");
    ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED Y0").has_value());
    world.Settle();

    CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    CFunction* function = graph->FindFunction(L"Y0");
    ASSERT_NE(function, nullptr);
    auto* set = dynamic_cast<CSpecDataSet*>(graph->FindDataSet(L"Y0"));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetBinCount(), 256);
    for (int k : { 0, 1, 100, 255 })
        EXPECT_EQ(set->GetFrequencies()[k], k * 31.25) << "bin " << k;
    EXPECT_EQ(set->GetSpectraReceived(), 100);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    const QImage whole = SettledGrab(pane, *function);
    const int W = whole.width(), F = whole.height();
    const int row = static_cast<int>(std::floor(3125.0 * (F - 1) / 8000.0 + 0.5));
    ExpectBinRow(whole, whole.rect(), W - 1, row, QColor(224, 252, 180), QColor(0, 0, 0));
}

// What a pane showed when each of its paints began: its redraw mode and its two grids.
class CPaintLog : public QObject {
public:
    struct SEntry {
        unsigned mode;
        int grid0;
        int grid1;
    };
    CPaintLog(CSPGraph& graph, CGOCursorWnd& pane)
        : m_graph(graph)
        , m_pane(pane)
    {
        pane.installEventFilter(this);
    }
    ~CPaintLog() override { m_pane.removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_pane && event->type() == QEvent::Paint)
            entries.push_back({ m_pane.GetDrawingFlags() & 3u, m_graph.GetGrid(0, 0).IsVisible(),
                m_graph.GetGrid(1, 0).IsVisible() });
        return false;
    }
    std::vector<SEntry> entries;

private:
    CSPGraph& m_graph;
    CGOCursorWnd& m_pane;
};

TEST_F(SpectrogramWorldTest, ATransferHidesThePaneGridsAndItsEndShowsThemAsTheSettingsSay)
{
    ASSERT_TRUE(world.Load(kPass));
    ASSERT_EQ(world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300"), L"0");
    ASSERT_EQ(
        world.Run(L"NEW VALUE f\nf OUTPUT /V 512\n" + Fill(L"f", 512, [](int k) { return k * 15.625; })),
        L"0");
    ASSERT_EQ(world.Run(L"NEW VALUE sp\nsp OUTPUT /V 512 -150"), L"0");
    ASSERT_EQ(world.Run(L"NEW SPU s Pass sp"), L"0");
    ASSERT_EQ(world.Run(L"g X f"), L"0");
    ASSERT_EQ(world.Run(L"g Y 0 s.spec Spectrogram 1 100 -150 0 /A"), L"0");
    world.Settle();
    CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    CGOCursorWnd& pane = *graph->GetPlotArea(0);
    ASSERT_TRUE(pane.isVisible());

    // Grid bits: X stands for 1 and 4 (the grid across the y axis, grid 1 at orientation 0),
    // Y for 2 and 8 (the grid across the x axis, grid 0).
    struct SCase {
        const wchar_t* grids;
        int grid0;
        int grid1;
    };
    for (const SCase& c : { SCase { L"Both", 1, 1 }, SCase { L"X", 0, 1 }, SCase { L"Y", 1, 0 },
             SCase { L"Off", 0, 0 }, SCase { L"Both", 1, 1 } }) {
        SCOPED_TRACE(testing::Message() << "grids " << QString::fromStdWString(c.grids).toStdString());
        ASSERT_EQ(world.Run(std::wstring(L"g Frame * * * ") + c.grids + L" /A"), L"0");
        world.Settle();
        EXPECT_EQ(graph->GetGrid(0, 0).IsVisible(), c.grid0);
        EXPECT_EQ(graph->GetGrid(1, 0).IsVisible(), c.grid1);
        std::vector<CPaintLog::SEntry> paints;
        {
            CPaintLog log(*graph, pane);
            ASSERT_EQ(world.Run(L"s RUN 100"), L"0");
            ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED Y0").has_value());
            world.Settle();
            paints = log.entries;
        }
        // The transfer's first paint goes straight into the window without its grids; every
        // paint of the transfer draws straight, and none shows a grid.
        ASSERT_FALSE(paints.empty());
        EXPECT_EQ(paints.front().mode, 1u);
        EXPECT_EQ(paints.front().grid0, 0);
        EXPECT_EQ(paints.front().grid1, 0);
        std::size_t k = 0;
        for (; k < paints.size() && (paints[k].mode & 1u); ++k) {
            EXPECT_EQ(paints[k].grid0, 0) << "paint " << k;
            EXPECT_EQ(paints[k].grid1, 0) << "paint " << k;
        }
        // After its end the pane redraws through its image without erasing, with the grids
        // the settings show.
        ASSERT_LT(k, paints.size());
        for (; k < paints.size(); ++k) {
            EXPECT_EQ(paints[k].mode, 2u) << "paint " << k;
            EXPECT_EQ(paints[k].grid0, c.grid0) << "paint " << k;
            EXPECT_EQ(paints[k].grid1, c.grid1) << "paint " << k;
        }
        EXPECT_EQ(pane.GetDrawingFlags() & 3u, 2u);
        EXPECT_EQ(graph->GetGrid(0, 0).IsVisible(), c.grid0);
        EXPECT_EQ(graph->GetGrid(1, 0).IsVisible(), c.grid1);
    }

    // A real-time spectrogram keeps drawing straight without erasing after the end.
    ASSERT_EQ(world.Run(L"g Y 0 s.spec Spectrogram 1 100 -150 0 /R /A"), L"0");
    world.Settle();
    ASSERT_EQ(world.Run(L"s RUN 100"), L"0");
    ASSERT_TRUE(world.WaitForEvent(L"GRAPH g DATASETLOADED Y0").has_value());
    world.Settle();
    auto* set = dynamic_cast<CSpecDataSet*>(graph->FindDataSet(L"Y0"));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsRealTime());
    EXPECT_EQ(pane.GetDrawingFlags() & 3u, 3u);
    EXPECT_EQ(graph->GetGrid(0, 0).IsVisible(), 1);
    EXPECT_EQ(graph->GetGrid(1, 0).IsVisible(), 1);
}

// A spectrogram bound to a binary data file (50 records of 16 values, bins at 0, 500 … 7500 Hz)
// is drawn from the file without any transfer, and the graph reports it once per binding:
// not again for a view change or a hide and show, once more when the file is bound anew.
TEST_F(SpectrogramWorldTest, AFileBoundSpectrogramReportsDataSetLoadedOncePerBinding)
{
    std::wstring lines
        = L"NEW FILE f /Y /D '" + std::filesystem::path(folder.Name("b.gdx")).wstring() + L"' 4 16 0\n";
    for (int r = 0; r < 50; ++r) {
        std::wstring record;
        for (int k = 0; k < 16; ++k)
            record += (k ? L";" : L"") + std::to_wstring(k == 3 ? 0 : -100);
        lines += L"f[!DATA] := '" + record + L"'\n";
    }
    ASSERT_EQ(world.Run(lines), L"0");
    ASSERT_EQ(world.Run(L"NEW VALUE hz\nhz := EVAL Fill(16, 0, 500)\n"
                        L"NEW DISPLAY d Bound 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300\n"
                        L"g X hz\ng YScale 0 7500 Hz Frequency\ng Y 0 f Spectrogram 1 50 -100 0 /A"),
        L"0");
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g DATASETLOADED*"), L"GRAPH g DATASETLOADED Y0");
    CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
    ASSERT_NE(graph, nullptr);
    CFunction* function = graph->FindFunction(L"Y0");
    ASSERT_NE(function, nullptr);
    // Drawn from the file: the bin at 1500 Hz (row 3 × (F − 1) ÷ 15 from the bottom) in
    // colour 15 across the pane.
    const QImage whole = SettledGrab(*graph->GetPlotArea(0), *function);
    const int row = static_cast<int>(std::lround(3.0 * (whole.height() - 1) / 15.0));
    EXPECT_EQ(whole.pixelColor(whole.width() / 2, whole.height() - 1 - row), QColor(224, 252, 180));

    const auto loaded = [this] {
        world.Settle();
        const std::vector<std::wstring> events = world.Events();
        return std::count_if(events.begin(), events.end(),
            [](const std::wstring& e) { return e.starts_with(L"GRAPH g DATASETLOADED"); });
    };
    ASSERT_EQ(world.Run(L"g XScale 5 10 /V /A"), L"0");
    SettledGrab(*graph->GetPlotArea(0), *function);
    ASSERT_EQ(world.Run(L"d HIDDEN\nd VISIBLE"), L"0");
    SettledGrab(*graph->GetPlotArea(0), *function);
    EXPECT_EQ(loaded(), 0) << "a view change and a hide and show are no new binding";

    ASSERT_EQ(world.Run(L"g Y 0 f /A"), L"0");
    EXPECT_EQ(world.WaitForEvent(L"GRAPH g DATASETLOADED*"), L"GRAPH g DATASETLOADED Y0");
    SettledGrab(*graph->GetPlotArea(0), *function);
    EXPECT_EQ(loaded(), 0) << "one report for the new binding";
}

} // namespace
} // namespace qor::test
