/*
 * Brings script text from a descriptor, a path or table entries into one wide string and cuts such
 * text into line lists. ReadSourceFile opens the path and hands the descriptor to
 * ReadSourceFileText, which reads and decodes it; ReadSourceTable builds the same kind of text
 * from entries. Text that begins with kLibrarySignature is meant for SplitLibraryText, other text
 * for SplitSourceLines. The readers post the reason for a failure before they return an empty
 * optional, while SplitSourceLines returns null and leaves the message to its caller.
 */
#include "runtime/macro/SourceText.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/codes/ErrorCodes.h"
#include "base/shell/IdList.h"
#include "base/text/FilePaths.h"
#include "base/text/MsgString.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"
#include "runtime/macro/FileDescriptor.h"

namespace qor {

namespace {

constexpr wchar_t kBackquote = L'`';

void SetCode(int* code, int value)
{
    if (code)
        *code = value;
}

// Reads exactly size bytes from the start of the file; false on an error or early end.
bool ReadWhole(int fd, std::string& bytes, std::size_t size)
{
    bytes.resize(size);
    std::size_t have = 0;
    while (have < size) {
        // pread takes its own offset, so the descriptor's position neither matters nor moves. A
        // result of 0 before size bytes are in means the file ended early and counts as a failure;
        // an interrupted call is repeated.
        const ssize_t got = ::pread(fd, bytes.data() + have, size - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::wstring> Decode(const std::string& bytes, int decodeMode)
{
    if (decodeMode == kDecodeUtf8) {
        std::string_view view(bytes);
        // Left in, the mark would stand before the first character of line one, and a section
        // header there would no longer begin with '['.
        if (view.starts_with(kUtf8Bom))
            view.remove_prefix(kUtf8Bom.size());
        return FromUtf8(view);
    }
    return DecodeTextBytes(bytes);
}

} // namespace

void PostLogLine(CMsgString& log, std::wstring_view line)
{
    // Overwrites whatever the log text held, so a line still being put together must be posted
    // before this is called.
    log.Text().assign(line);
    log.Post();
}

std::optional<std::wstring> ReadSourceFileText(int fd, int decodeMode, CMsgString& log, int* code)
{
    struct stat info { };
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        PostLogLine(log, L"read file failed");
        SetCode(code, kUnexpectedEndOfFile);
        return std::nullopt;
    }
    // Sizes are 32-bit in the file formats this reads.
    if (info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) >= (std::uint64_t { 1 } << 32)) {
        // An empty file ends here as well; 4294967295 bytes is the largest size let through.
        PostLogLine(log, L"file has a size problem");
        SetCode(code, kFileTooLarge);
        return std::nullopt;
    }
    try {
        // Sized from the file, so the allocation can fail for a large one; the handler below turns
        // that into a log line and kOutOfMemory.
        std::string bytes;
        if (!ReadWhole(fd, bytes, static_cast<std::size_t>(info.st_size))) {
            PostLogLine(log, L"read file failed");
            SetCode(code, kUnexpectedEndOfFile);
            return std::nullopt;
        }
        std::optional<std::wstring> text = Decode(bytes, decodeMode);
        if (!text) {
            PostLogLine(log, L"code buffer allocation failed");
            PostLogLine(log, L"unsupported byte order mark");
            SetCode(code, kBadByteOrderMark);
        }
        return text;
    } catch (const std::bad_alloc&) {
        PostLogLine(log, L"code buffer allocation failed");
        SetCode(code, kOutOfMemory);
        return std::nullopt;
    }
}

std::optional<std::wstring> ReadSourceFile(std::wstring_view name, CMsgString& log, int* code)
{
    const std::wstring shown(name);
    PostLogLine(log, FormatW(L"load sources from file '%s'", shown.c_str()));
    CFileDescriptor file(name, O_RDONLY);
    if (!file.IsOpen()) {
        PostLogLine(log, FormatW(L"open file '%s' failed", shown.c_str()));
        SetCode(code, kFileNotFound);
        return std::nullopt;
    }
    return ReadSourceFileText(file.Get(), kDecodeByMark, log, code);
}

std::optional<std::wstring> ReadSourceTable(std::span<const std::wstring> entryTexts, CMsgString& log)
{
    PostLogLine(log, L"load sources from shell-table");
    try {
        std::wstring text;
        for (const std::wstring& entry : entryTexts) {
            if (entry.empty())
                continue;
            text += entry;
            // Keeps the last line of one entry apart from the first of the next: "A", "" and "B"
            // give "A\nB\n". An entry that ends in a single backquote is joined to the next one by
            // SplitSourceLines.
            text += L'\n';
        }
        if (text.empty()) {
            PostLogLine(log, L"code table is empty");
            return std::nullopt;
        }
        return text;
    } catch (const std::bad_alloc&) {
        PostLogLine(log, L"code buffer allocation failed");
        return std::nullopt;
    }
}

std::unique_ptr<CIdList> SplitSourceLines(std::wstring_view text)
{
    auto lines = std::make_unique<CIdList>(true);
    std::wstring line;
    bool escaped = false;
    bool joined = false; // the logical line already spans a line end
    std::uint32_t number = 0;
    auto store = [&] {
        lines->Add(line.empty() ? L" " : line.c_str(), nullptr, number++);
        line.clear();
        joined = false;
    };
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c != L'\r' && c != L'\n') {
            line += c;
            // Backquotes cancel in pairs: after two in a row escaped is false again and the line
            // end is an ordinary one. Any other character clears it too.
            escaped = c == kBackquote ? !escaped : false;
            continue;
        }
        // CR LF counts as one line end, and so does a CR or LF alone.
        if (c == L'\r' && i + 1 < n && text[i + 1] == L'\n')
            ++i;
        if (escaped) {
            // The backquote and the line end vanish; a blank line keeps the physical line's place.
            line.pop_back();
            lines->Add(L" ", nullptr, number++);
            escaped = false;
            joined = true;
            continue;
        }
        store();
    }
    if (escaped)
        return nullptr;
    if (!line.empty() || joined)
        store();
    if (lines->IsEmpty())
        return nullptr;
    return lines;
}

std::unique_ptr<CIdList> SplitLibraryText(std::wstring_view text, CIdList& codeLines, CMsgString& log)
{
    auto raw = std::make_unique<CIdList>(true);
    std::size_t pos = kLibrarySignature.size();
    std::uint32_t number = 0;
    while (pos < text.size()) {
        // A last string without its terminating zero is dropped, and an empty string ends the
        // library even when more text follows.
        const std::size_t end = text.find(L'\0', pos);
        if (end == std::wstring_view::npos || end == pos)
            break;
        const std::wstring line(text.substr(pos, end - pos));
        ++number;
        codeLines.Add(line.c_str(), nullptr, number);
        raw->Add(line.c_str(), nullptr, number);
        pos = end + 1;
    }
    PostLogLine(log, FormatW(L"%d code lines loaded", static_cast<int>(number)));
    return raw;
}

} // namespace qor
