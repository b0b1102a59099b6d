/*
 * Names byte order marks and writes text to an open descriptor in the encoding its file already
 * has. A file with the UTF-8 mark gets UTF-8; one without it gets code page 1252 as long as the
 * text fits, and is otherwise rewritten whole as UTF-8 with a mark, so that later calls find the
 * mark and simply write. The descriptor must therefore be readable as well as writable for the
 * conversion.
 */
#include "base/text/Encodings.h"

#include <cerrno>
#include <string>

#include <unistd.h>

namespace qor {

namespace {

struct MarkName {
    ByteOrderMark mark;
    const wchar_t* name;
};

constexpr MarkName kMarkNames[] = {
    { ByteOrderMark::Utf8, L"UTF-8" },
    { ByteOrderMark::Utf16LE, L"UTF-16LE" },
    { ByteOrderMark::Utf16BE, L"UTF-16BE" },
    { ByteOrderMark::Utf32LE, L"UTF-32LE" },
    { ByteOrderMark::Utf32BE, L"UTF-32BE" },
};

// A write may take only part of the bytes, so the rest is offered again until none is left; a
// failure can leave the first part written.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool ReadAllFrom(int fd, off_t offset, std::string& bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

enum class MarkState { Unreadable, Absent, Present };

// Reading the mark must not move the file position, so pread. A file that cannot be read
// is not written either: its encoding is unknown.
MarkState ReadUtf8Mark(int fd)
{
    char head[3];
    std::size_t have = 0;
    // A read may return fewer bytes than asked for. A file that ends before three bytes, an empty
    // one included, has no mark.
    while (have < sizeof head) {
        const ssize_t got = ::pread(fd, head + have, sizeof head - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return MarkState::Unreadable;
        if (got == 0)
            return MarkState::Absent;
        have += static_cast<std::size_t>(got);
    }
    return std::string_view(head, sizeof head) == kUtf8Bom ? MarkState::Present : MarkState::Absent;
}

// The whole file as UTF-8 with its mark, followed by text.
bool RewriteAsUtf8(int fd, std::wstring_view text)
{
    std::string old;
    if (!ReadAllFrom(fd, 0, old))
        return false;
    // The old bytes are all in memory before the file is cut. They are decoded and encoded anew,
    // since one byte above 127 becomes several: E9 turns into C3 A9.
    std::string content(kUtf8Bom);
    content += ToUtf8(FromCp1252(old));
    content += ToUtf8(text);
    // Truncate first so that a descriptor opened with O_APPEND writes from the start too.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    // Truncating does not move the file position; without the seek to 0 the content would land
    // after a gap of zero bytes.
    return WriteAll(fd, content);
}

} // namespace

const wchar_t* GetByteOrderMarkName(ByteOrderMark mark)
{
    for (const MarkName& row : kMarkNames)
        if (row.mark == mark)
            return row.name;
    return L"";
}

const wchar_t* DetectByteOrderMarkName(std::string_view bytes)
{
    return GetByteOrderMarkName(DetectByteOrderMark(bytes));
}

bool WriteUtf8Text(int fd, std::wstring_view text)
{
    if (fd < 0)
        return false;
    return WriteAll(fd, ToUtf8(text));
}

bool ConvertStreamToUtf8(int fd, std::wstring_view text)
{
    if (fd < 0)
        return false;
    const MarkState mark = ReadUtf8Mark(fd);
    if (mark == MarkState::Unreadable)
        return false;
    if (mark == MarkState::Present)
        return WriteAll(fd, ToUtf8(text));
    // Whether the text fits is settled before anything is written, so the file never holds both
    // encodings.
    bool fits = true;
    const std::string bytes = ToCp1252(text, &fits);
    if (fits)
        return WriteAll(fd, bytes);
    return RewriteAsUtf8(fd, text);
}

} // namespace qor
