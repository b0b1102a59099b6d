// The splitter of the display windows: shares in 1/32768, pane and bar positions, bar drags
// with their tracker, and the bars' colour.
#include "zelgraph/display/SimpleSplitter.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace qor {
namespace {

// A pane of one flat colour.
QWidget* MakePane(QWidget* parent, QColor color = Qt::black)
{
    auto* pane = new QWidget(parent);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, color);
    pane->setPalette(palette);
    pane->setAutoFillBackground(true);
    return pane;
}

// A shown splitter of n panes (window panes where given), with its client size.
std::unique_ptr<CSimpleSplitter> MakeSplitter(
    int n, int orientation, QSize size, std::vector<bool> withWindow = {})
{
    auto splitter = std::make_unique<CSimpleSplitter>(n, orientation, 0, 3);
    for (int i = 0; i < n; ++i)
        if (withWindow.empty() || withWindow[static_cast<std::size_t>(i)])
            splitter->SetPane(i, MakePane(splitter.get()));
    splitter->show();
    splitter->resize(size);
    return splitter;
}

TEST(SimpleSplitterTest, NewSplittersShareEqually)
{
    struct Case {
        int panes;
        std::vector<int> shares;
    };
    // (32768 + n / 2) / n for all but the last pane, which takes the rest.
    for (const Case& c :
        { Case { 1, { 32768 } }, Case { 2, { 16384, 16384 } }, Case { 3, { 10923, 10923, 10922 } },
            Case { 7, { 4681, 4681, 4681, 4681, 4681, 4681, 4682 } } }) {
        CSimpleSplitter splitter(c.panes, SPLITTER_STACKED, 0, 3);
        EXPECT_EQ(splitter.GetProportions(), c.shares) << c.panes;
        splitter.SetPaneCount(c.panes + 1);
        splitter.SetPaneCount(c.panes);
        EXPECT_EQ(splitter.GetProportions(), c.shares) << c.panes;
    }
}

TEST(SimpleSplitterTest, WeightsBecomeShares)
{
    struct Case {
        std::vector<int> weights;
        std::vector<int> shares;
    };
    // (w × 32768 + sum / 2) / sum, the last pane the rest; sums of 0 or less share equally.
    for (const Case& c : { Case { { 25, 25, 50 }, { 8192, 8192, 16384 } },
             Case { { 25, 75 }, { 8192, 24576 } }, Case { { 60, 40 }, { 19661, 13107 } },
             Case { { 1, 1, 1 }, { 10923, 10923, 10922 } }, Case { { 0, 0, 0 }, { 10923, 10923, 10922 } },
             Case { { -5, 3 }, { 16384, 16384 } }, Case { { 0, 7 }, { 0, 32768 } } }) {
        CSimpleSplitter splitter(static_cast<int>(c.weights.size()), SPLITTER_STACKED, 0, 3);
        splitter.SetProportions(c.weights);
        EXPECT_EQ(splitter.GetProportions(), c.shares) << ::testing::PrintToString(c.weights);
    }
}

TEST(SimpleSplitterTest, PanesAndBarsTakeTheirPositions)
{
    // 303 pixels less two bars leave 297 to share; (10923 × 297 + 16384) / 32768 = 99.
    for (int orientation : { SPLITTER_STACKED, SPLITTER_SIDE_BY_SIDE }) {
        SCOPED_TRACE(orientation);
        const bool across = orientation == SPLITTER_SIDE_BY_SIDE;
        auto splitter = MakeSplitter(3, orientation, across ? QSize(303, 80) : QSize(80, 303));
        EXPECT_EQ(splitter->GetPositions(), (std::vector<int> { 0, 102, 204, 306 }));
        const auto along = [across](int start, int extent) {
            return across ? QRect(start, 0, extent, 80) : QRect(0, start, 80, extent);
        };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(splitter->GetPane(i)->geometry(), along(102 * i, 99)) << i;
        EXPECT_EQ(splitter->GetBarRect(1), along(99, 3));
        EXPECT_EQ(splitter->GetBarRect(2), along(201, 3));
    }
}

TEST(SimpleSplitterTest, SharesSurviveAWindowShorterThanItsBars)
{
    auto splitter = MakeSplitter(3, SPLITTER_STACKED, QSize(80, 303));
    // 7 pixels leave 1 to share, 6 none, 4 less than none: no pane gets a pixel.
    for (int height : { 7, 6, 4 }) {
        splitter->resize(80, height);
        EXPECT_EQ(splitter->GetProportions(), (std::vector<int> { 10923, 10923, 10922 })) << height;
    }
    splitter->resize(80, 303);
    EXPECT_EQ(splitter->GetPositions(), (std::vector<int> { 0, 102, 204, 306 }));
    EXPECT_EQ(splitter->GetPane(2)->geometry(), QRect(0, 204, 80, 99));
}

TEST(SimpleSplitterTest, ADraggedBarStopsAtTheNeighbouringBars)
{
    struct Case {
        int pressY;
        int releaseY;
        // The bar's new end: it stops at the near edge of the next (previous) bar.
        int barEnd;
        std::vector<int> shares;
        QRect tracker;
    };
    // Down past bar 2 (201 to 204): bar 1 ends at 201, pane 0 has 198 of 297 pixels,
    // (198 × 32768 + 148) / 297 = 21845, pane 1 none. Up past bar 1 (99 to 102): bar 2 ends
    // at 105, pane 1 none, pane 2 has 198. Pane 2 (resp. 0) keeps its share.
    for (const Case& c : { Case { 100, 280, 201, { 21845, 0, 10922 }, QRect(0, 198, 80, 3) },
             Case { 203, 10, 105, { 10923, 0, 21845 }, QRect(0, 102, 80, 3) } }) {
        SCOPED_TRACE(c.pressY);
        auto splitter = MakeSplitter(3, SPLITTER_STACKED, QSize(80, 303));
        QTest::mousePress(splitter.get(), Qt::LeftButton, {}, QPoint(40, c.pressY));
        QTest::mouseMove(splitter.get(), QPoint(40, c.releaseY));
        EXPECT_EQ(splitter->GetTrackerRect(), c.tracker);
        QTest::mouseRelease(splitter.get(), Qt::LeftButton, {}, QPoint(40, c.releaseY));
        EXPECT_TRUE(splitter->GetTrackerRect().isEmpty());
        EXPECT_EQ(splitter->GetProportions(), c.shares);
        const int k = c.pressY < 102 ? 1 : 2;
        EXPECT_EQ(splitter->GetPositions()[static_cast<std::size_t>(k)], c.barEnd);
        EXPECT_EQ(splitter->GetBarRect(k), QRect(0, c.barEnd - 3, 80, 3));
        EXPECT_EQ(splitter->GetPane(k - 1)->geometry().bottom() + 1, c.barEnd - 3);
        EXPECT_EQ(splitter->GetPane(k)->geometry().top(), c.barEnd);
    }
}

TEST(SimpleSplitterTest, APressPastTheLastBarDragsNothing)
{
    // The last pane has no window, so the press reaches the splitter below the last bar.
    auto splitter = MakeSplitter(3, SPLITTER_STACKED, QSize(80, 303), { true, true, false });
    QTest::mousePress(splitter.get(), Qt::LeftButton, {}, QPoint(40, 250));
    QTest::mouseMove(splitter.get(), QPoint(40, 20));
    EXPECT_TRUE(splitter->GetTrackerRect().isEmpty());
    QTest::mouseRelease(splitter.get(), Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(splitter->GetProportions(), (std::vector<int> { 10923, 10923, 10922 }));
    EXPECT_EQ(splitter->GetPositions(), (std::vector<int> { 0, 102, 204, 306 }));
}

TEST(SimpleSplitterTest, TheTrackerInvertsAHalftoneOverThePanes)
{
    auto splitter = MakeSplitter(2, SPLITTER_STACKED, QSize(60, 203));
    QPalette palette = splitter->palette();
    palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    splitter->setPalette(palette);
    // 200 pixels to share: pane 0 from 0 to 100, the bar from 100 to 103.
    const QImage before = splitter->grab().toImage();
    EXPECT_EQ(before.pixelColor(30, 101), QColor(0x12, 0x34, 0x56)) << "the bar in the button face";
    EXPECT_EQ(before.pixelColor(30, 50), QColor(Qt::black));

    QTest::mousePress(splitter.get(), Qt::LeftButton, {}, QPoint(30, 101));
    QTest::mouseMove(splitter.get(), QPoint(30, 51));
    ASSERT_EQ(splitter->GetTrackerRect(), QRect(0, 50, 60, 3));
    const QImage during = splitter->grab().toImage();
    int inverted = 0;
    for (int y = 50; y < 53; ++y)
        for (int x = 0; x < 60; ++x) {
            const QColor pixel = during.pixelColor(x, y);
            // Over black a pattern pixel XORs to white; the others stay black.
            EXPECT_TRUE(pixel == QColor(Qt::white) || pixel == QColor(Qt::black)) << x << "," << y;
            inverted += pixel == QColor(Qt::white) ? 1 : 0;
        }
    EXPECT_GT(inverted, 60) << "about half of the 180 pixels";
    EXPECT_LT(inverted, 120);
    for (int y : { 49, 53 })
        EXPECT_EQ(during.pixelColor(10, y), QColor(Qt::black)) << y;

    QTest::mouseRelease(splitter.get(), Qt::LeftButton, {}, QPoint(30, 51));
    const QImage after = splitter->grab().toImage();
    EXPECT_EQ(splitter->GetBarRect(1), QRect(0, 50, 60, 3));
    for (int x = 0; x < 60; ++x) {
        EXPECT_EQ(after.pixelColor(x, 51), QColor(0x12, 0x34, 0x56)) << "the bar moved there: " << x;
        EXPECT_EQ(after.pixelColor(x, 101), QColor(Qt::black)) << "pane 1 took the old bar: " << x;
    }
}

} // namespace
} // namespace qor
