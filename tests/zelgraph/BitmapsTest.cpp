/*
 * Checks that loading a BMP yields both the image and a palette of 256 entries. Two cases save a
 * small image through Qt in the temp directory of the tests and load it back; the third asks for a
 * name that no case here writes and expects a refusal.
 */
#include "zelgraph/draw/Bitmaps.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

namespace qor {
namespace {

std::wstring TempFile(const char* name)
{
    const std::string path = ::testing::TempDir() + name;
    return std::wstring(path.begin(), path.end());
}

TEST(BitmapsTest, IndexedBitmapsBringTheirColourTable)
{
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgb(10, 20, 30), qRgb(255, 0, 0), qRgb(0, 0, 255) });
    indexed.fill(1);
    const std::wstring file = TempFile("qor_palette8.bmp");
    ASSERT_TRUE(indexed.save(QString::fromStdWString(file), "BMP"));
    QImage bitmap;
    std::vector<COLORREF> palette;
    ASSERT_TRUE(LoadBitmapWithPalette(file, bitmap, palette));
    EXPECT_EQ(bitmap.size(), QSize(4, 2));
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[0], RGB(10, 20, 30));
    // COLORREF keeps red in the lowest byte, so the red entry reads 0x0000FF and the blue one
    // 0xFF0000, the reverse of QRgb.
    EXPECT_EQ(palette[1], 0x0000FFu);
    EXPECT_EQ(palette[2], 0xFF0000u);
}

TEST(BitmapsTest, TrueColourBitmapsGetTheHalftonePalette)
{
    QImage rgb(3, 3, QImage::Format_RGB888);
    rgb.fill(Qt::green);
    const std::wstring file = TempFile("qor_palette24.bmp");
    ASSERT_TRUE(rgb.save(QString::fromStdWString(file), "BMP"));
    QImage bitmap;
    std::vector<COLORREF> palette;
    ASSERT_TRUE(LoadBitmapWithPalette(file, bitmap, palette));
    ASSERT_EQ(palette.size(), 256u);
    EXPECT_EQ(palette[0], 0u);
    EXPECT_EQ(palette[215], 0xFFFFFFu);
    EXPECT_NE(std::find(palette.begin(), palette.end(), RGB(0, 255, 0)), palette.end());
    EXPECT_EQ(palette[1], RGB(51, 0, 0));
}

TEST(BitmapsTest, MissingFileGivesNothing)
{
    // Both outputs start out filled, so the checks below show that a failed load empties them.
    QImage bitmap(2, 2, QImage::Format_RGB32);
    std::vector<COLORREF> palette(3);
    EXPECT_FALSE(LoadBitmapWithPalette(TempFile("qor_no_such_file.bmp"), bitmap, palette));
    EXPECT_TRUE(bitmap.isNull());
    EXPECT_TRUE(palette.empty());
}

} // namespace
} // namespace qor
