/*
 * Loads an image file together with a palette of fixed length: the image's own colour table up to
 * 8 bits per pixel, a generated colour cube with greys above that. Both outputs are emptied first,
 * so a failed load leaves no old data behind.
 */
#include "zelgraph/draw/Bitmaps.h"

#include <QString>

namespace qor {

std::vector<COLORREF> HalftonePalette()
{
    std::vector<COLORREF> palette;
    palette.reserve(kPaletteEntries);
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r)
                palette.push_back(RGB(r * 51, g * 51, b * 51));
    // The greys between the cube's levels.
    const int greys = kPaletteEntries - static_cast<int>(palette.size());
    // Dividing by greys + 1 spaces the greys evenly and stops short of 255, which the cube already
    // holds.
    for (int i = 1; i <= greys; ++i) {
        const int v = i * 255 / (greys + 1);
        palette.push_back(RGB(v, v, v));
    }
    return palette;
}

bool LoadBitmapWithPalette(const std::wstring& fileName, QImage& bitmap, std::vector<COLORREF>& palette)
{
    bitmap = QImage();
    palette.clear();
    QImage loaded(QString::fromStdWString(fileName));
    if (loaded.isNull())
        return false;
    if (loaded.depth() > 8) {
        palette = HalftonePalette();
    } else {
        // Zeros first, so a shorter colour table leaves black entries at the end; a longer one is
        // cut off.
        palette.assign(kPaletteEntries, 0);
        const QList<QRgb> table = loaded.colorTable();
        for (qsizetype i = 0; i < table.size() && i < kPaletteEntries; ++i)
            palette[static_cast<std::size_t>(i)] = RGB(qRed(table[i]), qGreen(table[i]), qBlue(table[i]));
    }
    bitmap = std::move(loaded);
    return true;
}

} // namespace qor
