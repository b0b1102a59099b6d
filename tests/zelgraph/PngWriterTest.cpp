// PNG encoding: images of every shape the run writer meets decode (by Qt's reader, which
// checks the chunk CRCs and the stream's checksum) to the same pixels.
#include "zelgraph/draw/PngWriter.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace qor {
namespace {

// An 8-bit RGB image whose first row holds byte runs of the given lengths (alternating
// values), the second row noise, the third the same as the second.
QImage RunsImage(const std::vector<int>& runs)
{
    int bytes = 0;
    for (int r : runs)
        bytes += r;
    const int width = (bytes + 2) / 3;
    QImage image(width, 3, QImage::Format_RGB888);
    image.fill(Qt::black);
    uchar* row = image.scanLine(0);
    int at = 0;
    unsigned char value = 7;
    for (int r : runs) {
        for (int k = 0; k < r; ++k)
            row[at++] = value;
        value = static_cast<unsigned char>(value * 31 + 1);
    }
    std::mt19937 random(5);
    for (int x = 0; x < 3 * width; ++x)
        image.scanLine(1)[x] = image.scanLine(2)[x] = static_cast<uchar>(random());
    return image;
}

QImage NoiseImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(random() & 0xFF, random() & 0xFF, random() & 0x0F));
    return image;
}

// White with a frame, dashed grid lines and a filled box: most rows repeat the row above.
QImage GraphLikeImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 10; x < width - 10; ++x)
        image.setPixel(x, 10, qRgb(0, 0, 0)), image.setPixel(x, height - 11, qRgb(0, 0, 0));
    for (int y = 10; y < height - 10; ++y)
        for (int x = 10; x < width - 10; x += 100)
            if (y % 6 < 3)
                image.setPixel(x, y, qRgb(128, 128, 128));
    for (int y = height / 3; y < height / 2; ++y)
        for (int x = width / 4; x < width / 3; ++x)
            image.setPixel(x, y, qRgb(0x99, 0x66, 0x33));
    return image;
}

TEST(PngWriterTest, EncodedImagesDecodeToTheSamePixels)
{
    struct Case {
        const char* name;
        QImage image;
    };
    QImage single(1, 1, QImage::Format_RGB32);
    single.fill(qRgb(1, 2, 3));
    QImage flat(5, 4, QImage::Format_RGB32);
    flat.fill(qRgb(200, 200, 200));
    QImage gray(37, 9, QImage::Format_Grayscale8);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x)
            gray.scanLine(y)[x] = static_cast<uchar>(x * 7 + y);
    const std::vector<Case> cases {
        { "one pixel", single },
        { "one colour", flat },
        { "runs about the longest match",
            RunsImage({ 1, 2, 3, 4, 257, 258, 259, 260, 261, 516, 517, 518, 1 }) },
        { "noise over several blocks", NoiseImage(300, 300) },
        { "converted format", gray },
        { "graph", GraphLikeImage(640, 480) },
    };
    for (const Case& c : cases) {
        const QByteArray png = EncodePng(c.image);
        ASSERT_FALSE(png.isEmpty()) << c.name;
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png, "PNG")) << c.name;
        EXPECT_EQ(
            decoded.convertToFormat(QImage::Format_RGB32), c.image.convertToFormat(QImage::Format_RGB32))
            << c.name;
    }
}

TEST(PngWriterTest, RepeatedRowsCostAlmostNothing)
{
    const QImage image = GraphLikeImage(1800, 1200);
    const QByteArray png = EncodePng(image);
    // 6.5 MB of pixels, a thousand rows differing from the row above in a few places: tens
    // of kilobytes.
    EXPECT_LT(png.size(), 64 * 1024);
    EXPECT_GT(png.size(), 100);
}

TEST(PngWriterTest, AWriteThatFailsReportsFalse)
{
    QTemporaryDir dir;
    EXPECT_FALSE(WritePng(GraphLikeImage(20, 20), dir.filePath("missing/graph.png")));
    EXPECT_FALSE(WritePng(QImage(), dir.filePath("graph.png")));
    EXPECT_TRUE(WritePng(GraphLikeImage(20, 20), dir.filePath("graph.png")));
    EXPECT_EQ(QImage(dir.filePath("graph.png")).size(), QSize(20, 20));
}

} // namespace
} // namespace qor
