// The static: which formats it trusts with a number, the numbers of its input, its painting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "runtime/spu/SPOut.h"
#include "tests/zelgraph/FakeCtrlHost.h"
#include "zelgraph/dialog/controls/SPStatic.h"

namespace qor {
namespace {

using test::CFakeCtrlHost;
using test::WithId;

// A format is used only if it holds exactly one floating conversion; otherwise the number appears
// in its plain form, here 1.5. A doubled percent sign is literal text and does not count as a
// conversion.
TEST(SPStaticTest, OnlyOneFloatingConversionFormatsTheNumber)
{
    // The refused formats differ in kind: %s, %d, %n and the star in %*f call for arguments other
    // than the one double, two %f call for a second number, and %.9999f asks for an enormous
    // precision.
    const struct {
        const wchar_t* format;
        const wchar_t* shown;
    } cases[] = {
        { L"%.2f V", L"1.50 V" },
        { L"level %+08.3lf dB", L"level +001.500 dB" },
        { L"100%% at %g", L"100% at 1.5" },
        { L"%E", L"1.500000E+00" },
        { L"%s", L"1.5" },
        { L"%n%f", L"1.5" },
        { L"%f and %f", L"1.5" },
        { L"%d", L"1.5" },
        { L"%*f", L"1.5" },
        { L"%.9999f", L"1.5" },
        { L"no conversion", L"1.5" },
        { L"", L"1.5" },
        { L"trailing %", L"1.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatStaticNumber(c.format, 1.5), c.shown) << c.format;
}

// The variable F has two roles. Until a number arrives, Put shows its text as it is; once the
// input has delivered one, the same text is the format for that number. The static without a
// variable shows the plain number.
TEST(SPStaticTest, InputNumbersUseTheVariablesFormatAndThenPutLeavesTheText)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* bound = WithId(new CSPStatic(&dialog, host, L"F", 0, Qt::AlignLeft), 1002);
    auto* unbound = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), 1003);
    host.variables[L"F"] = L"%.2f V";
    bound->Put();
    EXPECT_EQ(bound->GetText(), L"%.2f V");
    CSPOut out;
    ASSERT_TRUE(bound->ConnectInput(&out));
    ASSERT_TRUE(unbound->ConnectInput(&out));
    CSPData* data = out.Lock();
    ASSERT_NE(data, nullptr);
    data->SetNumber(1.5);
    out.Unlock(true);
    // Delivers the events that are still queued, so that an update posted by Unlock has arrived
    // before the texts are compared.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bound->GetText(), L"1.50 V");
    EXPECT_EQ(unbound->GetText(), L"1.5");
    EXPECT_TRUE(bound->IsInputShown());
    // A further Put must not bring the raw format back while an input number is shown.
    bound->Put();
    EXPECT_EQ(bound->GetText(), L"1.50 V") << "the variable is the format now";
    // A null input disconnects the static and counts as success.
    EXPECT_TRUE(bound->ConnectInput(nullptr));
    EXPECT_EQ(bound->GetInput(), nullptr);
}

// Where the ink of a painted static lies: the first and last columns and rows with text.
QRect InkOf(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    widget.render(&image);
    // The top left pixel serves as the background colour, so this works only for a widget with a
    // uniform background whose text leaves that corner free.
    const QRgb background = image.pixel(0, 0);
    // The bounds start inverted, so the first ink pixel sets all four; a right edge still at -1
    // means no ink and gives an invalid QRect, which callers test with isValid.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

TEST(SPStaticTest, TextStandsWhereItsAlignmentAndCentringPutIt)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* left = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), 1001);
    auto* right = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignRight), 1002);
    // Only this static has the flag for vertical centring; the others start at the top. In 200 by
    // 100 pixels its ink should centre near (100, 50), with some tolerance for the shape of the
    // glyphs.
    auto* middle
        = WithId(new CSPStatic(&dialog, host, L"", STATIC_CENTER_VERTICALLY, Qt::AlignHCenter), 1003);
    auto* wrapped = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), 1004);
    for (CSPStatic* s : { left, right, middle, wrapped }) {
        s->resize(200, 100);
        s->SetText(L"Hi");
    }
    wrapped->SetText(L"one two three four five six seven eight nine ten eleven twelve");
    const QRect l = InkOf(*left);
    const QRect r = InkOf(*right);
    const QRect m = InkOf(*middle);
    const QRect w = InkOf(*wrapped);
    ASSERT_TRUE(l.isValid() && r.isValid() && m.isValid() && w.isValid());
    EXPECT_LT(l.left(), 5);
    EXPECT_LT(l.top(), 20);
    EXPECT_GT(r.right(), 194);
    EXPECT_NEAR(m.center().x(), 100, 4);
    EXPECT_NEAR(m.center().y(), 50, 6);
    EXPECT_LT(w.right(), 200);
    // The ink height of a single "Hi" is the measure, which keeps the check independent of the
    // font size.
    EXPECT_GT(w.height(), 2 * l.height()) << "the long text wraps onto several lines";
    // Line ends break lines: three short lines stand about three lines high.
    auto* lines = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), 1005);
    lines->resize(200, 100);
    // Both kinds of line end are mixed on purpose: each must give exactly one break.
    lines->SetText(L"Hi\r\nHi\nHi");
    const QRect three = InkOf(*lines);
    EXPECT_GT(three.height(), 2 * l.height());
    // Three words side by side would be more than twice as wide as one, so this fails if a line
    // end does not break the line.
    EXPECT_LT(three.width(), 2 * l.width());
}

TEST(SPStaticTest, AWordTooWideForTheStaticEndsInAnEllipsis)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* narrow = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), 1001);
    narrow->resize(60, 20);
    // The word has no space to wrap at, so it has to be shortened to fit the 60 pixels.
    narrow->SetText(L"Supercalifragilistic");
    const QRect ink = InkOf(*narrow);
    ASSERT_TRUE(ink.isValid());
    EXPECT_LT(ink.right(), 60);
    // The ellipsis ends the line: its last column of ink is near the right edge but inside it.
    EXPECT_GT(ink.right(), 30);
}

QPixmap RedSquare(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::red);
    return pixmap;
}

// Without the stretch flag a bitmap keeps its size and is centred horizontally at the top,
// whatever the text alignment: (100 - 20) / 2 = 40. With the flag it fills the whole static, and
// the square becomes 100 by 50.
TEST(SPStaticTest, BitmapsAreStretchedOrCentredAtTheTop)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* centred = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), 1001);
    auto* stretched = WithId(new CSPStatic(&dialog, host, L"", STATIC_STRETCH_BITMAP, Qt::AlignLeft), 1002);
    for (CSPStatic* s : { centred, stretched }) {
        s->resize(100, 50);
        s->SetText(L"hidden by the bitmap");
        EXPECT_TRUE(s->SetBitmap(RedSquare(20), QStringLiteral("tip")));
    }
    QImage image(centred->size(), QImage::Format_RGB32);
    // Unites all pixels of pure red into one rectangle; it stays invalid if there are none. Both
    // statics have the same size and can therefore share the image.
    const auto redIn = [&](CSPStatic& s) {
        s.render(&image);
        QRect red;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    red |= QRect(x, y, 1, 1);
        return red;
    };
    EXPECT_EQ(redIn(*centred), QRect(40, 0, 20, 20));
    EXPECT_EQ(redIn(*stretched), QRect(0, 0, 100, 50));
    EXPECT_EQ(centred->toolTip(), "tip");
    // A null pixmap removes the bitmap. The text set before it was kept meanwhile and is painted
    // again.
    centred->SetBitmap(QPixmap(), QString());
    EXPECT_FALSE(redIn(*centred).isValid());
    EXPECT_TRUE(InkOf(*centred).isValid()) << "the text is back";
}

TEST(SPStaticTest, ColoursFillTheBackgroundAndDrawTheText)
{
    QWidget dialog;
    CFakeCtrlHost host;
    auto* text = WithId(new CSPStatic(&dialog, host, L"", 0, Qt::AlignLeft), 1001);
    text->resize(80, 30);
    text->SetText(L"W");
    // The text colour comes first, then the background.
    text->SetColors(QColor(Qt::blue), QColor(Qt::yellow));
    QImage image(text->size(), QImage::Format_RGB32);
    text->render(&image);
    // The bottom right corner lies away from the letter at the top left, so it must show the bare
    // background.
    EXPECT_EQ(image.pixel(79, 29), qRgb(255, 255, 0));
    // One pixel of pure blue is enough, since smoothed glyph edges may blend with the yellow.
    bool blue = false;
    for (int y = 0; y < image.height() && !blue; ++y)
        for (int x = 0; x < image.width() && !blue; ++x)
            blue = image.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_TRUE(blue);
}

} // namespace
} // namespace qor
