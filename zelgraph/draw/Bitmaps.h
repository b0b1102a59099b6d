// Bitmaps loaded from files with a palette for drawing them on palette devices.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "base/drawing/GdiTypes.h"

namespace qor {

inline constexpr int kPaletteEntries = 256;

// Loads the image file into bitmap and gives it a palette of 256 entries: for images of up to
// 8 bits per pixel their own colour table (the entries past its end black), for deeper ones
// the halftone palette. False, with an empty bitmap and palette, when the file cannot be
// loaded.
bool LoadBitmapWithPalette(const std::wstring& fileName, QImage& bitmap, std::vector<COLORREF>& palette);

// The halftone palette: the 6 × 6 × 6 colour cube (levels 0, 51, …, 255), then a grey ramp.
std::vector<COLORREF> HalftonePalette();

} // namespace qor
