#include "zelgraph/draw/PngWriter.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <png.h>
#include <zlib.h>

namespace qor {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes rows; on a libpng error control comes back to the setjmp point and false results.
bool WriteRows(std::FILE* file, const QImage& rgb)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()), static_cast<png_uint_32>(rgb.height()), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 6);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const QImage& image, const QString& fileName)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    const QByteArray path = QFile::encodeName(fileName);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.constData(), "wb"));
    if (!file)
        return false;
    const bool written = WriteRows(file.get(), rgb);
    std::FILE* raw = file.release();
    return std::fclose(raw) == 0 && written;
}

} // namespace qor
