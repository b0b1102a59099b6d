/*
 * Turns one source file into preprocessed code lines and appends them to a library file.
 * AddSourceToLibrary reads, splits and scans the source before it opens the library, so a source
 * that fails neither creates nor changes the file. An existing file must then show the signature,
 * PrepareLibraryEnd makes its end ready for more lines, and the code lines follow, each with its
 * 0, before the closing 0. The steps share one descriptor, whose file offset has to stand at the
 * end before the first line goes out.
 */
#include "runtime/macro/Library.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/shell/IdList.h"
#include "base/text/Encodings.h"
#include "base/text/MsgString.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"
#include "runtime/macro/FileDescriptor.h"
#include "runtime/macro/Preprocessor.h"
#include "runtime/macro/SourceText.h"

namespace qor {

namespace {

constexpr std::string_view kSignatureBytes = "QORBCL";

// The first bytes of the file, at most count of them.
std::optional<std::string> ReadHead(int fd, std::size_t count)
{
    std::string head(count, '\0');
    std::size_t have = 0;
    while (have < count) {
        // The explicit offset lets a short read resume where it stopped and leaves the
        // descriptor's own file offset alone.
        const ssize_t got = ::pread(fd, head.data() + have, count - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        // A file shorter than count is no error: the head comes back cut to what was read.
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    head.resize(have);
    return head;
}

// A library begins with the signature, in UTF-8 after the byte-order mark once the file
// has been converted.
bool HasSignature(std::string_view head)
{
    if (head.starts_with(kUtf8Bom))
        head.remove_prefix(kUtf8Bom.size());
    return head.starts_with(kSignatureBytes);
}

// Prepares the end of the library for appending: a new or empty file gets the signature,
// an existing library loses its final 0 byte so that the new lines continue the list.
bool PrepareLibraryEnd(int fd, off_t size)
{
    // The write moves the offset past the signature, so the first code line follows directly; a
    // short write counts as failure.
    if (size == 0)
        return ::write(fd, kSignatureBytes.data(), kSignatureBytes.size())
            == static_cast<ssize_t>(kSignatureBytes.size());
    char last = 1;
    if (::pread(fd, &last, 1, size - 1) != 1)
        return false;
    // A library ending "A 0 B 0 0" is cut to "A 0 B 0": the last line keeps its own terminator.
    if (last == '\0' && ::ftruncate(fd, size - 1) != 0)
        return false;
    // Neither pread nor ftruncate moves the file offset, so it still stands at 0 and has to be set
    // to the new end.
    return ::lseek(fd, 0, SEEK_END) >= 0;
}

// Works on the list it is given, so a caller's shared list keeps the change. The loop removes
// repeated QORDEBUG entries too.
void AddReleaseSymbols(CIdList& symbols)
{
    while (SIdNode* node = symbols.Find(L"QORDEBUG"))
        symbols.Remove(node);
    if (!symbols.Find(L"QORRELEASE"))
        symbols.Add(L"QORRELEASE", nullptr, 0);
}

} // namespace

bool AddSourceToLibrary(
    std::wstring_view sourceName, std::wstring_view libraryName, CIdList* symbols, CMsgString* log)
{
    CMsgString quiet;
    CMsgString& out = log ? *log : quiet;
    const std::wstring source(sourceName);
    const std::wstring library(libraryName);

    const std::optional<std::wstring> text = ReadSourceFile(source, out, nullptr);
    if (!text)
        return false;
    std::unique_ptr<CIdList> rawLines = SplitSourceLines(*text);
    if (!rawLines) {
        PostLogLine(out, L"source text holds no lines or ends in an escape character");
        return false;
    }
    CIdList ownSymbols(true);
    CIdList& names = symbols ? *symbols : ownSymbols;
    AddReleaseSymbols(names);
    CIdList codeLines(true);
    CIdList includes(true);
    if (!ScanSourceLines(
            source, *rawLines, codeLines, names, includes, 0, GetSourceFolder(source), out, true))
        return false;

    PostLogLine(out, FormatW(L"add source file '%s' to library '%s'", source.c_str(), library.c_str()));
    CFileDescriptor file(library, O_RDWR | O_CREAT);
    if (!file.IsOpen()) {
        PostLogLine(out, FormatW(L"open/create library file '%s' failed", library.c_str()));
        return false;
    }
    struct stat info { };
    if (::fstat(file.Get(), &info) != 0) {
        PostLogLine(out, FormatW(L"open/create library file '%s' failed", library.c_str()));
        return false;
    }
    if (info.st_size > 0) {
        const std::optional<std::string> head
            = ReadHead(file.Get(), kUtf8Bom.size() + kSignatureBytes.size());
        if (!head || !HasSignature(*head)) {
            PostLogLine(out, FormatW(L"'%s' is not a library file", library.c_str()));
            return false;
        }
    }
    if (!PrepareLibraryEnd(file.Get(), info.st_size)) {
        PostLogLine(out, FormatW(L"open/create library file '%s' failed", library.c_str()));
        return false;
    }
    // The 0 is put into the string itself, so that the terminator goes through the same encoding
    // step as the line.
    for (const SIdNode* node = codeLines.GetHead(); node; node = node->next) {
        std::wstring line(node->Name());
        line += L'\0';
        if (!ConvertStreamToUtf8(file.Get(), line))
            return false;
    }
    return ConvertStreamToUtf8(file.Get(), std::wstring(1, L'\0'));
}

} // namespace qor
