// PNG files tuned for graphs: rows filtered by the row above (a row equal to the one above,
// most rows of a graph, becomes zeros at the cost of one comparison) and compressed at a fast
// level by libdeflate, at a fraction of the time a general-purpose writer spends choosing a
// filter for every row.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qor {

// The image (any format; stored as 8-bit RGB) as the bytes of a PNG file; empty when it
// could not be encoded.
QByteArray EncodePng(const QImage& image);
// Writes the image as a PNG file; false when the file could not be written.
bool WritePng(const QImage& image, const QString& fileName);

} // namespace qor
