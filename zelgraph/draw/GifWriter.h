// GIF files through giflib: an image reduced to at most 256 colours.
#pragma once

#include <QImage>
#include <QString>

namespace qor {

// Writes the image as a GIF file; false when the file could not be written.
bool WriteGif(const QImage& image, const QString& fileName);

} // namespace qor
