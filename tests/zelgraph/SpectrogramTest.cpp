// Spectrograms and their palettes: values to colour indices, the legend's bands, bins to
// pixel rows (the larger value where bins share a row, linear between bins, empty outside),
// the layout of the image in the sixteen orientation codes, streaming lines that scroll, a
// complete data set longer than the time extent, and printing in the print colours.
//
// Expected colours follow the rules: index = clamp(trunc((v − min) · n ÷ (max − min)), 0,
// n − 1); a test palette of 256 colours over 0 … 256 makes a line of value v colour trunc(v).
#include <gtest/gtest.h>

#include <QImage>
#include <QObject>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "platform/UserPrompt.h"
#include "runtime/items/ShellFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/FakePane.h"
#include "zelgraph/data/SpecDataSet.h"
#include "zelgraph/draw/EmfWriter.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/functions/Spectrogram.h"
#include "zelgraph/objects/GraphClasses.h"

namespace qor {
namespace {

std::vector<COLORREF> ScreenColors()
{
    std::vector<COLORREF> colors;
    for (unsigned i = 0; i < 256; ++i)
        colors.push_back(RGB(i, 255 - i, 7));
    return colors;
}

std::vector<COLORREF> PrintColors()
{
    std::vector<COLORREF> colors;
    for (unsigned i = 0; i < 256; ++i)
        colors.push_back(RGB(i, i, i));
    return colors;
}

QColor ScreenColor(int i)
{
    return QColor(i, 255 - i, 7);
}

std::unique_ptr<CSpecPalette> TestPalette()
{
    const std::vector<COLORREF> screen = ScreenColors(), print = PrintColors();
    return std::make_unique<CSpecPalette>(screen.data(), print.data(), 256, 0.0, 256.0, 0u);
}

TEST(SpecPaletteTest, ValuesMapToColourIndices)
{
    CSpecPalette palette(kDefaultPaletteScreen, kDefaultPalettePrint, 16, -150, 0, 0);
    const double values[] = { -150, -140.625, 0, CSpecDataSet::kEmptyValue, 10, -75, -1000,
        std::numeric_limits<double>::quiet_NaN(), -140.7 };
    const std::uint8_t expected[] = { 0, 1, 15, 0, 15, 8, 0, 0, 0 };
    std::uint8_t indices[9] = {};
    palette.MapValues(values, indices, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(indices[i], expected[i]) << values[i];

    // An empty range divides nothing: the top colour above it, colour 0 at and below it.
    palette.SetValueRange(-10, -10);
    const double edge[] = { -10, -9, -11 };
    palette.MapValues(edge, indices, 3);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 15);
    EXPECT_EQ(indices[2], 0);
}

TEST(SpecPaletteTest, TheLegendShowsTheHighestColourOnTopUnlessOneFlagIsSet)
{
    const std::vector<COLORREF> screen = ScreenColors(), print = PrintColors();
    struct Case {
        unsigned flags;
        int mode;
        bool reversed;
    };
    for (const Case c :
        { Case { 0, 0, false }, Case { 1, 0, true }, Case { 2, 1, true }, Case { 3, 1, false } }) {
        CSpecPalette palette(screen.data(), print.data(), 16, 0, 16, c.flags);
        palette.SetVisible(1);
        QImage image = MakeGdiImage(30, 160);
        image.fill(Qt::white);
        {
            CGdiDC dc(image);
            palette.OnDraw(dc, RECT { 0, 0, 30, 160 }, c.mode);
        }
        for (int i = 0; i < 16; ++i) {
            const int k = c.reversed ? i : 15 - i;
            const COLORREF expected
                = c.mode == 0 ? screen[static_cast<std::size_t>(k)] : print[static_cast<std::size_t>(k)];
            EXPECT_EQ(image.pixelColor(15, 10 * i + 5), ToQColor(expected))
                << "flags " << c.flags << " band " << i;
            EXPECT_EQ(image.pixelColor(15, 10 * i), QColor(0, 0, 0)) << "the line above band " << i;
        }
        EXPECT_EQ(image.pixelColor(0, 55), QColor(0, 0, 0)) << "the left edge";
        EXPECT_EQ(image.pixelColor(29, 55), QColor(0, 0, 0)) << "the right edge";
    }
}

// The table of orientation codes a + s.
TEST(SpectrogramTest, OrientationCodesSelectTheirLayoutGroup)
{
    using S = CSpectrogram;
    struct Case {
        int angle, style;
        S::ELayoutGroup group;
        bool highFirst;
    };
    const Case cases[] = {
        { 0, 0, S::kGroupA, true },
        { 180, 3, S::kGroupA, true },
        { 0, 2, S::kGroupA, false },
        { 180, 1, S::kGroupA, false },
        { 0, 1, S::kGroupB, true },
        { 180, 2, S::kGroupB, true },
        { 0, 3, S::kGroupB, false },
        { 180, 0, S::kGroupB, false },
        { 90, 0, S::kGroupC, true },
        { 270, 3, S::kGroupC, true },
        { 90, 2, S::kGroupC, false },
        { 270, 1, S::kGroupC, false },
        { 90, 1, S::kGroupD, true },
        { 270, 2, S::kGroupD, true },
        { 90, 3, S::kGroupD, false },
        { 270, 0, S::kGroupD, false },
    };
    for (const Case& c : cases) {
        const S::SLayout layout = S::LayoutOf(c.angle, c.style);
        EXPECT_EQ(layout.group, c.group) << c.angle + c.style;
        EXPECT_EQ(layout.highFirst, c.highFirst) << c.angle + c.style;
    }
}

// Bins at 0, 1, 1.25, 5 and 10 over y 0 … 20 in 21 rows: rows 0, 1, 1, 5 and 10. Row 1 keeps
// the larger of its two bins; rows 2 … 4 and 6 … 9 are interpolated; rows 11 … 20 are
// empty.
TEST(SpectrogramTest, BinsAreMappedToRows)
{
    CSpecDataSet set(L"Y0", nullptr, nullptr, 10, 10, 5, false);
    const double frequencies[] = { 0, 1, 1.25, 5, 10 };
    set.SetFrequencies(frequencies);
    CSpectrogram spectrogram(L"Y0", set, 0, TestPalette(), false, false);
    spectrogram.SetView(kAxisY, 0, 20, 0, 20);
    spectrogram.ComputeBinRows(21);
    EXPECT_EQ(spectrogram.GetBinRows(), (std::vector<int> { 0, 1, 1, 5, 10 }));
    const double line[] = { 10, 30, 20, 57.5, 7.5 };
    std::uint8_t indices[21] = {};
    spectrogram.MapLineToColors(line, indices, 21);
    // Rows 2 … 4: 20 + (i − 1.25) × 37.5 ÷ 3.75; rows 6 … 9: 57.5 − 10 (i − 5).
    const int expected[21] = { 10, 30, 27, 37, 47, 57, 47, 37, 27, 17, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(indices[i], expected[i]) << "row " << i;

    // An empty y view shows no bins.
    spectrogram.SetView(kAxisY, 3, 3, 3, 3);
    spectrogram.ComputeBinRows(21);
    spectrogram.MapLineToColors(line, indices, 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(indices[i], 0) << "row " << i;
}

// Two bins at 0 and 10 over y 0 … 10; line l is l at the low bin and l + 100 at the high one
// (rows between interpolated), one line per spectrum.
struct SStream {
    explicit SStream(bool complete, bool zoomable = false)
        : set(L"Y0", nullptr, nullptr, 100, 100, 2, zoomable)
        , spectrogram(L"Y0", set, 0, TestPalette(), complete, zoomable)
    {
        const double frequencies[] = { 0, 10 };
        set.SetFrequencies(frequencies);
        spectrogram.SetView(kAxisY, 0, 10, 0, 10);
        spectrogram.SetVisible(1);
    }
    void Add(int from, int to)
    {
        for (int l = from; l < to; ++l) {
            const double s[] = { double(l), double(l) + 100 };
            set.AddSpectrum(s);
        }
    }
    QImage Draw(int width, int height)
    {
        QImage image = MakeGdiImage(width, height);
        image.fill(Qt::white);
        CGdiDC dc(image);
        EXPECT_EQ(spectrogram.Draw(dc, RECT { 0, 0, width, height }), 0);
        return image;
    }
    CSpecDataSet set;
    CSpectrogram spectrogram;
};

// W = 100 after 120 and then 150 lines: lines 50 … 149 are shown, the newest (149) at the
// scroll position's side of its group, its high bin at the group's high side.
TEST(SpectrogramTest, StreamingLinesScrollInEveryLayoutGroup)
{
    struct SPixel {
        int x, y, colour;
    };
    struct Case {
        int angle, style;
        SPixel newestHigh, newestLow, oldestHigh;
    };
    // Time along x: 100 × 11; along y: 11 × 100.
    const Case cases[] = {
        { 0, 0, { 99, 0, 249 }, { 99, 10, 149 }, { 0, 0, 150 } },
        { 0, 1, { 0, 0, 249 }, { 0, 10, 149 }, { 99, 0, 150 } },
        { 0, 2, { 99, 10, 249 }, { 99, 0, 149 }, { 0, 10, 150 } },
        { 0, 3, { 0, 10, 249 }, { 0, 0, 149 }, { 99, 10, 150 } },
        { 90, 0, { 0, 0, 249 }, { 10, 0, 149 }, { 0, 99, 150 } },
        { 90, 2, { 10, 0, 249 }, { 0, 0, 149 }, { 10, 99, 150 } },
        { 90, 1, { 0, 99, 249 }, { 10, 99, 149 }, { 0, 0, 150 } },
        { 90, 3, { 10, 99, 249 }, { 0, 99, 149 }, { 10, 0, 150 } },
    };
    for (const Case& c : cases) {
        SStream stream(false);
        stream.spectrogram.SetOrientation(c.angle);
        stream.spectrogram.SetMirroring(static_cast<unsigned>(c.style));
        const bool across = c.angle == 90;
        const int width = across ? 11 : 100, height = across ? 100 : 11;
        stream.Add(0, 120);
        stream.Draw(width, height);
        stream.Add(120, 150);
        const QImage image = stream.Draw(width, height);
        const int code = c.angle + c.style;
        for (const SPixel& p : { c.newestHigh, c.newestLow, c.oldestHigh })
            EXPECT_EQ(image.pixelColor(p.x, p.y), ScreenColor(p.colour))
                << "code " << code << " at " << p.x << "," << p.y;
        EXPECT_EQ(stream.spectrogram.GetImage().format(), QImage::Format_Indexed8);
        EXPECT_EQ(stream.spectrogram.GetImage().size(), across ? QSize(11, 200) : QSize(200, 11))
            << "twice the time extent";
    }
}

// For code 0 every column shows its line: column x line 50 + x; before the ring is full only
// the lines so far are shown, the rest is the pane's background.
TEST(SpectrogramTest, EveryColumnShowsItsLine)
{
    SStream stream(false);
    stream.Add(0, 40);
    QImage image = stream.Draw(100, 11);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(image.pixelColor(x, 10), ScreenColor(x)) << x;
    EXPECT_EQ(image.pixelColor(40, 10), QColor(0, 0, 0)) << "background of a pane-less function";
    stream.Add(40, 100);
    image = stream.Draw(100, 11);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(image.pixelColor(x, 10), ScreenColor(x)) << "exactly W lines, from column 0: " << x;
    stream.Add(100, 150);
    image = stream.Draw(100, 11);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(image.pixelColor(x, 10), ScreenColor(50 + x)) << x;
}

// A complete data set of more lines than the time extent shows its newest W lines.
TEST(SpectrogramTest, ACompleteDataSetLongerThanTheExtentShowsItsNewestLines)
{
    SStream stream(true);
    stream.Add(0, 150);
    const QImage image = stream.Draw(100, 11);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(image.pixelColor(x, 10), ScreenColor(50 + x)) << x;
}

// Printing uses the print colours and leaves the screen colours in place.
TEST(SpectrogramTest, PrintingUsesThePrintColours)
{
    SStream stream(false);
    stream.Add(0, 150);
    stream.Draw(100, 11);
    QImage print = MakeGdiImage(100, 11);
    print.fill(Qt::white);
    {
        CGdiDC dc(print);
        EXPECT_EQ(stream.spectrogram.OnDraw(dc, RECT { 0, 0, 100, 11 }, kColorModePrint), 0);
    }
    EXPECT_EQ(print.pixelColor(99, 0), QColor(249, 249, 249));
    EXPECT_EQ(print.pixelColor(0, 10), QColor(50, 50, 50));
    EXPECT_EQ(QColor(stream.spectrogram.GetImage().color(249)), ScreenColor(249));
    const QImage screen = stream.Draw(100, 11);
    EXPECT_EQ(screen.pixelColor(99, 0), ScreenColor(249));
}

// The metafile writer records the printed spectrogram as a device-independent bitmap
// (EMR_STRETCHDIBITS, record type 81) and draws no vector records for it.
TEST(SpectrogramTest, AMetafileRecordsTheImageAsABitmap)
{
    SStream stream(false);
    stream.Add(0, 150);
    stream.Draw(100, 11);
    CEmfDevice device(100, 11, QSizeF(0.25, 0.25), L"QOr", L"Graphics Export");
    {
        CGdiDC dc(device);
        stream.spectrogram.OnDraw(dc, RECT { 0, 0, 100, 11 }, kColorModePrint);
    }
    const QByteArray data = device.Data();
    const auto word = [&data](qsizetype at) {
        std::uint32_t v = 0;
        std::memcpy(&v, data.constData() + at, 4);
        return v;
    };
    int bitmaps = 0, lines = 0;
    for (qsizetype at = 0; at + 8 <= data.size();) {
        const std::uint32_t type = word(at), size = word(at + 4);
        ASSERT_GE(size, 8u);
        bitmaps += type == 81;
        lines += type == 4 || type == 87 || type == 3 || type == 86; // polylines and polygons
        at += static_cast<qsizetype>(size);
    }
    EXPECT_EQ(bitmaps, 1);
    EXPECT_EQ(lines, 0);
}

// A spectrogram bound to a GDX file item (no transfer) is drawn from the file: the worker
// reloads the visible records (40 records over x 0 … 20, a line per record as the pane is
// 40 wide), and the lines' values show.
TEST(SpectrogramTest, ABoundFileItemIsDrawnWithoutATransfer)
{
    test::CScratchFolder folder { "specitem" };
    int code = 0;
    CShellFilePtr file(new CShellFile(nullptr, CShellFile::KIND_GDX | CShellFile::MODE_TRUNCATE,
        std::filesystem::path(folder.Name("s.gdx")).wstring(), CBinDataFile::ELEMENT_FLOAT64, 2, 0, code));
    ASSERT_EQ(code, 0);
    for (int k = 0; k < 40; ++k) {
        const double record[] = { double(k), double(k) + 100 };
        ASSERT_TRUE(file->GetDataFile().WriteRecord(record, -1));
    }
    SStream stream(false, true);
    stream.set.SetView(kAxisX, 0, 20, 0, 20);
    stream.spectrogram.SetView(kAxisX, 0, 20, 0, 20);
    stream.set.SetSourceItem(file.get(), true);
    // A window to report to: the binding is reported (and its flag taken) by the worker.
    struct SWindowPane : QObject, test::FakePane {
        SWindowPane()
            : FakePane(RECT { 0, 0, 40, 11 }, 1)
        {
        }
    } pane;
    stream.spectrogram.SetOwner(&pane);
    QImage image;
    for (int attempt = 0; attempt < 100; ++attempt) {
        image = MakeGdiImage(40, 11);
        image.fill(Qt::white);
        CGdiDC dc(image);
        if (stream.spectrogram.Draw(dc, RECT { 0, 0, 40, 11 }) == 0)
            break;
        while (stream.spectrogram.IsCalculating())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(stream.set.GetSpectraPerRange(), 40);
    for (int x = 0; x < 39; ++x) {
        ASSERT_EQ(image.pixelColor(x, 10), ScreenColor(x)) << x;
        ASSERT_EQ(image.pixelColor(x, 0), ScreenColor(x + 100)) << x;
    }
    EXPECT_FALSE(stream.set.TakeSourceChanged(false)) << "the binding was reported once";
    stream.set.SetSourceItem(nullptr, false);
    stream.spectrogram.SetOwner(nullptr);
}

} // namespace
} // namespace qor
