// Parameter-track, x/y and scatter functions and the data symbols, drawn into images: points
// at the pixels of the mapping rules (slot or x value v of [a, b] at column
// round((v − a) × (width − 1) ÷ (b − a)), y at row (height − 1) − round((y − c) × (height − 1) ÷ (d − c))),
// the line modes, gaps, areas, symbols, and mirror bit 0 flipping x and bit 1 flipping y.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/UserPrompt.h"
#include "runtime/display/settings/GraphSettings.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ScratchFolder.h"
#include "tests/zelgraph/FakePane.h"
#include "zelgraph/data/ParamDataSet.h"
#include "zelgraph/data/ScatterDataSet.h"
#include "zelgraph/data/XYDataSet.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/functions/DataSymbol.h"
#include "zelgraph/functions/ParamFunction.h"
#include "zelgraph/functions/XYFunctions.h"

namespace qor {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
constexpr COLORREF kWhiteRef = 0xFFFFFF;
constexpr COLORREF kRedRef = 0x0000FF;

struct SPixel {
    int x, y;
    bool operator==(const SPixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SPixel& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

QImage Blank(int width, int height)
{
    QImage image = MakeGdiImage(width, height);
    image.fill(Qt::black);
    return image;
}

std::vector<SPixel> LitPixels(const QImage& image)
{
    std::vector<SPixel> lit;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != kBlack)
                lit.push_back({ x, y });
    return lit;
}

bool LitNear(const QImage& image, SPixel p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(p.x + dx, p.y + dy) == kWhite)
                return true;
    return false;
}

QImage Draw(CFunction& function, int width, int height, int mirroring = 0)
{
    function.SetVisible(1);
    function.SetMirroring(static_cast<unsigned>(mirroring));
    QImage image = Blank(width, height);
    {
        CGdiDC dc(image);
        EXPECT_EQ(function.Draw(dc, RECT { 0, 0, width, height }), 0);
    }
    return image;
}

LOGPEN WhitePen(int width = 1)
{
    return LOGPEN { PS_SOLID, { width, 0 }, kWhiteRef };
}

class PointFunctionsTest : public testing::Test {
protected:
    PointFunctionsTest()
        : env("TMPDIR", folder.Name("").c_str())
    {
        previousPrompt = UserPrompt::Install(&prompt);
    }
    ~PointFunctionsTest() override { UserPrompt::Install(previousPrompt); }

    test::CScratchFolder folder { "pointfn" };
    test::ScopedEnv env;
    HeadlessPrompt prompt;
    UserPrompt* previousPrompt = nullptr;
};

// ---- data symbols --------------------------------------------------------------------------

TEST_F(PointFunctionsTest, SymbolOutlinesOnAScreenContext)
{
    // Centred on (10, 10) with the half size 4.
    struct Case {
        int code;
        std::vector<SPixel> on, off;
    } cases[] = {
        { kSymbolSquare, { { 6, 6 }, { 6, 14 }, { 14, 14 }, { 14, 6 }, { 10, 6 } },
            { { 10, 10 }, { 5, 5 } } },
        // (x, y − 4), (x + 3, y + 2), (x − 3, y + 2).
        { kSymbolTriangle, { { 10, 6 }, { 13, 12 }, { 7, 12 }, { 10, 12 } },
            { { 10, 10 }, { 14, 12 }, { 6, 12 }, { 10, 13 } } },
        { kSymbolCircle, { { 6, 10 }, { 10, 6 } }, { { 10, 10 }, { 6, 6 } } },
        { kSymbolCross, { { 6, 6 }, { 8, 8 }, { 12, 12 }, { 13, 7 } }, { { 10, 6 }, { 6, 10 } } },
        { kSymbolDiamond, { { 6, 10 }, { 10, 6 }, { 14, 10 }, { 10, 14 }, { 8, 8 } },
            { { 10, 10 }, { 6, 6 } } },
    };
    for (const Case& c : cases) {
        QImage image = Blank(21, 21);
        {
            CGdiDC dc(image);
            const CDataSymbol* symbol = CDataSymbol::ForCode(c.code);
            ASSERT_NE(symbol, nullptr) << c.code;
            symbol->Draw(dc, POINT { 10, 10 }, kWhiteRef);
        }
        // Diagonals of the raster engine may fall a pixel aside: an outline point is lit or has
        // a lit neighbour.
        for (const SPixel p : c.on)
            EXPECT_TRUE(LitNear(image, p)) << "code " << c.code << " at " << p;
        for (const SPixel p : c.off)
            EXPECT_EQ(image.pixelColor(p.x, p.y), kBlack) << "code " << c.code << " at " << p;
    }
    for (int code : { 0, 6, 7 })
        EXPECT_EQ(CDataSymbol::ForCode(code), nullptr) << code;
}

TEST_F(PointFunctionsTest, TheSymbolHalfSizeIsFourDevicePixels)
{
    QImage image = Blank(40, 20);
    CGdiDC screen(image);
    EXPECT_EQ(CDataSymbol::HalfSize(screen), (SIZE { 4, 4 }));
    // A frame of ten logical units to a pixel.
    QImage framed = Blank(40, 20);
    CGdiDC frame(framed, SIZE { 40, 20 }, RECT { 0, 0, 40, 20 });
    EXPECT_EQ(CDataSymbol::HalfSize(frame), (SIZE { 40, 40 }));
}

// ---- parameter track -----------------------------------------------------------------------

struct SParam {
    explicit SParam(int capacity, double yMin, double yMax, int flags)
        : set(L"Y1", nullptr, capacity, false)
        , function(L"Y1", set, yMin, yMax, flags, WhitePen(), kRedRef, false)
    {
        set.SetRealTime(true);
    }
    void Append(const std::vector<double>& values)
    {
        for (double v : values)
            set.AppendValue(v);
    }
    CParamDataSet set;
    CParamFunction function;
};

// Capacity 4 after 1 … 6 in y 0 … 7, 40 × 8: slots at columns 0, 13, 26, 39, the values
// 3, 4, 5, 6 at rows 4, 3, 2, 1.
TEST_F(PointFunctionsTest, ParameterDotsAreTheRingOldestFirst)
{
    SParam track(4, 0, 7, kParamDots);
    track.Append({ 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(LitPixels(Draw(track.function, 40, 8)),
        (std::vector<SPixel> { { 39, 1 }, { 26, 2 }, { 13, 3 }, { 0, 4 } }));
}

TEST_F(PointFunctionsTest, AWrappedRingStartsAtTheWriteIndex)
{
    // Capacity 100 after 250 values k: slot 50 holds 150, the oldest, at the left edge; slot 49
    // holds 249 at the right edge.
    SParam track(100, 150, 249, kParamDots);
    for (int k = 0; k < 250; ++k)
        track.set.AppendValue(k);
    const QImage image = Draw(track.function, 100, 100);
    EXPECT_EQ(image.pixelColor(0, 99), kWhite);
    EXPECT_EQ(image.pixelColor(99, 0), kWhite);
    EXPECT_EQ(LitPixels(image).size(), 100u);
}

TEST_F(PointFunctionsTest, ParameterGapsSplitTheTrackIntoRunsEndedByAPixel)
{
    // 30 values of 5 with 0 at points 10 … 19, y 0 … 10 in 30 × 11: value 5 at row 5, 0 at row 10.
    std::vector<double> values(30, 5.0);
    std::fill(values.begin() + 10, values.begin() + 20, 0.0);
    for (const bool gaps : { false, true }) {
        SParam track(30, 0, 10, kParamLines | (gaps ? 0x4 : 0));
        track.Append(values);
        const QImage image = Draw(track.function, 30, 11);
        EXPECT_EQ(image.pixelColor(15, 10) == kWhite, !gaps) << "the zeros, gaps " << gaps;
        if (gaps) {
            // The polylines leave out their end pixels; each run ends with one.
            EXPECT_EQ(image.pixelColor(9, 5), kWhite);
            EXPECT_EQ(image.pixelColor(29, 5), kWhite);
            for (int x = 10; x < 20; ++x)
                EXPECT_EQ(image.pixelColor(x, 5), kBlack) << x;
            EXPECT_EQ(image.pixelColor(0, 5), kWhite);
            EXPECT_EQ(image.pixelColor(20, 5), kWhite);
        }
    }
}

TEST_F(PointFunctionsTest, ParameterLineModes)
{
    // Values 3, 4, 5, 6 at (0, 4), (13, 3), (26, 2), (39, 1); y −7 … 7 would put 0 at row 3,
    // so the area is checked in y 0 … 7 where the bottom row is below every value.
    struct Case {
        int flags;
        std::vector<SPixel> on, off;
    } cases[] = {
        // A diagonal from (0, 4) to (13, 3) passes (10, 3); steps stay on row 4 up to column 13.
        { kParamLines, { { 10, 3 } }, { { 10, 4 }, { 5, 7 } } },
        { kParamSteps, { { 10, 4 }, { 13, 3 } }, { { 10, 3 }, { 5, 7 } } },
        // Closed along the rectangle's bottom (row 7).
        { kParamArea, { { 5, 7 }, { 20, 5 }, { 38, 7 } }, { { 5, 2 } } },
        { kParamDots, { { 13, 3 } }, { { 10, 3 }, { 10, 4 }, { 5, 7 } } },
    };
    for (const Case& c : cases) {
        SParam track(4, 0, 7, c.flags);
        track.Append({ 3, 4, 5, 6 });
        const QImage image = Draw(track.function, 40, 8);
        for (const SPixel p : c.on)
            EXPECT_EQ(image.pixelColor(p.x, p.y), kWhite) << "mode " << c.flags << " at " << p;
        for (const SPixel p : c.off)
            EXPECT_EQ(image.pixelColor(p.x, p.y), kBlack) << "mode " << c.flags << " at " << p;
    }
}

TEST_F(PointFunctionsTest, SymbolCodesSixAndSevenDrawNone)
{
    for (const int code : { 0, 6, 7, 1 }) {
        SParam track(4, 0, 20, kParamDots | (code << 3));
        track.Append({ 10, 10, 10, 10 });
        const std::size_t lit = LitPixels(Draw(track.function, 40, 21)).size();
        if (code == 1)
            EXPECT_GT(lit, 4u);
        else
            EXPECT_EQ(lit, 4u) << code;
    }
}

TEST_F(PointFunctionsTest, PrintingUsesThePrintColour)
{
    SParam track(4, 0, 7, kParamDots);
    track.Append({ 3, 4, 5, 6 });
    track.function.SetVisible(1);
    QImage image = Blank(40, 8);
    {
        CGdiDC dc(image);
        EXPECT_EQ(track.function.OnDraw(dc, RECT { 0, 0, 40, 8 }, kColorModePrint), 0);
    }
    EXPECT_EQ(image.pixelColor(13, 3), QColor(255, 0, 0));
}

// ---- x/y and scatter -----------------------------------------------------------------------

struct SXY {
    SXY(const std::vector<double>& xs, const std::vector<double>& ys, double xMax, double yMax, int flags,
        int penWidth = 1)
        : set(L"Y1", nullptr, nullptr, false)
        , function(L"Y1", set, 0, yMax, flags, WhitePen(penWidth), kRedRef, false)
    {
        set.SetX(xs.data(), static_cast<int>(xs.size()));
        set.SetY(ys.data(), static_cast<int>(ys.size()));
        function.SetView(kAxisX, 0, xMax, 0, xMax);
    }
    CXYDataSet set;
    CXYFunction function;
};

struct SScatter {
    SScatter(
        const std::vector<double>& xs, const std::vector<double>& ys, double xMax, double yMax, int flags)
        : set(L"Y1", nullptr, nullptr, 0, false)
        , function(L"Y1", set, 0, yMax, flags, WhitePen(), kRedRef, false)
    {
        set.StoreX(xs.data(), static_cast<int>(xs.size()));
        set.StoreY(ys.data(), static_cast<int>(ys.size()));
        set.Swap();
        function.SetView(kAxisX, 0, xMax, 0, xMax);
    }
    CScatterDataSet set;
    CScatterFunction function;
};

// Points x 0 … 3 with y 3 … 6 drawn as single pixels in 40 × 8 over x 0 … 3, y 0 … 7.
TEST_F(PointFunctionsTest, MirrorBitZeroFlipsXAndBitOneFlipsY)
{
    const std::vector<double> xs = { 0, 1, 2, 3 }, ys = { 3, 4, 5, 6 };
    const std::vector<SPixel> plain = { { 39, 1 }, { 26, 2 }, { 13, 3 }, { 0, 4 } };
    const auto mirrored = [&](int style) {
        std::vector<SPixel> out;
        for (SPixel p : plain)
            out.push_back({ (style & 1) ? 39 - p.x : p.x, (style & 2) ? 7 - p.y : p.y });
        std::sort(
            out.begin(), out.end(), [](SPixel a, SPixel b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return out;
    };
    for (int style = 0; style < 4; ++style) {
        SParam track(4, 0, 7, kParamDots);
        track.Append(ys);
        EXPECT_EQ(LitPixels(Draw(track.function, 40, 8, style)), mirrored(style))
            << "parameter, style " << style;
        SXY xy(xs, ys, 3, 7, kXYDots);
        EXPECT_EQ(LitPixels(Draw(xy.function, 40, 8, style)), mirrored(style)) << "x/y, style " << style;
        SScatter scatter(xs, ys, 3, 7, kScatterPixels);
        EXPECT_EQ(LitPixels(Draw(scatter.function, 40, 8, style)), mirrored(style))
            << "scatter, style " << style;
    }
}

// Turned by 180 degrees, the points of the three functions land where both mirror bits put them.
TEST_F(PointFunctionsTest, AHalfTurnPutsThePointsWhereBothMirrorBitsDo)
{
    const std::vector<double> xs = { 0, 1, 2, 3 }, ys = { 3, 4, 5, 6 };
    const std::vector<SPixel> turned = { { 39, 3 }, { 26, 4 }, { 13, 5 }, { 0, 6 } };
    SParam track(4, 0, 7, kParamDots);
    track.Append(ys);
    SXY xy(xs, ys, 3, 7, kXYDots);
    SScatter scatter(xs, ys, 3, 7, kScatterPixels);
    for (CFunction* function :
        std::initializer_list<CFunction*> { &track.function, &xy.function, &scatter.function }) {
        function->SetOrientation(180);
        EXPECT_EQ(LitPixels(Draw(*function, 40, 8)), turned);
    }
}

// y 0 … 10 in 40 × 21: value 5 at row 10; x 0 … 3 at columns 0, 13, 26, 39.
TEST_F(PointFunctionsTest, XYRunsEndWithASquareOfThePenWidthAndGapsDropTheirSymbols)
{
    // The third point is at the gap value 0.
    SXY xy({ 0, 1, 2, 3 }, { 5, 5, 0, 5 }, 3, 10, kXYLines | 0x4 | (kSymbolSquare << 3), 3);
    const QImage image = Draw(xy.function, 40, 21);
    // The 3 × 3 square on the end of the first run, (12 … 14, 9 … 11).
    for (const SPixel p : { SPixel { 12, 9 }, SPixel { 14, 11 }, SPixel { 13, 11 } })
        EXPECT_EQ(image.pixelColor(p.x, p.y), kWhite) << p;
    // The single point of the second run is only its square (38 … 39, 9 … 11) and its symbol.
    EXPECT_EQ(image.pixelColor(38, 11), kWhite);
    EXPECT_EQ(image.pixelColor(30, 10), kBlack) << "no line into the second run";
    EXPECT_EQ(image.pixelColor(20, 10), kBlack) << "no line across the gap";
    // No symbol at the missing point (26, 20): its top edge would be row 16.
    EXPECT_EQ(image.pixelColor(26, 16), kBlack);
    // The symbols of the drawn points: top edges at row 6.
    EXPECT_EQ(image.pixelColor(0, 6), kWhite);
    EXPECT_EQ(image.pixelColor(13, 6), kWhite);
}

TEST_F(PointFunctionsTest, SortedXYPointsAreDrawnFromTheEdgesOfTheView)
{
    // x 0 … 9, y = x, the view x 2.5 … 5.5 over 31 columns: points 2 … 6 lie at columns
    // round((x − 2.5) × 30 ÷ 3) = −5, 5, 15, 25, 35; the line reaches both edges.
    std::vector<double> xs(10);
    std::iota(xs.begin(), xs.end(), 0.0);
    SXY xy(xs, xs, 9, 9, kXYLines);
    xy.function.SetView(kAxisX, 2.5, 5.5, 0, 9);
    const QImage image = Draw(xy.function, 31, 10);
    bool leftEdge = false, rightEdge = false;
    for (int y = 0; y < 10; ++y) {
        leftEdge = leftEdge || image.pixelColor(0, y) == kWhite;
        rightEdge = rightEdge || image.pixelColor(30, y) == kWhite;
    }
    EXPECT_TRUE(leftEdge);
    EXPECT_TRUE(rightEdge);
}

TEST_F(PointFunctionsTest, PointsBeyondTheViewStayInsideTheRectangle)
{
    // y −5 and 15 of the view 0 … 10 would fall on rows 14 and −5 of a 10-row rectangle.
    SXY xy({ 0, 1, 2, 3 }, { 5, -5, 15, 5 }, 3, 10, kXYLines | (kSymbolSquare << 3));
    xy.function.SetVisible(1);
    QImage image = Blank(40, 20);
    {
        CGdiDC dc(image);
        xy.function.Draw(dc, RECT { 0, 0, 40, 10 });
    }
    bool inside = false;
    for (const SPixel p : LitPixels(image)) {
        EXPECT_LT(p.y, 10) << p;
        inside = true;
    }
    EXPECT_TRUE(inside);
}

TEST_F(PointFunctionsTest, AScatterPolylineFollowsTheStoredOrder)
{
    // (0, 0), (2, 0), (1, 4) in 21 × 5 over x 0 … 2, y 0 … 4: columns 0, 20, 10, rows 4, 4, 0.
    SScatter scatter({ 0, 2, 1 }, { 0, 0, 4 }, 2, 4, kScatterLine);
    const QImage image = Draw(scatter.function, 21, 5);
    EXPECT_EQ(image.pixelColor(10, 4), kWhite) << "from (0, 4) to (20, 4)";
    EXPECT_TRUE(LitNear(image, { 15, 2 })) << "from (20, 4) to (10, 0)";
    EXPECT_EQ(image.pixelColor(5, 2), kBlack) << "no segment from (0, 4) to (10, 0)";
}

// ---- repainting new values ----------------------------------------------------------------

// New values repaint a band of the pane, not all of it: every pixel that differs between the
// picture before and after the change lies inside the invalidated rectangle, which spans the
// pane across and less than half of it along the values (an area reaches the bottom).
TEST_F(PointFunctionsTest, NewValuesRepaintOnlyTheBandTheyAndTheOldOnesCover)
{
    enum EKind { PARAM, XY, SCATTER };
    struct SCase {
        const char* what;
        EKind kind;
        int flags;
        int penWidth;
        int mirroring;
        int orientation;
    };
    const SCase cases[] = {
        { "track lines", PARAM, kParamLines, 1, 0, 0 },
        { "track steps, squares", PARAM, kParamSteps | (kSymbolSquare << kDrawSymbolShift), 1, 0, 0 },
        { "track area", PARAM, kParamArea, 1, 0, 0 },
        { "track area mirrored in y", PARAM, kParamArea, 1, 2, 0 },
        { "track dots mirrored in x", PARAM, kParamDots, 1, 1, 0 },
        { "track lines turned a quarter", PARAM, kParamLines, 1, 0, 90 },
        { "x/y lines of width 3", XY, kXYLines, 3, 0, 0 },
        { "x/y dots, circles, mirrored in y", XY, kXYDots | (kSymbolCircle << kDrawSymbolShift), 1, 2, 0 },
        { "x/y area", XY, kXYArea, 1, 0, 0 },
        { "scatter line", SCATTER, kScatterLine, 1, 0, 0 },
        { "scatter pixels, diamonds", SCATTER, kScatterPixels | (kSymbolDiamond << 2), 1, 0, 0 },
        { "scatter line turned three quarters", SCATTER, kScatterLine, 2, 0, 270 },
    };
    constexpr int W = 200, H = 100;
    const RECT client { 0, 0, W, H };
    // Old values in 40 … 50 of 0 … 100, new ones in 58 … 66: every point moves.
    const auto values = [](double base, int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            v.push_back(base + (i * 7) % 9);
        return v;
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakePane pane(client, 1);
        std::unique_ptr<CParamDataSet> track;
        std::unique_ptr<CXYDataSet> curve;
        std::unique_ptr<CScatterDataSet> cloud;
        std::unique_ptr<CPointFunction> function;
        const LOGPEN pen = WhitePen(c.penWidth);
        std::vector<double> xs;
        for (int i = 0; i < 12; ++i)
            xs.push_back(i);
        switch (c.kind) {
        case PARAM:
            track = std::make_unique<CParamDataSet>(L"Y1", nullptr, 12, false);
            track->SetRealTime(true);
            for (double v : values(40, 12))
                track->AppendValue(v);
            function = std::make_unique<CParamFunction>(L"Y1", *track, 0, 100, c.flags, pen, kRedRef, false);
            break;
        case XY:
            curve = std::make_unique<CXYDataSet>(L"Y1", nullptr, nullptr, false);
            curve->SetX(xs.data(), 12);
            curve->SetY(values(40, 12).data(), 12);
            function = std::make_unique<CXYFunction>(L"Y1", *curve, 0, 100, c.flags, pen, kRedRef, false);
            break;
        case SCATTER:
            cloud = std::make_unique<CScatterDataSet>(L"Y1", nullptr, nullptr, 0, false);
            cloud->StoreX(xs.data(), 12);
            cloud->StoreY(values(40, 12).data(), 12);
            cloud->Swap();
            function
                = std::make_unique<CScatterFunction>(L"Y1", *cloud, 0, 100, c.flags, pen, kRedRef, false);
            break;
        }
        function->SetView(kAxisX, 0, 11, 0, 11);
        function->SetOrientation(c.orientation);
        function->SetOwner(&pane);
        const QImage before = Draw(*function, W, H, c.mirroring);

        switch (c.kind) {
        case PARAM:
            // Half the ring anew: the older half moves left, the new values come in at the right.
            for (double v : values(58, 6))
                track->AppendValue(v);
            break;
        case XY:
            curve->SetY(values(58, 12).data(), 12);
            break;
        case SCATTER:
            cloud->StoreX(xs.data(), 12);
            cloud->StoreY(values(58, 12).data(), 12);
            cloud->Swap();
            break;
        }
        pane.invalidated.clear();
        ASSERT_TRUE(function->Invalidate(true));
        ASSERT_EQ(pane.invalidated.size(), 1u);
        const RECT band = pane.invalidated.front();
        EXPECT_EQ(pane.lastErase, true);
        const QImage after = Draw(*function, W, H, c.mirroring);

        int changed = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (before.pixelColor(x, y) != after.pixelColor(x, y)) {
                    ++changed;
                    ASSERT_TRUE(x >= band.left && x < band.right && y >= band.top && y < band.bottom)
                        << "changed pixel " << SPixel { x, y } << " outside the band " << band.left << ","
                        << band.top << " … " << band.right << "," << band.bottom;
                }
        EXPECT_GT(changed, 0);
        // Across the pane, and less than half of it along the values, unless an area reaches
        // the bottom (the top when mirrored in y).
        const bool turned = c.orientation % 180 != 0;
        const int across = turned ? band.bottom - band.top : band.right - band.left;
        const int along = turned ? band.right - band.left : band.bottom - band.top;
        EXPECT_EQ(across, turned ? H : W);
        const bool area = c.kind != SCATTER && (c.flags & kDrawLineModeBits) == kParamArea;
        if (area)
            EXPECT_EQ((c.mirroring & 2) ? band.top : band.bottom, (c.mirroring & 2) ? 0 : H);
        else
            EXPECT_LT(along, (turned ? W : H) / 2);
    }
}

} // namespace
} // namespace qor
