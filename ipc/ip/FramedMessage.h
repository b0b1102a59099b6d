// The framed message format exchanged with the viewers and other programs: self-delimiting
// frames of a numeric matrix (type 1) or a text (type 2), little-endian throughout.
//
//   offset 0  "qor" and a zero byte       offset 4  int32 total length, header included
//   offset 8  int32 type
//   type 1:   int32 rows, int32 columns, then rows x columns binary64 values, column by column
//   type 2:   int32 character size (1: windows-1252, 2: UTF-16LE), the characters, a zero
//             character as terminator
//
// Received messages are tagged "qor" (a frame), "osc" (an OSC packet) or "unknown".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr int kFrameHeaderSize = 12;
inline constexpr int kNumericFrameHeaderSize = 20;
inline constexpr int kTextFrameHeaderSize = 16;
inline constexpr int kFrameTypeNumeric = 1;
inline constexpr int kFrameTypeText = 2;
// Frames announcing more bytes than this are refused rather than waited for.
inline constexpr std::int64_t kMaxFrameLength = 256LL << 20;

// The tags of received messages; TagName gives "qor", "osc" and "unknown".
enum class EMessageTag : int { Frame, Osc, Unknown };
const wchar_t* TagName(EMessageTag tag);

using Bytes = std::vector<std::uint8_t>;

// One received message: its bytes (a frame with its header) and its tag.
struct SIPMessage {
    Bytes bytes;
    EMessageTag tag = EMessageTag::Unknown;

    bool IsFrame() const { return tag == EMessageTag::Frame; }
    // Frame fields; 0 when absent.
    int GetType() const;
    int GetRows() const;
    int GetColumns() const;
};

std::int32_t ReadInt32LE(const std::uint8_t* p);
void WriteInt32LE(std::uint8_t* p, std::int32_t v);
std::int32_t ReadInt32BE(const std::uint8_t* p);
void WriteInt32BE(std::uint8_t* p, std::int32_t v);

// A type-2 frame of text: UTF-16LE when utf16, else windows-1252 (characters without a byte
// there become '?').
Bytes BuildTextFrame(std::wstring_view text, bool utf16);
// A type-1 frame of rows x columns values; value(row, column) gives each.
template <class Value> Bytes BuildNumericFrame(int rows, int columns, Value value);
// The same from rows x columns values stored column by column.
Bytes BuildNumericFrameFromColumns(int rows, int columns, const double* values);

// The text of a message for RECEIVE: the text of a type-2 frame, or the raw bytes of any
// other message (UTF-16LE when it has 4 bytes or more with bytes 1 and 3 zero, else
// windows-1252 up to the first zero byte). Type-1 frames and bad character sizes give "".
std::wstring DecodeMessageText(const SIPMessage& message);
// The values of a type-1 frame, column by column; false when the message is no valid one.
bool DecodeNumericFrame(const SIPMessage& message, int& rows, int& columns, std::vector<double>& values);
// "%s %d" (tag, length); frames add the type, type-1 frames rows and columns.
std::wstring DescribeMessage(const SIPMessage& message);

// Frame validation of a header already buffered (at least 12 bytes starting with a frame
// type): 0 when the frame is well formed, else a text saying why it is refused.
const wchar_t* CheckFrameHeader(const std::uint8_t* header, std::size_t buffered);

template <class Value> Bytes BuildNumericFrame(int rows, int columns, Value value)
{
    std::vector<double> values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            values[static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(r)]
                = value(r, c);
    return BuildNumericFrameFromColumns(rows, columns, values.data());
}

} // namespace qor
