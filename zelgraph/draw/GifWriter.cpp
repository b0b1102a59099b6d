#include "zelgraph/draw/GifWriter.h"

#include <QFile>
#include <gif_lib.h>
#include <memory>
#include <vector>

namespace qor {

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

// The GIF file's bytes in data; false when the image cannot be encoded.
bool EncodeGif(const QImage& image, QByteArray& data)
{
    if (image.isNull())
        return false;
    const QImage indexed
        = image.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither | Qt::ThresholdDither);
    const QList<QRgb> table = indexed.colorTable();
    if (indexed.isNull() || table.isEmpty() || table.size() > 256)
        return false;
    // The colour map has a power-of-two size of at least 2.
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;
    std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(mapSize, nullptr));
    if (!map)
        return false;
    for (int i = 0; i < mapSize; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType { static_cast<GifByteType>(qRed(c)),
            static_cast<GifByteType>(qGreen(c)), static_cast<GifByteType>(qBlue(c)) };
    }
    int error = 0;
    // Encoded in memory: giflib's own file opening creates files readable by their owner only.
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&data, AppendBytes, &error));
    if (!gif)
        return false;
    EGifSetGifVersion(gif.get(), true);
    const int w = indexed.width();
    const int h = indexed.height();
    if (EGifPutScreenDesc(gif.get(), w, h, 8, 0, map.get()) == GIF_ERROR
        || EGifPutImageDesc(gif.get(), 0, 0, w, h, false, nullptr) == GIF_ERROR)
        return false;
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const uchar* row = indexed.constScanLine(y);
        std::copy(row, row + w, line.begin());
        if (EGifPutLine(gif.get(), line.data(), w) == GIF_ERROR)
            return false;
    }
    GifFileType* raw = gif.release();
    return EGifCloseFile(raw, &error) == GIF_OK;
}

} // namespace

bool WriteGif(const QImage& image, const QString& fileName)
{
    QByteArray data;
    if (!EncodeGif(image, data))
        return false;
    // Created as every other picture file is, with the mode the umask leaves.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    return file.flush();
}

} // namespace qor
