/*
 * Builds frames from matrices and texts, checks frame headers, and turns received messages back
 * into values, text or a short description. CheckFrameHeader can judge a header before the rest of
 * the frame has arrived, while the decoders expect the message they are given to be complete.
 * Header fields pass through the little-endian helpers; matrix values are copied as they lie in
 * memory.
 */
#include "ipc/ip/FramedMessage.h"

#include <bit>
#include <cstring>

#include "platform/Text.h"
#include "platform/WideFormat.h"

namespace qor {

const wchar_t* TagName(EMessageTag tag)
{
    // Indexed by the value of EMessageTag, so the names must stay in the order of its members.
    static constexpr const wchar_t* kNames[] = { L"qor", L"osc", L"unknown" };
    return kNames[static_cast<int>(tag)];
}

std::int32_t ReadInt32LE(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; promoted to a signed int, a byte of 0x80
    // or more would reach the sign bit when shifted by 24. The bytes 01 02 00 00 give 513.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
        | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteInt32LE(std::uint8_t* p, std::int32_t v)
{
    // Shifting the unsigned copy writes negative numbers in two's complement: -2 becomes FE FF FF
    // FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        p[b] = static_cast<std::uint8_t>(u >> (8 * b));
}

std::int32_t ReadInt32BE(const std::uint8_t* p)
{
    // The same with the highest byte first: 00 00 02 01 gives 513.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8
        | static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24);
}

void WriteInt32BE(std::uint8_t* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        p[3 - b] = static_cast<std::uint8_t>(u >> (8 * b));
}

int SIPMessage::GetType() const
{
    // The size test covers the read of bytes 8 to 11. A frame cut short answers 0, which is
    // neither frame type.
    return IsFrame() && bytes.size() >= kFrameHeaderSize ? ReadInt32LE(&bytes[8]) : 0;
}

int SIPMessage::GetRows() const
{
    // GetType gives the numeric type for frames alone, so the tag needs no test of its own here.
    return GetType() == kFrameTypeNumeric && bytes.size() >= kNumericFrameHeaderSize ? ReadInt32LE(&bytes[12])
                                                                                     : 0;
}

int SIPMessage::GetColumns() const
{
    return GetType() == kFrameTypeNumeric && bytes.size() >= kNumericFrameHeaderSize ? ReadInt32LE(&bytes[16])
                                                                                     : 0;
}

// Values travel as little-endian binary64, which is this machine's own layout.
static_assert(std::endian::native == std::endian::little, "frames are copied as they lie in memory");

Bytes BuildNumericFrameFromColumns(int rows, int columns, const double* values)
{
    // Rows and columns must not be negative, as the casts would turn them into huge counts. A 2 x
    // 3 matrix makes a frame of 20 + 8 * 6 = 68 bytes.
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    Bytes frame(kNumericFrameHeaderSize + 8 * count, 0);
    frame[0] = 'q';
    frame[1] = 'o';
    frame[2] = 'r';
    WriteInt32LE(&frame[4], static_cast<std::int32_t>(frame.size()));
    WriteInt32LE(&frame[8], kFrameTypeNumeric);
    WriteInt32LE(&frame[12], rows);
    WriteInt32LE(&frame[16], columns);
    // An empty matrix may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(frame.data() + kNumericFrameHeaderSize, values, 8 * count);
    return frame;
}

Bytes BuildTextFrame(std::wstring_view text, bool utf16)
{
    const std::string body = utf16 ? ToUtf16LE(text) : ToCp1252(text);
    const int size = utf16 ? 2 : 1;
    // The zero fill supplies the header's fourth byte and the terminator, which is one character
    // of size bytes. "Hi" takes 16 + 2 + 1 = 19 bytes in windows-1252 and 16 + 4 + 2 = 22 in
    // UTF-16LE.
    Bytes frame(kTextFrameHeaderSize + body.size() + static_cast<std::size_t>(size), 0);
    frame[0] = 'q';
    frame[1] = 'o';
    frame[2] = 'r';
    WriteInt32LE(&frame[4], static_cast<std::int32_t>(frame.size()));
    WriteInt32LE(&frame[8], kFrameTypeText);
    WriteInt32LE(&frame[12], size);
    std::memcpy(frame.data() + kTextFrameHeaderSize, body.data(), body.size());
    return frame;
}

namespace {

// 8-bit text up to the first zero byte.
std::wstring Narrow(const std::uint8_t* p, std::size_t n)
{
    // Without a zero byte memchr gives null, and all n bytes are the text.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, n));
    return FromCp1252(
        std::string_view(reinterpret_cast<const char*>(p), end ? static_cast<std::size_t>(end - p) : n));
}

// UTF-16LE up to the first zero unit.
std::wstring Wide(const std::uint8_t* p, std::size_t n)
{
    std::size_t units = 0;
    // Both bytes of a unit must lie within n, so an odd last byte is dropped: n = 5 gives at most
    // 2 units. Only a unit with both bytes zero ends the text.
    while (2 * units + 1 < n && (p[2 * units] || p[2 * units + 1]))
        ++units;
    return FromUtf16LE(std::string_view(reinterpret_cast<const char*>(p), 2 * units));
}

} // namespace

std::wstring DecodeMessageText(const SIPMessage& message)
{
    const Bytes& b = message.bytes;
    if (message.IsFrame()) {
        if (message.GetType() != kFrameTypeText || b.size() < kTextFrameHeaderSize)
            return {};
        const std::uint8_t* text = b.data() + kTextFrameHeaderSize;
        const std::size_t n = b.size() - kTextFrameHeaderSize;
        switch (ReadInt32LE(&b[12])) {
        case 1:
            return Narrow(text, n);
        case 2:
            return Wide(text, n);
        default:
            return {};
        }
    }
    // 48 00 69 00 is read as "Hi" this way; as 8-bit text it would end after the "H".
    if (b.size() >= 4 && b[1] == 0 && b[3] == 0)
        return Wide(b.data(), b.size());
    return Narrow(b.data(), b.size());
}

bool DecodeNumericFrame(const SIPMessage& message, int& rows, int& columns, std::vector<double>& values)
{
    // CheckFrameHeader returns a text when it refuses, so a non-null result means failure. The
    // outputs are set only after both tests, so a refused message leaves them as they were.
    if (message.GetType() != kFrameTypeNumeric
        || CheckFrameHeader(message.bytes.data(), message.bytes.size()))
        return false;
    rows = message.GetRows();
    columns = message.GetColumns();
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    values.resize(count);
    if (count > 0)
        std::memcpy(values.data(), message.bytes.data() + kNumericFrameHeaderSize, 8 * count);
    return true;
}

// A 2 x 3 matrix frame gives "qor 68 1 2 3".
std::wstring DescribeMessage(const SIPMessage& message)
{
    const int length = static_cast<int>(message.bytes.size());
    if (!message.IsFrame())
        return FormatW(L"%s %d", TagName(message.tag), length);
    const int type = message.GetType();
    if (type == kFrameTypeNumeric)
        return FormatW(
            L"%s %d %d %d %d", TagName(message.tag), length, type, message.GetRows(), message.GetColumns());
    return FormatW(L"%s %d %d", TagName(message.tag), length, type);
}

const wchar_t* CheckFrameHeader(const std::uint8_t* header, std::size_t buffered)
{
    if (buffered < kFrameHeaderSize)
        return L"frame header incomplete";
    const std::int64_t total = ReadInt32LE(header + 4);
    const int type = ReadInt32LE(header + 8);
    // A negative length passes this test and is refused below by the minimum length of its type.
    if (total > kMaxFrameLength)
        return L"frame length too large";
    if (type == kFrameTypeNumeric) {
        if (total < kNumericFrameHeaderSize)
            return L"frame length invalid";
        if (buffered < kNumericFrameHeaderSize)
            return nullptr; // rows and columns are checked once they are here
        const std::int64_t rows = ReadInt32LE(header + 12);
        const std::int64_t columns = ReadInt32LE(header + 16);
        const std::int64_t values = (total - kNumericFrameHeaderSize) / 8;
        // The announced length must hold exactly rows x columns values. A total of 68 leaves 48
        // bytes, or 6 values: 2 x 3 passes, as 6 / 3 = 2 without remainder, and 4 x 2 fails, as 6
        // / 2 = 3. Zero columns cannot be divided by, so they are accepted only with zero rows and
        // no values: 0 x 0 and 0 x 3 pass, 2 x 0 does not.
        if (rows < 0 || columns < 0 || (total - kNumericFrameHeaderSize) % 8 != 0
            || (columns == 0 ? values != 0 || rows != 0 : rows != values / columns || values % columns != 0))
            return L"frame rows and columns do not match its length";
        return nullptr;
    }
    if (type == kFrameTypeText) {
        // The shortest text frame is an empty 8-bit text, header and terminator, 17 bytes. The 18
        // bytes that UTF-16LE needs are checked once the character size is here.
        if (total < kTextFrameHeaderSize + 1)
            return L"frame length invalid";
        if (buffered < kTextFrameHeaderSize)
            return nullptr;
        const int size = ReadInt32LE(header + 12);
        if ((size != 1 && size != 2) || total < kTextFrameHeaderSize + size)
            return L"frame character size invalid";
        return nullptr;
    }
    return L"frame type invalid";
}

} // namespace qor
