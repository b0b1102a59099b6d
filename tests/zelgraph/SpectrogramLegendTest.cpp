// The legend of a spectrogram's palette, switched by the GRAPH keyword Legend. A four-colour
// palette of colours found nowhere else in the graph (a table for the screen, another for
// the printer) over the value range −87.5 … 12.25: the legend shows the four colours as
// stacked bands, the highest colour at the top, each band h ÷ 4 high to a pixel (the frame
// takes one row of each), and writes the range's ends beside them. Colours are read from the
// PNG files the graph saves (decoded by Qt's reader) and from the pane on the screen; the
// labels from a PDF printout by poppler's pdftotext.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <QRect>
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "runtime/spu/AtomRegistry.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/DisplayTestSupport.h"
#include "zelatom/AtomPrototypes.h"
#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/functions/Function.h"
#include "zelgraph/window/SPGraph.h"

namespace qor::test {
namespace {

constexpr const wchar_t* kPass = L"[SPU Pass X OUT spec]\n"
                                 L"a = ADD\n"
                                 L"a $X 0\n"
                                 L"spec = a.Y\n";

using Palette = std::array<QColor, 4>;
const Palette kScreen { QColor(0, 0, 96), QColor(0, 160, 0), QColor(200, 0, 200), QColor(255, 160, 0) };
const Palette kPrint { QColor(0, 128, 128), QColor(128, 0, 0), QColor(0, 0, 255), QColor(160, 80, 0) };

std::wstring PaletteTable(const wchar_t* name, const Palette& colors)
{
    std::wstring text = L"NEW TABLE " + std::wstring(name) + L" * R G B\n";
    for (std::size_t k = 0; k < colors.size(); ++k) {
        const std::wstring row = std::wstring(name) + L"[" + std::to_wstring(k) + L",";
        text += row + L"R] := " + std::to_wstring(colors[k].red()) + L"\n";
        text += row + L"G] := " + std::to_wstring(colors[k].green()) + L"\n";
        text += row + L"B] := " + std::to_wstring(colors[k].blue()) + L"\n";
    }
    return text;
}

struct SRun {
    int index;
    int length;
};

// The runs of palette colours down column x (other pixels part them and are left out).
std::vector<SRun> PaletteRuns(const QImage& image, int x, const Palette& colors)
{
    std::vector<SRun> runs;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        const auto hit = std::find(colors.begin(), colors.end(), c);
        const int index = hit == colors.end() ? -1 : static_cast<int>(hit - colors.begin());
        if (index >= 0 && index == last)
            ++runs.back().length;
        else if (index >= 0)
            runs.push_back({ index, 1 });
        last = index;
    }
    return runs;
}

// The columns that show the legend's bar: the four colours from the highest down, each once,
// in bands of equal height to a pixel.
std::vector<int> LegendColumns(const QImage& image, const Palette& colors)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        const std::vector<SRun> runs = PaletteRuns(image, x, colors);
        if (runs.size() != 4)
            continue;
        bool ordered = true;
        int shortest = image.height(), longest = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            ordered = ordered && runs[i].index == 3 - static_cast<int>(i);
            shortest = std::min(shortest, runs[i].length);
            longest = std::max(longest, runs[i].length);
        }
        if (ordered && shortest >= 5 && longest - shortest <= 1)
            columns.push_back(x);
    }
    return columns;
}

bool HasColor(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

class SpectrogramLegendTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AtomPrototypeRegistry().Clear();
        RegisterAtomPrototypes(AtomPrototypeRegistry());
    }
    static void TearDownTestSuite() { AtomPrototypeRegistry().Clear(); }

    SpectrogramLegendTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
    }

    // A graph of one spectrogram with the two palettes, shown and drawn once.
    CSPGraph* MakeGraph()
    {
        if (!world.Load(kPass))
            return nullptr;
        if (world.Run(L"NEW DISPLAY d Signal 1\nNEW GRAPH g 1 d\nd VISIBLE * 10 10 400 300") != L"0"
            || world.Run(PaletteTable(L"pal", kScreen)) != L"0"
            || world.Run(PaletteTable(L"ppal", kPrint)) != L"0"
            || world.Run(L"NEW VALUE sp\nsp OUTPUT /V 64 -150\nNEW SPU s Pass sp") != L"0"
            || world.Run(L"g Y 0 s.spec Spectrogram 1 100 -87.5 12.25 pal /A") != L"0"
            || world.Run(L"g Y 0 * * * * * * ppal /P /A") != L"0")
            return nullptr;
        world.Settle();
        CSPGraph* graph = world.Find<CSPGraph>(QStringLiteral("graph00"));
        if (graph)
            Settle(*graph);
        return graph;
    }
    // The pane as drawn once nothing is left to calculate: two grabs in a row alike.
    static QImage Settle(CSPGraph& graph)
    {
        CGOCursorWnd& pane = *graph.GetPlotArea(0);
        const CFunction* function = graph.FindFunction(L"Y0");
        QImage last;
        for (int attempt = 0; attempt < 50; ++attempt) {
            CDisplayWorld::PumpUntil([function] { return !function || !function->IsCalculating(); });
            QImage image = pane.grab().toImage();
            if (image == last)
                break;
            last = std::move(image);
        }
        return last;
    }
    QImage Saved(const std::string& name, const wchar_t* colours)
    {
        const std::wstring path = folder.File(name);
        if (world.Run(L"g Print '" + path + L"' /G " + colours) != L"0")
            return {};
        QImage image(QString::fromStdWString(path), "PNG");
        return image.convertToFormat(QImage::Format_RGB32);
    }

    CScratchFolder folder { "legend" };
    ScopedEnv env;
    CDisplayWorld world;
};

TEST_F(SpectrogramLegendTest, SavedImagesAndTheScreenShowThePaletteBandsOnlyWithTheLegendOn)
{
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    const QRect pane = graph->GetPlotArea(0)->geometry();

    struct SCase {
        const char* name;
        const wchar_t* colours;
        const Palette* palette;
    };
    const SCase cases[] = {
        { "screen", L"/S", &kScreen },
        { "print", L"/P", &kPrint },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(world.Run(L"g Legend Off /A"), L"0");
        Settle(*graph);
        const QImage off = Saved(std::string("off-") + c.name + ".png", c.colours);
        ASSERT_FALSE(off.isNull());
        EXPECT_TRUE(LegendColumns(off, *c.palette).empty());
        for (int k = 1; k < 4; ++k)
            EXPECT_FALSE(HasColor(off, (*c.palette)[static_cast<std::size_t>(k)])) << "colour " << k;

        ASSERT_EQ(world.Run(L"g Legend On /A"), L"0");
        Settle(*graph);
        const QImage on = Saved(std::string("on-") + c.name + ".png", c.colours);
        ASSERT_FALSE(on.isNull());
        ASSERT_EQ(on.size(), graph->size());
        const std::vector<int> columns = LegendColumns(on, *c.palette);
        ASSERT_GE(columns.size(), 6u) << "a bar some pixels wide";
        // Along the pane's right edge, inside it.
        EXPECT_GE(columns.front(), pane.right() - 40);
        EXPECT_LE(columns.back(), pane.right());
        EXPECT_EQ(columns.back() - columns.front() + 1, static_cast<int>(columns.size())) << "one bar";
    }

    // On the screen, in the screen colours.
    const QImage shown = Settle(*graph);
    const std::vector<int> columns = LegendColumns(shown, kScreen);
    ASSERT_GE(columns.size(), 6u);
    EXPECT_GE(columns.front(), shown.width() - 40);
    ASSERT_EQ(world.Run(L"g Legend Off /A"), L"0");
    EXPECT_TRUE(LegendColumns(Settle(*graph), kScreen).empty());
}

TEST_F(SpectrogramLegendTest, PrintoutsWriteTheValueRangeBesideTheBar)
{
    CSPGraph* graph = MakeGraph();
    ASSERT_NE(graph, nullptr);
    // The labels' words and their tops (points from the page's top).
    const auto words = [&](const std::string& name) {
        SPrintSetup setup;
        setup.printerName = folder.File(name);
        setup.orientation = 0;
        setup.sizeMode = PRINT_QUARTER_PAGE;
        {
            std::lock_guard lock(GetPrintSetupLock());
            *GetPrintSetup() = setup;
        }
        {
            std::unique_ptr<QPrinter> printer = CreatePrinterDC(setup);
            EXPECT_NE(printer, nullptr);
            if (printer) {
                EXPECT_TRUE(graph->Print(*printer, 1));
            }
        }
        {
            std::lock_guard lock(GetPrintSetupLock());
            *GetPrintSetup() = SPrintSetup {};
        }
        const std::string text = folder.Output("pdftotext -bbox '" + name + "' -");
        std::vector<std::pair<std::string, double>> found;
        const std::regex word(
            R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator();
             ++it)
            if ((*it)[2] == "12.25" || (*it)[2] == "-87.5")
                found.emplace_back((*it)[2], std::stod((*it)[1]));
        return found;
    };

    ASSERT_EQ(world.Run(L"g Legend Off /A"), L"0");
    EXPECT_TRUE(words("off.pdf").empty());
    ASSERT_EQ(world.Run(L"g Legend On /A"), L"0");
    const auto on = words("on.pdf");
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].first, "12.25") << "the maximum at the top";
    EXPECT_EQ(on[1].first, "-87.5");
    EXPECT_LT(on[0].second, on[1].second);
}

} // namespace
} // namespace qor::test
