#include "zelgraph/draw/PngWriter.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <libdeflate.h>
#include <queue>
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
void PutChunk(
    std::vector<unsigned char>& out, const char (&type)[5], const unsigned char* data, std::size_t size)
{
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size)
        out.insert(out.end(), data, data + size);
    PutBigEndian(out, libdeflate_crc32(0, out.data() + typeAt, size + 4));
}

// Code lengths of a Huffman code for the frequencies, none longer than limit; unused symbols
// get 0. At least two symbols get a code, so that every code is complete.
std::vector<int> HuffmanLengths(std::vector<std::uint32_t> freq, int limit)
{
    const std::size_t n = freq.size();
    std::vector<int> lengths(n, 0);
    std::size_t used = 0;
    for (std::uint32_t f : freq)
        used += f > 0;
    for (std::size_t s = 0; s < n && used < 2; ++s)
        if (freq[s] == 0) {
            freq[s] = 1;
            ++used;
        }
    for (;;) {
        // Nodes: the leaves, then the inner nodes as they are made; parent links give depths.
        std::vector<std::uint64_t> weight;
        std::vector<std::size_t> leafOf;
        std::vector<int> parent;
        using Item = std::pair<std::uint64_t, std::size_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        for (std::size_t s = 0; s < n; ++s)
            if (freq[s] > 0) {
                queue.emplace(freq[s], weight.size());
                weight.push_back(freq[s]);
                leafOf.push_back(s);
                parent.push_back(-1);
            }
        const std::size_t leaves = weight.size();
        while (queue.size() > 1) {
            const Item a = queue.top();
            queue.pop();
            const Item b = queue.top();
            queue.pop();
            const std::size_t node = weight.size();
            weight.push_back(a.first + b.first);
            parent.push_back(-1);
            parent[a.second] = static_cast<int>(node);
            parent[b.second] = static_cast<int>(node);
            queue.emplace(a.first + b.first, node);
        }
        // Inner nodes come after their children: depths from the root down.
        std::vector<int> depth(weight.size(), 0);
        for (std::size_t k = weight.size(); k-- > 0;)
            if (parent[k] >= 0)
                depth[k] = depth[static_cast<std::size_t>(parent[k])] + 1;
        int longest = 0;
        for (std::size_t k = 0; k < leaves; ++k) {
            lengths[leafOf[k]] = depth[k];
            longest = std::max(longest, depth[k]);
        }
        if (longest <= limit)
            return lengths;
        // Too deep: flatten the frequencies and build again.
        for (std::uint32_t& f : freq)
            if (f > 0)
                f = (f >> 1) | 1;
    }
}

// The canonical codes of the lengths, bit-reversed as deflate writes them.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths)
{
    std::array<std::uint32_t, 16> count {};
    for (int l : lengths)
        ++count[static_cast<std::size_t>(l)];
    count[0] = 0;
    std::array<std::uint32_t, 16> next {};
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int l = lengths[s];
        if (l == 0)
            continue;
        const std::uint32_t c = next[static_cast<std::size_t>(l)]++;
        std::uint32_t reversed = 0;
        for (int b = 0; b < l; ++b)
            reversed |= ((c >> b) & 1u) << (l - 1 - b);
        codes[s] = reversed;
    }
    return codes;
}

// A zlib stream of deflate blocks whose only matches repeat the byte before (runs), each
// block with Huffman codes made for its own symbols. Graph scanlines filtered by the row
// above are long runs of zeros with short stretches of other bytes, which this finds in one
// pass at memory speed, where a general matcher spends its time hashing every byte of the
// runs.
class RunLengthDeflater {
public:
    RunLengthDeflater()
    {
        m_out = { 0x78, 0x01 }; // 32 KiB window, no dictionary, fastest compression
        m_tokens.reserve(kBlockTokens);
    }

    // Appends bytes to the stream.
    void Add(const unsigned char* data, std::size_t size)
    {
        m_adler = libdeflate_adler32(m_adler, data, size);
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
        if (size && !(m_started && m_last == byte)) {
            PutLiteral(byte);
            m_last = byte;
            m_started = true;
            --size;
        }
        if (size >= 3)
            PutRun(size);
        else
            for (std::size_t k = 0; k < size; ++k)
                PutLiteral(byte);
    }

    // Ends the last block and the stream; the stream's bytes.
    std::vector<unsigned char> Finish()
    {
        EmitBlock(true);
        if (m_bitCount > 0)
            Put(0, (8 - m_bitCount % 8) % 8);
        Drain();
        for (int shift = 24; shift >= 0; shift -= 8)
            m_out.push_back(static_cast<unsigned char>(m_adler >> shift));
        return std::move(m_out);
    }

private:
    // Symbols of a block: a literal byte, or 256 + the length of a run at distance 1.
    static constexpr std::size_t kBlockTokens = 1 << 16;
    static constexpr std::array<int, 29> kLengthBase { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
    static constexpr std::array<int, 29> kLengthExtra { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3,
        3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };

    static std::size_t LengthCode(int length)
    {
        return static_cast<std::size_t>(
            std::upper_bound(kLengthBase.begin(), kLengthBase.end(), length) - kLengthBase.begin() - 1);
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
                const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                           : std::countl_zero(diff);
                return n + static_cast<std::size_t>(bit / 8);
            }
            n += 8;
        }
        while (n < size && data[n] == value)
            ++n;
        return n;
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

    void PutToken(std::uint16_t token)
    {
        m_tokens.push_back(token);
        if (m_tokens.size() >= kBlockTokens)
            EmitBlock(false);
    }

    void PutLiteral(unsigned char byte) { PutToken(byte); }

    // A run of at least 3 copies of the last byte.
    void PutRun(std::size_t run)
    {
        while (run >= 3) {
            // Whole matches, the last one long enough that at most 2 bytes remain.
            std::size_t length = std::min<std::size_t>(run, 258);
            if (run - length > 0 && run - length < 3)
                length = run - 3;
            PutToken(static_cast<std::uint16_t>(256 + length));
            run -= length;
        }
        for (; run > 0; --run)
            PutLiteral(m_last);
    }

    // Writes the collected symbols as one block with codes of their own.
    void EmitBlock(bool final)
    {
        std::vector<std::uint32_t> freq(286, 0);
        for (std::uint16_t t : m_tokens)
            ++freq[t < 256 ? t : 257 + LengthCode(t - 256)];
        freq[256] = 1;
        const std::vector<int> lengths = HuffmanLengths(freq, 15);
        const std::vector<std::uint32_t> codes = CanonicalCodes(lengths);
        std::size_t hlit = 286;
        while (hlit > 257 && lengths[hlit - 1] == 0)
            --hlit;
        // The code lengths, then the single distance code (distance 1) of one bit.
        std::vector<int> sequence(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(hlit));
        sequence.push_back(1);
        std::vector<std::uint32_t> clFreq(19, 0);
        for (int l : sequence)
            ++clFreq[static_cast<std::size_t>(l)];
        const std::vector<int> clLengths = HuffmanLengths(clFreq, 7);
        const std::vector<std::uint32_t> clCodes = CanonicalCodes(clLengths);
        static constexpr std::array<int, 19> kOrder { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2,
            14, 1, 15 };
        std::size_t hclen = 19;
        while (hclen > 4 && clLengths[static_cast<std::size_t>(kOrder[hclen - 1])] == 0)
            --hclen;

        // At most 15 + 5 + 1 bits a symbol, and the header.
        m_out.reserve(m_out.size() + m_tokens.size() * 3 + 512);
        Put(final ? 1 : 0, 1);
        Put(2, 2); // dynamic codes
        Put(static_cast<std::uint32_t>(hlit - 257), 5);
        Put(0, 5); // one distance code
        Put(static_cast<std::uint32_t>(hclen - 4), 4);
        for (std::size_t k = 0; k < hclen; ++k)
            Put(static_cast<std::uint32_t>(clLengths[static_cast<std::size_t>(kOrder[k])]), 3);
        for (int l : sequence)
            Put(clCodes[static_cast<std::size_t>(l)], clLengths[static_cast<std::size_t>(l)]);
        // Each symbol's bits at once: its code, a length's extra bits and the distance bit.
        std::array<std::uint32_t, 515> bits {};
        std::array<std::uint8_t, 515> count {};
        for (std::size_t t = 0; t < 256; ++t) {
            bits[t] = codes[t];
            count[t] = static_cast<std::uint8_t>(lengths[t]);
        }
        for (int length = 3; length <= 258; ++length) {
            const std::size_t at = LengthCode(length);
            const int codeLength = lengths[257 + at];
            const std::size_t t = 256 + static_cast<std::size_t>(length);
            bits[t] = codes[257 + at] | static_cast<std::uint32_t>(length - kLengthBase[at]) << codeLength;
            count[t] = static_cast<std::uint8_t>(codeLength + kLengthExtra[at] + 1); // distance 1: a 0 bit
        }
        Drain();
        std::size_t at = m_out.size();
        m_out.resize(at + m_tokens.size() * 3 + 8);
        unsigned char* out = m_out.data();
        std::uint64_t held = m_bits;
        int heldCount = m_bitCount;
        for (std::uint16_t t : m_tokens) {
            held |= static_cast<std::uint64_t>(bits[t]) << heldCount;
            heldCount += count[t];
            if (heldCount >= 32) {
                for (int k = 0; k < 4; ++k)
                    out[at++] = static_cast<unsigned char>(held >> (8 * k));
                held >>= 32;
                heldCount -= 32;
            }
        }
        m_out.resize(at);
        m_bits = held;
        m_bitCount = heldCount;
        Put(codes[256], lengths[256]);
        m_tokens.clear();
    }

    std::vector<unsigned char> m_out;
    std::vector<std::uint16_t> m_tokens;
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

    std::vector<unsigned char> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    png.reserve(compressed.size() + 64 + compressed.size() / (1 << 20) * 12);
    std::vector<unsigned char> header;
    PutBigEndian(header, static_cast<std::uint32_t>(source.width()));
    PutBigEndian(header, static_cast<std::uint32_t>(source.height()));
    // 8 bits per channel, truecolour, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), { 8, 2, 0, 0, 0 });
    PutChunk(png, "IHDR", header.data(), header.size());
    // Data chunks of at most 1 MiB each.
    constexpr std::size_t kChunk = std::size_t { 1 } << 20;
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
