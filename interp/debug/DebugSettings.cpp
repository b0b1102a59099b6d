/*
 * Turns the debugger's settings into bytes and back and keeps them in one file. Encoding and
 * decoding work purely in memory and mirror each other field by field, so a change of order on one
 * side must be made on the other. Saving encodes and hands the result to one atomic write; loading
 * collects the entire file first and then decodes it. The decoder fills a local copy and moves it
 * out at the end, so the caller's settings change on success alone.
 */
#include "interp/debug/DebugSettings.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>

#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

constexpr std::size_t kHeaderSize = 56;
// No path of the file system is longer; a larger record size marks a damaged file.
constexpr std::int32_t kMaxRecordSize = 4 + 2 * 32767;

// Shifting instead of copying memory puts the low byte first on any machine: 0xDB0101BD is written
// as BD 01 01 DB.
void PutI32(std::string& out, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

void PutPlacement(std::string& out, const SDebugPlacement& p)
{
    PutI32(out, static_cast<std::uint32_t>(p.left));
    PutI32(out, static_cast<std::uint32_t>(p.top));
    PutI32(out, static_cast<std::uint32_t>(p.width));
    PutI32(out, static_cast<std::uint32_t>(p.height));
}

// Reads little-endian words and checks every read against the end of the bytes.
class CByteReader {
public:
    explicit CByteReader(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    bool U32(std::uint32_t& value)
    {
        // m_at never passes the end, so the subtraction cannot wrap; a failed read leaves value
        // and position as they were.
        if (m_bytes.size() - m_at < 4)
            return false;
        value = 0;
        for (int k = 0; k < 4; ++k)
            value |= std::uint32_t(static_cast<unsigned char>(m_bytes[m_at + k])) << (8 * k);
        m_at += 4;
        return true;
    }
    bool I32(std::int32_t& value)
    {
        std::uint32_t raw = 0;
        if (!U32(raw))
            return false;
        value = static_cast<std::int32_t>(raw);
        return true;
    }
    bool Bytes(std::size_t count, std::string_view& out)
    {
        if (m_bytes.size() - m_at < count)
            return false;
        out = m_bytes.substr(m_at, count);
        m_at += count;
        return true;
    }
    bool Placement(SDebugPlacement& p) { return I32(p.left) && I32(p.top) && I32(p.width) && I32(p.height); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

} // namespace

std::string EncodeDebugSettings(const SDebugSettings& settings)
{
    std::string out;
    PutI32(out, kDebugSettingsMagic);
    // Bit 0 is the error flag and bit 1 the warning flag, so both together give 3; the decoder
    // tests the same bits.
    PutI32(out, (settings.breakOnError ? 1u : 0u) | (settings.breakOnWarning ? 2u : 0u));
    PutI32(out, settings.breakAtEnd ? 1 : 0);
    PutI32(out, settings.floatingTrace ? 1 : 0);
    PutI32(out, settings.liveTrace ? 1 : 0);
    PutI32(out, static_cast<std::uint32_t>(settings.view));
    PutPlacement(out, settings.debuggerPlacement);
    PutPlacement(out, settings.tracePlacement);
    for (const SBreakpoint& b : settings.breakpoints) {
        const std::string path = ToUtf16LE(b.path);
        // The size counts the value word and the path but not itself: a path of 3 UTF-16 units
        // takes 6 bytes and gives 10. It is at least 4, which leaves 0 free to close the list.
        PutI32(out, static_cast<std::uint32_t>(path.size() + 4));
        PutI32(out, b.value);
        out += path;
    }
    PutI32(out, 0);
    return out;
}

bool DecodeDebugSettings(std::string_view bytes, SDebugSettings& settings, std::wstring& reason)
{
    CByteReader reader(bytes);
    std::uint32_t magic = 0;
    if (!reader.U32(magic) || magic != kDebugSettingsMagic) {
        reason = L"not a debugger settings file";
        return false;
    }
    SDebugSettings read;
    std::int32_t flags = 0, atEnd = 0, floating = 0, live = 0;
    if (!reader.I32(flags) || !reader.I32(atEnd) || !reader.I32(floating) || !reader.I32(live)
        || !reader.I32(read.view) || !reader.Placement(read.debuggerPlacement)
        || !reader.Placement(read.tracePlacement)) {
        reason = L"the file ends within its header";
        return false;
    }
    read.breakOnError = (flags & 1) != 0;
    read.breakOnWarning = (flags & 2) != 0;
    read.breakAtEnd = atEnd != 0;
    read.floatingTrace = floating != 0;
    read.liveTrace = live != 0;
    for (;;) {
        std::int32_t size = 0;
        // Running out of bytes here is an error, since only a stored size of 0 ends the list; this
        // tells a cut-off file from a complete one.
        if (!reader.I32(size)) {
            reason = L"the breakpoint list has no end";
            return false;
        }
        if (size == 0)
            break;
        std::uint32_t value = 0;
        std::string_view path;
        // The range is tested first, so size - 4 cannot go negative and turn into a huge count in
        // the cast.
        if (size < 4 || size > kMaxRecordSize || !reader.U32(value)
            || !reader.Bytes(static_cast<std::size_t>(size - 4), path)) {
            reason = L"a breakpoint record is damaged";
            return false;
        }
        read.breakpoints.push_back({ FromUtf16(path, false), value });
    }
    settings = std::move(read);
    return true;
}

std::wstring DebugSettingsPath(std::wstring_view programFolder)
{
    std::wstring folder(programFolder);
    if (!IsWritableFolder(folder)) {
        folder = UserConfigFolder();
        // A failure to create the folder is ignored here; the path is returned regardless.
        std::error_code error;
        if (!folder.empty())
            std::filesystem::create_directories(ToFileSystemPath(folder), error);
    }
    return JoinPath(folder, kDebugSettingsName);
}

bool SaveDebugSettings(std::wstring_view path, const SDebugSettings& settings)
{
    return WriteFileAtomically(path, EncodeDebugSettings(settings)) == 0;
}

bool LoadDebugSettings(std::wstring_view path, SDebugSettings& settings, std::wstring& reason)
{
    CFile file;
    if (const int error = file.Open(path, O_RDONLY)) {
        reason = FormatW(L"cannot be read (errno %d)", error);
        return false;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const long long n = file.Read(buffer, sizeof buffer);
        if (n < 0) {
            reason = FormatW(L"cannot be read (errno %d)", errno);
            return false;
        }
        if (n == 0)
            break;
        // The count is passed because the bytes contain zeros, at which a plain C string would
        // end.
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return DecodeDebugSettings(bytes, settings, reason);
}

} // namespace qor
