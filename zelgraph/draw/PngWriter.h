// PNG files through libpng, tuned for graphs: rows filtered by their left neighbour and zlib
// at a fast level, which keeps the flat areas of a graph small at a fraction of the time the
// general-purpose writer spends choosing a filter for every row.
#pragma once

#include <QImage>
#include <QString>

namespace qor {

// Writes the image (any format; stored as 8-bit RGB) as a PNG file; false when the file
// could not be written.
bool WritePng(const QImage& image, const QString& fileName);

} // namespace qor
