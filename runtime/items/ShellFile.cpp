// CShellFile: construction and destruction, the file information, the file-system
// operations, the folder search of LIST items, the line reader and writer of TEXT items and
// the change flag.
#include "runtime/items/ShellFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/codes/ErrorCodes.h"
#include "base/text/Encodings.h"
#include "base/text/FilePaths.h"
#include "base/text/TextUtils.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"
#include "runtime/items/ExtMarkup.h"
#include "runtime/items/XmlDocType.h"
#include "runtime/macro/Preprocessor.h"

namespace qor {

namespace {

// The chunk size bounds the memory a copy needs, since CopyTo holds one chunk at a time whatever
// the length of the file.
constexpr std::size_t kCopyChunk = 16384;

struct SKindName {
    std::uint32_t kind;
    const wchar_t* name;
};

// KIND_FILE is 0, so an item whose construction failed, and whose kind word is therefore 0, is
// named FILE as well.
constexpr std::array<SKindName, 7> kKindNames = { {
    { CShellFile::KIND_FILE, L"FILE" },
    { CShellFile::KIND_LIST, L"LIST" },
    { CShellFile::KIND_TEXT, L"TEXT" },
    { CShellFile::KIND_BINARY, L"BINARY" },
    { CShellFile::KIND_SECTION, L"SECTION" },
    { CShellFile::KIND_XML, L"XML" },
    { CShellFile::KIND_GDX, L"GDX" },
} };

int CodeOfErrno(int error)
{
    return MapFileExceptionCause(FileExceptionCauseFromErrno(error));
}

// The native absolute path of a script path; false for a drive letter or an empty path.
bool NativePath(std::wstring_view scriptPath, std::wstring& native)
{
    if (scriptPath.empty() || ScriptPathToNative(scriptPath, native) != 0 || native.empty())
        return false;
    // The path is made absolute so that SplitPath finds a folder part even for a bare file name,
    // and MakePath can build the full path again from the parts.
    native = AbsolutePath(native);
    return true;
}

// The file system's times: the birth time where the file system keeps one, else the time of
// the last status change.
bool StatPath(const std::wstring& native, struct statx& info)
{
    // Without AT_SYMLINK_NOFOLLOW a symbolic link is followed: times, size and type are those of
    // its target, and a link whose target is gone counts as a failure.
    return ::statx(AT_FDCWD, ToFileSystemPath(native).c_str(), AT_STATX_SYNC_AS_STAT,
               STATX_BASIC_STATS | STATX_BTIME, &info)
        == 0;
}

bool Exists(const std::wstring& native)
{
    // lstat looks at the entry itself, so a symbolic link with a missing target still counts as
    // existing and RenameTo refuses to put a file in its place.
    struct stat info { };
    return ::lstat(ToFileSystemPath(native).c_str(), &info) == 0;
}

} // namespace

// Each kind sets its kind word first and drops it to 0 when opening or loading fails. A plain FILE
// item takes the default branch and keeps 0 too, and its path is not read here, so a kind word of
// 0 does not by itself mean failure.
CShellFile::CShellFile(CItemOwner* shell, std::uint32_t flags, std::wstring_view path, int& code)
    : CShellItem(shell)
    , m_utf8((flags & FLAG_UTF8) != 0)
    , m_continuation((flags & FLAG_CONTINUATION) != 0)
    , m_preprocess((flags & FLAG_PREPROCESS) != 0)
    , m_exclusive((flags & FLAG_EXCLUSIVE) != 0)
{
    code = 0;
    const std::uint32_t kind = flags & KIND_MASK;
    const std::uint32_t mode = flags & MODE_MASK;
    switch (kind) {
    case KIND_LIST:
        m_kindAndMode = KIND_LIST;
        break;
    case KIND_TEXT:
        // The kind has to be in the word before OpenText runs, because OpenText adds the mode bits
        // to it; set afterwards, it would wipe them out.
        m_kindAndMode = KIND_TEXT;
        if (!path.empty())
            OpenText(path, mode, code);
        // The information is read after the opening, so that a file just created by a write or
        // append mode is there to be described. An empty path leaves m_file closed and ends here
        // as well.
        if (!m_file.IsOpen() || !ReadFileInfo(path))
            m_kindAndMode = 0;
        break;
    case KIND_BINARY:
        m_lastBlock = -1;
        m_kindAndMode = KIND_BINARY;
        if (!path.empty() && OpenBinary(path, mode, code)) {
            if (!ReadFileInfo(path) || !m_data.AttachOpen(&m_file))
                m_kindAndMode = 0;
        } else {
            m_kindAndMode = 0;
        }
        break;
    case KIND_SECTION:
        if (path.empty())
            break;
        // A section file need not exist yet: when its information cannot be read, SplitPath still
        // stores the parts of the path, while m_hasInfo stays false.
        if (!ReadFileInfo(path))
            SplitPath(path);
        ReadSections(code);
        m_kindAndMode = KIND_SECTION;
        break;
    case KIND_XML:
        m_kindAndMode = KIND_XML;
        m_document = std::make_unique<CExtMarkup>(m_exclusive);
        if (!path.empty()) {
            if (!ReadFileInfo(path))
                SplitPath(path);
            if (!XMLLoad(path, code))
                m_kindAndMode = 0;
        }
        break;
    default:
        break;
    }
}

// The kind word is set last, so each early exit leaves it 0. Unlike the other constructor, this
// one reports a file that cannot be opened with kBadPath too, not with a code taken from errno.
CShellFile::CShellFile(CItemOwner* shell, std::uint32_t flags, std::wstring_view path, int kind, int values,
    int records, int& code)
    : CShellItem(shell)
    , m_utf8((flags & FLAG_UTF8) != 0)
    , m_continuation((flags & FLAG_CONTINUATION) != 0)
    , m_preprocess((flags & FLAG_PREPROCESS) != 0)
{
    code = 0;
    std::wstring native;
    // Without MODE_TRUNCATE an existing file keeps its content; O_CREAT matters only when there is
    // none.
    const int openFlags = O_RDWR | O_CREAT | ((flags & MODE_TRUNCATE) ? O_TRUNC : 0);
    if (!NativePath(path, native) || m_file.Open(native, openFlags) != 0
        || !m_data.Attach(&m_file, kind, values, records)) {
        code = kBadPath;
        m_file.Close();
        return;
    }
    ReadFileInfo(path);
    m_lastBlock = 0;
    m_kindAndMode = KIND_GDX | MODE_WRITE;
}

CShellFile::~CShellFile()
{
    // Changed sections are written first, while the lines, the kept chunks and the path parts are
    // all still in place.
    if (m_sectionsChanged && IsKind(KIND_SECTION))
        WriteSections();
    CloseFind();
    m_document.reset();
    if (m_nShare.load() != 0)
        ReportRuntimeError(FormatW(L"Internal error: %ls decomposing with m_nShare=%d (should be 0). ",
                               Describe().c_str(), m_nShare.load())
            + kRuntimeErrorSuppressSentence);
    // m_data was handed a pointer to m_file and is declared before it, so m_file is destroyed
    // first. Detaching here ends the link while the file object still lives.
    m_data.Detach();
}

bool CShellFile::OpenText(std::wstring_view path, std::uint32_t mode, int& code)
{
    std::wstring native;
    if (!NativePath(path, native)) {
        code = kBadPath;
        return false;
    }
    int error = 0;
    switch (mode) {
    case MODE_READ:
        error = m_file.Open(native, O_RDONLY);
        if (error == 0) {
            // Reading works on memory: the whole file goes through the preprocessor into m_text
            // now, and ReadLine later cuts its lines from there.
            if (PreprocessTextFile(
                    m_file.Get(), m_text, m_continuation, m_preprocess, m_utf8 ? 1 : 0, &code)) {
                m_kindAndMode |= MODE_READ;
                return true;
            }
            // The constructor judges success by m_file.IsOpen(), so a file whose preprocessing
            // failed must not stay open.
            m_file.Close();
            return false;
        }
        break;
    case MODE_WRITE:
        // Writing opens for reading too, because WriteEncodedText looks at the first bytes of the
        // file and may have to read all of it back.
        error = m_file.Open(native, O_RDWR | O_CREAT | O_TRUNC);
        break;
    case MODE_APPEND:
        // The end is sought once, at the opening; O_APPEND is not set, so later writes go on from
        // the file position.
        error = m_file.Open(native, O_RDWR | O_CREAT);
        if (error == 0)
            m_file.Seek(0, SEEK_END);
        break;
    default:
        return false;
    }
    if (error != 0) {
        code = CodeOfErrno(error);
        return false;
    }
    m_kindAndMode |= mode;
    return true;
}

bool CShellFile::OpenBinary(std::wstring_view path, std::uint32_t mode, int& code)
{
    std::wstring native;
    if (!NativePath(path, native)) {
        code = kBadPath;
        return false;
    }
    // MODE_TRUNCATE is taken out before the comparison: mode 10 (write 2 + truncate 8) gives 2 and
    // opens for writing with O_TRUNC. Mode 8 alone gives 0, so the file is opened read-only and is
    // not truncated. MODE_APPEND opens read-only as well.
    const bool write = (mode & MODE_MASK & ~MODE_TRUNCATE) == MODE_WRITE;
    const int flags = write ? O_RDWR | O_CREAT | ((mode & MODE_TRUNCATE) ? O_TRUNC : 0) : O_RDONLY;
    if (int error = m_file.Open(native, flags)) {
        code = CodeOfErrno(error);
        return false;
    }
    // The truncate bit is not kept: it concerns the opening alone, and the kind word records just
    // how the file may be used.
    m_kindAndMode |= write ? MODE_WRITE : MODE_READ;
    return true;
}

std::wstring CShellFile::Describe() const
{
    std::wstring kind;
    GetKindName(kind);
    return FormatW(L"CShellFile %p, %ls (filename \"%ls\", path \"%ls\"), usage count %d",
        static_cast<const void*>(this), kind.c_str(), m_name.c_str(), MakePath().c_str(), m_nShare.load());
}

void CShellFile::GetKindName(std::wstring& text) const
{
    // When no row matches, text stays as the caller passed it.
    for (const SKindName& row : kKindNames)
        if (row.kind == GetKind())
            text = row.name;
}

// ---- file information --------------------------------------------------------------------

void CShellFile::ResetInfo()
{
    m_hasInfo = false;
}

// Fills the path parts and leaves m_hasInfo alone. "/data/run.tar.gz" becomes directory "/data",
// name "run.tar" and extension "gz"; "/readme" has an empty directory, from which MakePath builds
// "/readme" again.
bool CShellFile::SplitPath(std::wstring_view path)
{
    std::wstring native;
    if (!NativePath(path, native))
        return false;
    const std::size_t slash = native.rfind(L'/');
    m_drive.clear();
    m_directory = slash == std::wstring::npos ? std::wstring() : native.substr(0, slash);
    const std::wstring file = slash == std::wstring::npos ? native : native.substr(slash + 1);
    // A leading dot belongs to the name (".profile" has no extension).
    const std::size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0) {
        m_name = file;
        m_extension.clear();
    } else {
        m_name = file.substr(0, dot);
        m_extension = file.substr(dot + 1);
    }
    return true;
}

std::wstring CShellFile::MakePath() const
{
    std::wstring path = m_directory + L'/' + m_name;
    if (!m_extension.empty())
        path += L'.' + m_extension;
    return path;
}

bool CShellFile::ReadFileInfo(std::wstring_view path)
{
    // Cleared before anything can fail, so the getters give empty texts after a failure. The path
    // parts of an earlier success stay behind, which is why MakePath should be relied on only
    // after this method has returned true.
    m_hasInfo = false;
    std::wstring native;
    struct statx info { };
    if (!NativePath(path, native) || !StatPath(native, info))
        return false;
    // The parts must be split before the attributes are worked out, since the hidden test below
    // looks at m_name.
    SplitPath(path);
    const auto seconds = [](const struct statx_timestamp& t) { return static_cast<std::int64_t>(t.tv_sec); };
    m_created = (info.stx_mask & STATX_BTIME) ? seconds(info.stx_btime) : seconds(info.stx_ctime);
    m_modified = seconds(info.stx_mtime);
    m_accessed = seconds(info.stx_atime);
    m_size = info.stx_size;
    m_attributes = 0;
    const mode_t type = info.stx_mode & S_IFMT;
    // Whatever is neither a folder nor a regular file, such as a device, a socket or a pipe,
    // counts as a system file.
    if (type == S_IFDIR)
        m_attributes |= ATTR_DIRECTORY;
    else if (type != S_IFREG)
        m_attributes |= ATTR_SYSTEM;
    if (!m_name.empty() && m_name.front() == L'.')
        m_attributes |= ATTR_HIDDEN;
    // access asks whether this process may write, which takes in more than the permission bits: a
    // file on a read-only file system is read-only here too.
    if (::access(ToFileSystemPath(native).c_str(), W_OK) != 0)
        m_attributes |= ATTR_READONLY;
    m_hasInfo = true;
    return true;
}

std::wstring CShellFile::GetPath() const
{
    return m_hasInfo ? MakePath() : std::wstring();
}

std::wstring CShellFile::GetName(bool withExtension) const
{
    if (!m_hasInfo)
        return {};
    return withExtension && !m_extension.empty() ? m_name + L'.' + m_extension : m_name;
}

std::wstring CShellFile::GetDrive() const
{
    return m_hasInfo ? m_drive : std::wstring();
}

std::wstring CShellFile::GetDirectory() const
{
    return m_hasInfo ? m_directory : std::wstring();
}

std::wstring CShellFile::GetExtension() const
{
    return m_hasInfo ? m_extension : std::wstring();
}

std::wstring CShellFile::GetSize() const
{
    // Twenty significant digits keep the size free of an exponent. The double holds sizes exactly
    // up to 2^53 bytes; larger ones may be rounded.
    return m_hasInfo ? FormatW(L"%.20lg", static_cast<double>(m_size)) : std::wstring();
}

std::wstring CShellFile::GetAttributes() const
{
    if (!m_hasInfo)
        return {};
    // One word is given, the first that fits: a folder whose name begins with a dot is
    // "Directory", not "Hidden". Read-only does not show here but in GetAccessMode.
    if (m_attributes & ATTR_DIRECTORY)
        return L"Directory";
    if (m_attributes & ATTR_SYSTEM)
        return L"System";
    if (m_attributes & ATTR_HIDDEN)
        return L"Hidden";
    return L"Normal";
}

std::wstring CShellFile::GetAccessMode() const
{
    if (!m_hasInfo)
        return {};
    // Text and binary files report the mode they were opened in, whatever the file's attributes
    // say. A GDX file is opened for reading and writing, hence "Write"; for the other kinds the
    // read-only attribute decides.
    if (IsKind(KIND_TEXT) || IsKind(KIND_BINARY)) {
        if (m_kindAndMode & MODE_APPEND)
            return L"Append";
        return (m_kindAndMode & MODE_WRITE) ? L"Write" : L"Read";
    }
    return IsKind(KIND_GDX) || !(m_attributes & ATTR_READONLY) ? L"Write" : L"Read";
}

std::wstring CShellFile::GetCreated(bool minutes) const
{
    return m_hasInfo ? FormatFileTime(m_created, minutes) : std::wstring();
}

std::wstring CShellFile::GetModified(bool minutes) const
{
    return m_hasInfo ? FormatFileTime(m_modified, minutes) : std::wstring();
}

std::wstring CShellFile::GetLastAccess(bool minutes) const
{
    return m_hasInfo ? FormatFileTime(m_accessed, minutes) : std::wstring();
}

std::wstring CShellFile::FormatFileTime(std::int64_t time, bool minutes)
{
    if (minutes) {
        std::tm origin {};
        origin.tm_year = 70;
        origin.tm_mon = 0;
        origin.tm_mday = 3;
        // -1 lets mktime find out whether daylight saving applied at the origin.
        origin.tm_isdst = -1;
        const std::time_t start = std::mktime(&origin);
        // floor rounds towards the past also before the origin. With local time equal to UTC the
        // origin is 172800: the time 172860 gives 1, and 172799 gives -1, where a plain cast would
        // give 0.
        const double count = std::floor(static_cast<double>(time - static_cast<std::int64_t>(start)) / 60.0);
        return FormatW(L"%d", static_cast<int>(count));
    }
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local {};
    if (!::localtime_r(&t, &local))
        return FormatW(L"%.04d.%.02d.%.02d  %.02d.%.02d", 0, 0, 0, -1, -1);
    // struct tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
    return FormatW(L"%.04d.%.02d.%.02d  %.02d.%.02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
        local.tm_hour, local.tm_min);
}

// ---- file-system operations ----------------------------------------------------------------

bool CShellFile::DeleteFile(std::wstring_view path, int& code)
{
    // Besides testing that the file is there, this fills the path parts that MakePath puts
    // together below. They remain after the deletion, so the getters go on describing the deleted
    // file.
    if (!ReadFileInfo(path)) {
        code = kFileNotFound;
        return false;
    }
    if (::unlink(ToFileSystemPath(MakePath()).c_str()) == 0) {
        code = 0;
        return true;
    }
    code = errno == EACCES || errno == EPERM ? kAccessDenied : kCannotDelete;
    return false;
}

bool CShellFile::RenameTo(std::wstring_view oldPath, std::wstring_view newPath, int& code)
{
    // The information read here is that of the old path, and it is not read again after the
    // rename.
    if (!ReadFileInfo(oldPath)) {
        code = kFileNotFound;
        return false;
    }
    std::wstring target;
    if (!NativePath(newPath, target)) {
        code = kInvalidFileName;
        return false;
    }
    // A rename never replaces another file.
    if (Exists(target)) {
        code = kFileExists;
        return false;
    }
    if (::rename(ToFileSystemPath(MakePath()).c_str(), ToFileSystemPath(target).c_str()) == 0) {
        code = 0;
        return true;
    }
    struct SCause {
        int error;
        int code;
    };
    static constexpr std::array<SCause, 7> kCauses = { { { ENOENT, kFileNotFound },
        { ENOTDIR, kFileNotFound }, { EINVAL, kInvalidFileName }, { ENAMETOOLONG, kInvalidFileName },
        { EEXIST, kFileExists }, { ENOTEMPTY, kFileExists }, { EACCES, kAccessDenied } } };
    const int error = errno;
    // This is the answer for causes without a row in the table: a move to another file system
    // fails with EXDEV and gives kCannotRename, while EACCES is overridden by its row.
    code = error == EPERM ? kAccessDenied : kCannotRename;
    for (const SCause& cause : kCauses)
        if (cause.error == error)
            code = cause.code;
    return false;
}

bool CShellFile::CopyTo(std::wstring_view source, std::wstring_view destination, int& code)
{
    // From here on the item describes the source, not the copy. Folders are refused with the same
    // code as a missing file.
    if (!ReadFileInfo(source) || (m_attributes & ATTR_DIRECTORY)) {
        code = kFileNotFound;
        return false;
    }
    std::wstring target;
    if (!NativePath(destination, target)) {
        code = kBadPath;
        return false;
    }
    CFile in;
    if (int error = in.Open(MakePath(), O_RDONLY)) {
        code = CodeOfErrno(error);
        return false;
    }
    // The copy appears whole or not at all.
    CAtomicFileWriter out;
    if (int error = out.Begin(target)) {
        code = CodeOfErrno(error);
        return false;
    }
    std::vector<char> buffer(kCopyChunk);
    // The length is taken once: bytes added to the source during the copy are left out, and a
    // source that shrinks gives a short read and kCannotCopy.
    const long long length = in.GetLength();
    long long copied = 0;
    while (copied < length) {
        // The last chunk is cut to what is left: 40000 bytes are copied as 16384, 16384 and 7232.
        const long long want = std::min<long long>(static_cast<long long>(kCopyChunk), length - copied);
        if (in.Read(buffer.data(), static_cast<std::size_t>(want)) != want) {
            code = kCannotCopy;
            return false;
        }
        if (int error = out.Append(std::string_view(buffer.data(), static_cast<std::size_t>(want)))) {
            code = CodeOfErrno(error);
            return false;
        }
        copied += want;
    }
    if (int error = out.Commit()) {
        code = CodeOfErrno(error);
        return false;
    }
    code = 0;
    return true;
}

void CShellFile::CloseFind()
{
    m_searching = false;
    m_found.clear();
    m_foundNext = 0;
}

// The whole folder is read and sorted here, and FindNext merely walks the stored names. Entries
// created after this call are therefore not found until a new search.
bool CShellFile::FindFirst(std::wstring_view pattern, int mode)
{
    CloseFind();
    m_hasInfo = false;
    if (!IsKind(KIND_LIST) || pattern.empty() || (mode != FIND_FILES && mode != FIND_DIRECTORIES))
        return false;
    std::wstring native;
    if (ScriptPathToNative(pattern, native) != 0 || native.empty())
        return false;
    // The search mode takes the place of the access mode in the low bits. IsKind masks them out,
    // so the item remains a LIST item for the next search.
    m_kindAndMode = KIND_LIST | static_cast<std::uint32_t>(mode);
    const std::size_t slash = native.rfind(L'/');
    m_findFolder = slash == std::wstring::npos ? std::wstring(L".") : native.substr(0, slash + 1);
    if (m_findFolder.empty())
        m_findFolder = L"/";
    const std::wstring filePattern = slash == std::wstring::npos ? native : native.substr(slash + 1);

    DIR* folder = ::opendir(ToFileSystemPath(m_findFolder).c_str());
    if (!folder)
        return false;
    while (const struct dirent* entry = ::readdir(folder)) {
        const std::wstring name = FromUtf8(entry->d_name);
        if (!MatchWildcard(filePattern, name, false))
            continue;
        struct stat info { };
        const std::string full = ToFileSystemPath(JoinPath(m_findFolder, name));
        // stat follows links, so a link to a folder is found as a folder, and a link without a
        // target is left out.
        if (::stat(full.c_str(), &info) != 0)
            continue;
        const bool directory = S_ISDIR(info.st_mode);
        // A file search takes whatever is not a folder, devices and pipes included. A folder
        // search drops "." and "..", which readdir delivers like other entries.
        if (mode == FIND_FILES ? directory : (!directory || name == L"." || name == L".."))
            continue;
        m_found.push_back(name);
    }
    ::closedir(folder);
    // Entries come in the order of their upper-case names, whatever the file system's order.
    std::sort(m_found.begin(), m_found.end(), [](const std::wstring& a, const std::wstring& b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const wchar_t x = UpperChar(a[i]);
            const wchar_t y = UpperChar(b[i]);
            if (x != y)
                return x < y;
        }
        // When one name begins with the other, the shorter comes first: "Ab" before "abc". Names
        // that differ in case alone fall back to the plain comparison, so "A.txt" comes before
        // "a.txt" and the result does not depend on the order of reading.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // This has to come before ContinueFind, which ends the search through CloseFind when nothing
    // is found; set afterwards, the flag would stay on for a finished search.
    m_searching = true;
    return ContinueFind();
}

bool CShellFile::FindNext()
{
    // Once the search has run out, the item thus holds no information, rather than that of the
    // last entry.
    m_hasInfo = false;
    return m_searching && ContinueFind();
}

bool CShellFile::ContinueFind()
{
    while (m_foundNext < m_found.size()) {
        // The index moves on before the entry is tried, so an entry deleted since FindFirst is
        // passed over once and not tried again.
        const std::wstring& name = m_found[m_foundNext++];
        if (ReadFileInfo(JoinPath(m_findFolder, name)))
            return true;
    }
    CloseFind();
    return false;
}

// ---- text files --------------------------------------------------------------------------------

bool CShellFile::ReadLine(std::wstring& line)
{
    // A text that ends with a line end gives no extra empty line: the position then equals the
    // size and the call returns false.
    if (!IsKind(KIND_TEXT) || !(m_kindAndMode & MODE_READ) || !m_file.IsOpen() || m_textPos >= m_text.size())
        return false;
    const std::size_t end = m_text.find_first_of(L"\r\n", m_textPos);
    if (end == std::wstring::npos) {
        line.assign(m_text, m_textPos);
        // Emptying the text makes the next call fail the position test, since 0 >= 0.
        m_text.clear();
        m_textPos = 0;
        return true;
    }
    line.assign(m_text, m_textPos, end - m_textPos);
    // A CR LF pair is one line end, a lone CR or LF is one too. In "a\r\n\r\nb" the positions go
    // from 0 to 3 to 5, which gives "a", an empty line and "b".
    m_textPos = end + (m_text[end] == L'\r' && end + 1 < m_text.size() && m_text[end + 1] == L'\n' ? 2 : 1);
    return true;
}

bool CShellFile::WriteEncodedText(std::wstring_view text)
{
    if (m_utf8)
        return WriteUtf8Text(m_file.Get(), text);
    char head[3] = {};
    // pread leaves the file position alone, so the next write still goes where the last one ended.
    // A file shorter than three bytes cannot hold the mark and counts as unmarked.
    const bool marked = ::pread(m_file.Get(), head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)
        && std::string_view(head, sizeof head) == kUtf8Bom;
    // Past this line comes just the case of an unmarked file and a text with a character that
    // windows-1252 lacks, such as a Greek omega.
    if (marked || FitsCp1252(text))
        return ConvertStreamToUtf8(m_file.Get(), text);
    // The whole file becomes UTF-8 with its mark: written beside the old one and renamed over
    // it, so that a failure leaves the windows-1252 file whole; then the new file is ours.
    const long long length = m_file.GetLength();
    // A failed length is raised to 0 so that it does not turn into a huge size; the next test then
    // rejects it.
    std::string old(static_cast<std::size_t>(std::max(0LL, length)), '\0');
    if (length < 0 || ::pread(m_file.Get(), old.data(), old.size(), 0) != static_cast<ssize_t>(old.size()))
        return false;
    std::string content(kUtf8Bom);
    // The old bytes are read as windows-1252 and encoded anew: a file holding E9 (é) that receives
    // an omega becomes EF BB BF, C3 A9, CE A9. Later writes find the mark at the start.
    content += ToUtf8(FromCp1252(old));
    content += ToUtf8(text);
    const std::wstring path = m_file.GetPath();
    if (WriteFileAtomically(path, content) != 0)
        return false;
    // The open descriptor still belongs to the old file, which the rename has taken out of the
    // folder, so the path is opened again. The position goes to the end for the writes that
    // follow.
    return m_file.Open(path, O_RDWR) == 0 && m_file.Seek(0, SEEK_END) >= 0;
}

bool CShellFile::WriteText(std::wstring_view text)
{
    if (!IsKind(KIND_TEXT) || !(m_kindAndMode & (MODE_WRITE | MODE_APPEND)) || !m_file.IsOpen())
        return false;
    return WriteEncodedText(text);
}

// ---- change flag -----------------------------------------------------------------------------

void CShellFile::SetChanged()
{
    // An XML document keeps its own change count, and the item defers to it; m_changed serves the
    // other kinds. Neither touches m_sectionsChanged, the flag that makes the destructor write a
    // section file.
    if (IsKind(KIND_XML) && m_document)
        m_document->MarkChanged();
    else
        m_changed = true;
}

void CShellFile::ClearChanged()
{
    if (IsKind(KIND_XML) && m_document)
        m_document->ClearChanged();
    else
        m_changed = false;
}

int CShellFile::IsChanged() const
{
    // For an XML item this is the document's count and may exceed 1, so callers should test for
    // zero or not zero rather than compare with 1.
    if (IsKind(KIND_XML) && m_document)
        return m_document->GetChangeCount();
    return m_changed ? 1 : 0;
}

} // namespace qor
