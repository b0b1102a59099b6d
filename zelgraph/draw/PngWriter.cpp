#include "zelgraph/draw/PngWriter.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <libdeflate.h>
#include <vector>

namespace qor {

namespace {

constexpr unsigned char kFilterUp = 2;

void PutBigEndian(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk: length, type, data and the CRC of type and data.
void PutChunk(std::vector<unsigned char>& out, const char (&type)[5], const unsigned char* data, std::size_t size)
{
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size)
        out.insert(out.end(), data, data + size);
    PutBigEndian(out, libdeflate_crc32(0, out.data() + typeAt, size + 4));
}

// A zlib stream of one deflate block with the fixed codes, whose only matches repeat the
// byte before (runs). Graph scanlines filtered by the row above are long runs of zeros with
// short stretches of other bytes, which this finds in one pass at memory speed, where a
// general matcher spends its time hashing every byte of the runs.
class RunLengthDeflater {
public:
    RunLengthDeflater()
    {
        m_out = {0x78, 0x01}; // 32 KiB window, no dictionary, fastest compression
        Put(1 | (1 << 1), 3); // the final block, fixed codes
    }

    // Appends bytes to the stream.
    void Add(const unsigned char* data, std::size_t size)
    {
        m_adler = libdeflate_adler32(m_adler, data, size);
        Reserve(size);
        std::size_t i = 0;
        while (i < size) {
            if (m_started) {
                const std::size_t run = RunLength(data + i, size - i, m_last);
                if (run >= 3) {
                    PutRun(run);
                    i += run;
                    continue;
                }
            }
            PutLiteral(data[i]);
            m_last = data[i];
            m_started = true;
            ++i;
        }
    }

    // Appends size copies of one byte.
    void AddRepeated(unsigned char byte, std::size_t size)
    {
        static const std::array<unsigned char, 4096> zeros {};
        if (byte == 0)
            for (std::size_t done = 0; done < size; done += zeros.size())
                m_adler = libdeflate_adler32(m_adler, zeros.data(), std::min(zeros.size(), size - done));
        else
            for (std::size_t k = 0; k < size; ++k)
                m_adler = libdeflate_adler32(m_adler, &byte, 1);
        Reserve(16);
        if (size && !(m_started && m_last == byte)) {
            PutLiteral(byte);
            m_last = byte;
            m_started = true;
            --size;
        }
        if (size >= 3) {
            Reserve(size / 258 * 2 + 16);
            PutRun(size);
        } else {
            for (std::size_t k = 0; k < size; ++k)
                PutLiteral(byte);
        }
    }

    // Ends the block and the stream; the stream's bytes.
    std::vector<unsigned char> Finish()
    {
        Reserve(16);
        PutSymbol(256);
        if (m_bitCount > 0)
            Put(0, (8 - m_bitCount % 8) % 8);
        Drain();
        for (int shift = 24; shift >= 0; shift -= 8)
            m_out.push_back(static_cast<unsigned char>(m_adler >> shift));
        return std::move(m_out);
    }

private:
    struct Code {
        std::uint32_t bits; // reversed, as written into the stream
        int length;
    };

    // The fixed literal/length codes.
    static const std::array<Code, 288>& FixedCodes()
    {
        static const std::array<Code, 288> codes = [] {
            std::array<Code, 288> table {};
            for (int symbol = 0; symbol < 288; ++symbol) {
                std::uint32_t code;
                int length;
                if (symbol < 144)
                    code = 0x30 + symbol, length = 8;
                else if (symbol < 256)
                    code = 0x190 + (symbol - 144), length = 9;
                else if (symbol < 280)
                    code = symbol - 256, length = 7;
                else
                    code = 0xC0 + (symbol - 280), length = 8;
                std::uint32_t reversed = 0;
                for (int b = 0; b < length; ++b)
                    reversed |= ((code >> b) & 1u) << (length - 1 - b);
                table[static_cast<std::size_t>(symbol)] = Code {reversed, length};
            }
            return table;
        }();
        return codes;
    }

    // The bytes from data on that equal value.
    static std::size_t RunLength(const unsigned char* data, std::size_t size, unsigned char value)
    {
        const std::uint64_t pattern = 0x0101010101010101ull * value;
        std::size_t n = 0;
        while (n + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + n, 8);
            if (const std::uint64_t diff = word ^ pattern) {
                const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
                return n + static_cast<std::size_t>(bit / 8);
            }
            n += 8;
        }
        while (n < size && data[n] == value)
            ++n;
        return n;
    }

    void Reserve(std::size_t inputBytes)
    {
        // At most 9 bits a byte, and room for the bits held back; the buffer grows by halves.
        const std::size_t need = m_out.size() + inputBytes * 9 / 8 + 32;
        if (need > m_out.capacity())
            m_out.reserve(std::max(need, m_out.capacity() + m_out.capacity() / 2));
    }

    void Put(std::uint32_t bits, int count)
    {
        m_bits |= static_cast<std::uint64_t>(bits) << m_bitCount;
        m_bitCount += count;
        if (m_bitCount >= 32)
            Drain();
    }

    void Drain()
    {
        while (m_bitCount >= 8) {
            m_out.push_back(static_cast<unsigned char>(m_bits));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }

    void PutSymbol(int symbol)
    {
        const Code& c = FixedCodes()[static_cast<std::size_t>(symbol)];
        Put(c.bits, c.length);
    }

    void PutLiteral(unsigned char byte) { PutSymbol(byte); }

    // A copy of the byte before, length 3 to 258, at distance 1.
    void PutMatch(int length)
    {
        static constexpr std::array<int, 29> kBase {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43,
            51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<int, 29> kExtra {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4,
            4, 4, 5, 5, 5, 5, 0};
        const auto at = std::upper_bound(kBase.begin(), kBase.end(), length) - kBase.begin() - 1;
        PutSymbol(257 + static_cast<int>(at));
        if (kExtra[static_cast<std::size_t>(at)])
            Put(static_cast<std::uint32_t>(length - kBase[static_cast<std::size_t>(at)]), kExtra[static_cast<std::size_t>(at)]);
        Put(0, 5); // distance code 0: distance 1
    }

    // A run of at least 3 copies of the last byte.
    void PutRun(std::size_t run)
    {
        while (run >= 3) {
            // Whole matches, the last one long enough that at most 2 bytes remain.
            std::size_t length = std::min<std::size_t>(run, 258);
            if (run - length > 0 && run - length < 3 && length == 258)
                length = run - 3;
            PutMatch(static_cast<int>(length));
            run -= length;
        }
        for (; run > 0; --run)
            PutLiteral(m_last);
    }

    std::vector<unsigned char> m_out;
    std::uint64_t m_bits = 0;
    int m_bitCount = 0;
    std::uint32_t m_adler = 1;
    unsigned char m_last = 0;
    bool m_started = false;
};

// The scanlines of the image as 8-bit RGB, each filtered by the row above: a row equal to the
// one above (most rows of a graph) is a run of zeros, known without filtering it.
std::vector<unsigned char> CompressedRows(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(w);
    const bool rgb32 = image.format() == QImage::Format_RGB32;
    const std::size_t sourceBytes = rgb32 ? sizeof(QRgb) * static_cast<std::size_t>(w) : rowBytes;
    std::vector<unsigned char> row(1 + rowBytes);
    row[0] = kFilterUp;
    RunLengthDeflater deflater;
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        const uchar* above = y > 0 ? image.constScanLine(y - 1) : nullptr;
        if (above && std::memcmp(line, above, sourceBytes) == 0) {
            deflater.AddRepeated(kFilterUp, 1);
            deflater.AddRepeated(0, rowBytes);
            continue;
        }
        unsigned char* out = row.data() + 1;
        if (rgb32) {
            const auto* p = reinterpret_cast<const QRgb*>(line);
            const auto* q = reinterpret_cast<const QRgb*>(above);
            for (int x = 0; x < w; ++x) {
                const QRgb a = p[x];
                const QRgb b = q ? q[x] : 0;
                out[3 * x] = static_cast<unsigned char>(qRed(a) - qRed(b));
                out[3 * x + 1] = static_cast<unsigned char>(qGreen(a) - qGreen(b));
                out[3 * x + 2] = static_cast<unsigned char>(qBlue(a) - qBlue(b));
            }
        } else {
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] = static_cast<unsigned char>(line[i] - (above ? above[i] : 0));
        }
        deflater.Add(row.data(), row.size());
    }
    return deflater.Finish();
}

} // namespace

QByteArray EncodePng(const QImage& image)
{
    if (image.isNull())
        return {};
    // Read directly: 32-bit RGB (what graphs are drawn into) and 8-bit RGB; others converted.
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB888
        ? image
        : image.convertToFormat(QImage::Format_RGB888);
    if (source.isNull())
        return {};
    const std::vector<unsigned char> compressed = CompressedRows(source);

    std::vector<unsigned char> png {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(compressed.size() + 64 + compressed.size() / (1 << 20) * 12);
    std::vector<unsigned char> header;
    PutBigEndian(header, static_cast<std::uint32_t>(source.width()));
    PutBigEndian(header, static_cast<std::uint32_t>(source.height()));
    // 8 bits per channel, truecolour, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header.data(), header.size());
    // Data chunks of at most 1 MiB each.
    constexpr std::size_t kChunk = std::size_t {1} << 20;
    for (std::size_t at = 0; at < compressed.size(); at += kChunk)
        PutChunk(png, "IDAT", compressed.data() + at, std::min(kChunk, compressed.size() - at));
    PutChunk(png, "IEND", nullptr, 0);
    return QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
}

bool WritePng(const QImage& image, const QString& fileName)
{
    const QByteArray data = EncodePng(image);
    if (data.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    return file.flush();
}

} // namespace qor
