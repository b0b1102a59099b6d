/*
 * Loads, edits and saves an XML document whose text and element positions live in the CMarkup
 * base, adding a lock, change tracking, undo and file handling. Load decodes the bytes and parses
 * them apart before it replaces the document; Save settles the declaration, encodes the text to
 * match it and hands the result to an atomic write. Edits that arrive at x_DocChange are journaled
 * while an undo mark is open, and RollBack plays that journal backwards. BeginEdit and EndEdit
 * work as a pair that carries saved positions through an edit inside the elements themselves.
 */
#include "runtime/items/ExtMarkup.h"
#include "base/codes/ErrorCodes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/codes/BugLog.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

constexpr const wchar_t* kPosMap = L"#posmap";
constexpr const wchar_t* kDeclaration = L"xml version=\"1.0\" encoding=\"UTF-8\"";
// Opens of an exclusive document's file that lost the race with a save of another program.
constexpr int kOpenAttempts = 3;

// Also serves the errors of the atomic write in Save. An errno missing from the table, such as
// EINVAL, becomes kSystemCallFailed.
int CodeOfOpenError(int error)
{
    struct SCause {
        int error;
        int code;
    };
    static constexpr SCause kCauses[] = { { ENOENT, kFileNotFound }, { ENOTDIR, kFileNotFound },
        { ENAMETOOLONG, kFileNotFound }, { EMFILE, kIoError }, { ENFILE, kIoError }, { EIO, kIoError },
        { EACCES, kAccessDenied }, { EPERM, kAccessDenied }, { EROFS, kAccessDenied }, { ENOSPC, kDiskFull },
        { EDQUOT, kDiskFull }, { EWOULDBLOCK, kSharingViolation } };
    for (const SCause& cause : kCauses)
        if (cause.error == error)
            return cause.code;
    return kSystemCallFailed;
}

// An empty part is found in every text, the empty one included.
bool ContainsNoCase(std::wstring_view text, std::wstring_view part)
{
    if (part.size() > text.size())
        return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < part.size() && std::towlower(text[i + k]) == std::towlower(part[k]))
            ++k;
        if (k == part.size())
            return true;
    }
    return false;
}

// Only the last path component counts: "/a/.b" is hidden, "/a/.b/c" is not.
bool IsHiddenName(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'/');
    const std::size_t first = slash == std::wstring::npos ? 0 : slash + 1;
    return first < path.size() && path[first] == L'.';
}

bool ReadAll(int fd, std::string& bytes)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return false;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Reading at an explicit offset leaves the descriptor's own position out of it, so a file
        // that an exclusive document keeps open can be read again from its start.
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

// Stops at the first zero unit and ignores an odd last byte. A surrogate pair becomes one
// character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
// partner is kept as it stands.
std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::wstring text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const auto c0 = static_cast<unsigned char>(bytes[i + 2]);
            const auto c1 = static_cast<unsigned char>(bytes[i + 3]);
            const unsigned low = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
            if (low >= 0xDC00 && low < 0xE000) {
                text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

std::string_view UpToNul(std::string_view bytes)
{
    // find gives npos when there is no NUL; the minimum turns that into the full length.
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

} // namespace

// Byte order marks are tried first, then the zero byte beside a leading "<", and only then the
// encoding named in the head. Whatever names none of the known encodings is taken as UTF-8. The
// result is 0 or an error code.
int DecodeXmlBytes(std::string_view bytes, std::wstring& text)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == kUtf8Bom) {
        bytes = UpToNul(bytes.substr(3));
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text = DecodeUtf16(bytes.substr(2), false);
        return 0;
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE
        && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        text = DecodeUtf16(bytes.substr(2), true);
        return 0;
    } else if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') {
        // UTF-16 without a mark shows itself by its first character.
        text = DecodeUtf16(bytes, false);
        return 0;
    } else if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<') {
        text = DecodeUtf16(bytes, true);
        return 0;
    } else {
        const std::string_view head = bytes.substr(0, 1023);
        if (head.find("encoding=\"UTF-16\"") != std::string_view::npos) {
            text = DecodeUtf16(bytes, false);
            return 0;
        }
        // A head that names UTF-8 as well wins over the one-byte encodings, in line with the
        // choice Save makes when it encodes.
        if (head.find("encoding=\"UTF-8\"") == std::string_view::npos
            && (head.find("encoding=\"windows-1252\"") != std::string_view::npos
                || head.find("encoding=\"ISO-8859-1\"") != std::string_view::npos)) {
            text = FromCp1252(UpToNul(bytes));
            return 0;
        }
        bytes = UpToNul(bytes);
    }
    // Invalid UTF-8 is refused as a whole, with the caller's text left untouched.
    if (!IsValidUtf8(bytes))
        return kCannotLoadXml;
    text = FromUtf8(bytes);
    return 0;
}

std::string EncodeXmlText(std::wstring_view text, bool windows1252)
{
    if (!windows1252)
        return ToUtf8(text);
    if (FitsCp1252(text))
        return ToCp1252(text);
    // Characters outside the code page are written as decimal references, so they survive in a
    // windows-1252 file: U+03A9 becomes "&#937;".
    std::wstring referenced;
    referenced.reserve(text.size());
    for (const wchar_t c : text) {
        if (FitsCp1252(std::wstring_view(&c, 1)))
            referenced += c;
        else
            referenced += FormatW(L"&#%u;", static_cast<unsigned>(c));
    }
    return ToCp1252(referenced);
}

CExtMarkup::CExtMarkup(bool exclusive)
    : m_exclusive(exclusive)
{
}

CExtMarkup::~CExtMarkup()
{
    CloseFile();
}

// The copy is never exclusive, so it does not compete for the source's file. It notes how long the
// source's journal was, which RestoreFrom needs later, and starts out as changed.
std::unique_ptr<CExtMarkup> CExtMarkup::CExtMarkupCopy(CExtMarkup& source)
{
    auto copy = std::make_unique<CExtMarkup>(false);
    copy->CopyFrom(source);
    copy->m_journalMark = source.m_journal.size();
    copy->m_changeCount = 1;
    copy->m_changed = true;
    return copy;
}

// Gives null when the text does not parse.
std::unique_ptr<CExtMarkup> CExtMarkup::CExtMarkupText(std::wstring text)
{
    auto document = std::make_unique<CExtMarkup>(false);
    if (!document->SetDoc(std::move(text)))
        return nullptr;
    return document;
}

void CExtMarkup::CopyFrom(CExtMarkup& source)
{
    if (&source == this)
        return;
    // Both locks are taken in one step, so two threads copying a pair of documents in opposite
    // directions cannot deadlock. Only the base part and m_unsorted are copied; journal, file and
    // change count stay with each document.
    std::scoped_lock hold(m_lock, source.m_lock);
    static_cast<CMarkup&>(*this) = static_cast<const CMarkup&>(source);
    m_unsorted = source.m_unsorted;
}

// With apply false the copy is simply dropped. Otherwise the journal is cut back to its length at
// the time of the copy: with a mark of 3 and 5 entries now, the last two go, and an older undo
// mark can still roll back the first three.
void CExtMarkup::RestoreFrom(std::unique_ptr<CExtMarkup> copy, bool apply)
{
    if (!copy || !apply)
        return;
    CopyFrom(*copy);
    // The edits journaled since the copy was taken are undone by the copy itself.
    if (m_journal.size() > copy->m_journalMark)
        m_journal.resize(copy->m_journalMark);
}

CExtMarkupUndoMark::CExtMarkupUndoMark(CExtMarkup& doc)
    : m_doc(doc)
    , m_journalMark(doc.m_journal.size())
    , m_pos(doc.GetPos())
    , m_saved(doc.GetSavedPositions())
    , m_unsorted(doc.m_unsorted)
{
    // From here on x_DocChange records what it removes. The mark refers to the document, which
    // must therefore outlive it.
    ++doc.m_openMarks;
}

CExtMarkupUndoMark::~CExtMarkupUndoMark()
{
    std::lock_guard hold(m_doc.m_lock);
    // Marks may nest, and each refers to the journal by length, so the entries can go only with
    // the last mark.
    if (--m_doc.m_openMarks <= 0) {
        m_doc.m_openMarks = 0;
        m_doc.m_journal.clear();
    }
}

std::unique_ptr<CExtMarkupUndoMark> CExtMarkup::MarkUndo()
{
    std::lock_guard hold(m_lock);
    return std::make_unique<CExtMarkupUndoMark>(*this);
}

// Takes the document back to the mark, or only discards the mark when apply is false. MarkChanged
// takes the same lock again, so the lock has to be recursive.
void CExtMarkup::RollBack(std::unique_ptr<CExtMarkupUndoMark> mark, bool apply)
{
    std::lock_guard hold(m_lock);
    if (!mark || !apply)
        return;
    if (m_journal.size() > mark->m_journalMark) {
        std::wstring text = GetDoc();
        // Newest first, because each offset is valid only for the text as that edit left it. If
        // "abc" became "aXYc", the entry holds offset 1, insert length 2 and removed "b";
        // replacing two characters at 1 with "b" gives "abc" again.
        for (std::size_t i = m_journal.size(); i-- > mark->m_journalMark;) {
            const SJournalEntry& e = m_journal[i];
            text.replace(
                static_cast<std::size_t>(e.offset), static_cast<std::size_t>(e.insertLength), e.removed);
        }
        m_journal.resize(mark->m_journalMark);
        x_Restore(std::move(text), mark->m_pos, mark->m_saved);
        // A rollback that alters the text counts as a change too.
        MarkChanged();
    } else {
        // No edit was journaled since the mark, so the text stands and just the positions are put
        // back. SavePos stores the current position, hence the move to each one before it is
        // saved.
        SetPos(mark->m_pos);
        ClearSavedPositions();
        for (const auto& [name, pos] : mark->m_saved) {
            const SPosition keep = GetPos();
            SetPos(pos);
            SavePos(name);
            SetPos(keep);
        }
        SetPos(mark->m_pos);
    }
    m_unsorted = mark->m_unsorted;
}

void CExtMarkup::MarkChanged()
{
    std::lock_guard hold(m_lock);
    ++m_changeCount;
    m_changed = true;
}

void CExtMarkup::ClearChanged()
{
    std::lock_guard hold(m_lock);
    m_changeCount = 0;
    m_changed = false;
}

void CExtMarkup::x_DocChange(int offset, int count, std::wstring_view insert)
{
    // The removed text has to be taken before the base class applies the change, since afterwards
    // it is gone. The range is clamped to the document for the journal: offset 8 and count 5 in a
    // text of 10 characters record the last 2.
    std::lock_guard hold(m_lock);
    if (m_openMarks > 0) {
        const int size = static_cast<int>(GetDoc().size());
        const int at = std::clamp(offset, 0, size);
        const int removed = std::clamp(count, 0, size - at);
        m_journal.push_back({ at, static_cast<int>(insert.size()),
            GetDoc().substr(static_cast<std::size_t>(at), static_cast<std::size_t>(removed)) });
    }
    CMarkup::x_DocChange(offset, count, insert);
    ++m_changeCount;
    m_changed = true;
    const std::wstring& doc = GetDoc();
    // This only reports; the change stays in place. An empty document is not reported.
    if (!doc.empty() && doc.front() != L'<')
        WriteBugLog(BugLogSource {},
            FormatW(L"CMarkup::x_DocChange() - CMarkup: %p m_csDoc: %ls", static_cast<const void*>(this),
                ShortenForLog(doc).c_str())
                + L"\nXMLBugSearch Invalid XML document - first character is not '<'. Writing contents of "
                  L"XML file "
                  L"to qor_xml_bug_log.txt",
            UserBugLogPath());
}

// ---- edit brackets and positions -------------------------------------------------------------

void CExtMarkup::BeginEdit()
{
    // Only the outermost call acts. Every saved name is written into an attribute of its element,
    // so it moves with the element while the text around it changes. Two names on one element give
    // "a,b"; as the comma separates them, a name must not contain one.
    std::lock_guard hold(m_lock);
    if (m_editNesting++ != 0)
        return;
    const SPosition here = GetPos();
    const auto saved = GetSavedPositions();
    for (const auto& [name, pos] : saved) {
        // A saved position without a current element has nowhere to carry its name, so it does not
        // come back in EndEdit.
        if (!pos.current)
            continue;
        const std::wstring old = GetAttribOf(pos.current, kPosMap);
        SetAttribOf(pos.current, kPosMap, old.empty() ? name : old + L',' + name);
    }
    ClearSavedPositions();
    SetPos(here);
}

void CExtMarkup::EndEdit()
{
    // Only the call that closes the outermost bracket acts. It strips the attributes BeginEdit
    // wrote and saves each name again at the element's present index; an element deleted in
    // between takes its names with it. The child part of a position is not kept.
    std::lock_guard hold(m_lock);
    if (--m_editNesting > 0)
        return;
    m_editNesting = 0;
    const SPosition here = GetPos();
    for (int element = 1; element <= GetElementCount(); ++element) {
        const std::wstring names = GetAttribOf(element, kPosMap);
        if (names.empty())
            continue;
        RemoveAttribOf(element, kPosMap);
        std::size_t start = 0;
        while (start <= names.size()) {
            // The last piece ends at the end of the string, and empty pieces are skipped: "a,,b"
            // yields "a" and "b".
            const std::size_t comma = std::min(names.find(L',', start), names.size());
            if (comma > start) {
                const SPosition keep = GetPos();
                SetPos({ ParentOf(element), element, 0 });
                SavePos(std::wstring_view(names).substr(start, comma - start));
                SetPos(keep);
            }
            start = comma + 1;
        }
    }
    SetPos(here);
}

// The flags select what is compared: 1 the current element, 2 the parent, 4 the child. With 3,
// parent and current must both agree; with 0, it is enough that both names exist.
bool CExtMarkup::SamePosition(std::wstring_view first, std::wstring_view second, int flags) const
{
    const SPosition* a = FindSavedPos(first);
    const SPosition* b = FindSavedPos(second);
    if (!a || !b)
        return false;
    return (!(flags & 2) || a->parent == b->parent) && (!(flags & 1) || a->current == b->current)
        && (!(flags & 4) || a->child == b->child);
}

bool CExtMarkup::RemoveSavedPosition(const std::wstring* name, bool subtree)
{
    // With a name, only that position goes and the result tells whether the removal succeeded.
    // Without one, the names at the current element go, with subtree also those below it, and the
    // result is true even when nothing matched.
    std::lock_guard hold(m_lock);
    if (name)
        return RemoveSavedPos(*name);
    const int current = GetPos().current;
    const auto inside = [this, current, subtree](int element) {
        // Climbs from the saved element towards the root; without subtree the walk ends after the
        // element itself.
        for (int e = element; e; e = subtree ? ParentOf(e) : 0)
            if (e == current)
                return true;
        return false;
    };
    // The names are gathered first so that the collection is not altered while it is being walked.
    std::vector<std::wstring> doomed;
    for (const auto& [saved, pos] : GetSavedPositions())
        if (current && inside(pos.current))
            doomed.push_back(saved);
    for (const std::wstring& saved : doomed)
        RemoveSavedPos(saved);
    return true;
}

bool CExtMarkup::FindSiblingByAttribute(
    std::wstring_view attribute, const std::wstring* value, bool caseSensitive)
{
    // The search begins after the current element, or at the parent's first child when there is
    // none, and does not wrap around. Without a value, any non-empty attribute matches. The
    // position moves only on success.
    std::lock_guard hold(m_lock);
    const SPosition start = GetPos();
    int element = start.current ? NextSibling(start.current) : FirstChild(start.parent);
    for (; element; element = NextSibling(element)) {
        const std::wstring found = GetAttribOf(element, attribute);
        bool match = false;
        if (!value)
            match = !found.empty();
        else if (caseSensitive)
            match = found == *value;
        else
            match = found.size() == value->size() && ContainsNoCase(found, *value);
        if (match) {
            SetPos({ start.parent, element, 0 });
            return true;
        }
    }
    return false;
}

// True when the element has no child elements and its content, after white space, opens with a
// CDATA section that is followed by no further markup than the closing tag: "<a><![CDATA[x]]></a>"
// passes, a comment after the section makes it fail.
bool CExtMarkup::IsCData() const
{
    const int current = GetPos().current;
    if (!current || FirstChild(current))
        return false;
    const std::wstring sub = GetSubDoc(current);
    const std::size_t open = sub.find(L'>');
    const std::size_t first = sub.find_first_not_of(L" \t\r\n", open + 1);
    if (first == std::wstring::npos || sub.compare(first, 9, L"<![CDATA[") != 0)
        return false;
    const std::size_t close = sub.find(L"]]>", first);
    return close != std::wstring::npos && sub.find(L'<', close) == sub.rfind(L"</");
}

// ---- files -----------------------------------------------------------------------------------

void CExtMarkup::CloseFile()
{
    m_file.reset();
}

int CExtMarkup::OpenExclusive(const std::wstring& path)
{
    // The file held before is released first, so after a failure the document holds none.
    CloseFile();
    const bool writable = ::access(ToFileSystemPath(path).c_str(), W_OK) == 0;
    // A save may rename a new file over this one between the open and the lock; the lock
    // would then hold a file that no longer has the name, so the name is opened again.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        auto file = std::make_unique<CFile>();
        if (int error = file->Open(path, writable ? O_RDWR : O_RDONLY))
            return CodeOfOpenError(error);
        // A refused lock ends the attempt at once; only a file that lost its name is tried again,
        // up to kOpenAttempts times.
        if (!file->Lock(writable))
            return kSharingViolation;
        if (file->IsAtItsPath()) {
            m_file = std::move(file);
            return 0;
        }
    }
    return kSharingViolation;
}

// On failure code tells the cause, except that it stays 0 when the file was read and decoded but
// its text did not parse or held no element.
bool CExtMarkup::Load(std::wstring_view pathView, int& code)
{
    std::lock_guard hold(m_lock);
    code = 0;
    const std::wstring path(pathView);
    struct stat info { };
    if (::stat(ToFileSystemPath(path).c_str(), &info) != 0) {
        code = kFileNotFound;
        return false;
    }
    if (!S_ISREG(info.st_mode) || IsHiddenName(path)) {
        code = kFileNotFound;
        return false;
    }
    if (info.st_size == 0) {
        code = kUnexpectedEndOfFile;
        return false;
    }
    // Offsets into the text are int, as x_DocChange shows, so an oversized file is refused before
    // anything is read.
    if (info.st_size >= INT_MAX) {
        code = kDiskFull;
        return false;
    }
    std::string bytes;
    if (m_exclusive) {
        // A file already held under this path is read through the held descriptor, which keeps its
        // lock without a gap.
        if (!HasOpenFile() || m_file->GetPath() != path) {
            if (int error = OpenExclusive(path)) {
                code = error;
                return false;
            }
        }
        ReadAll(m_file->Get(), bytes);
    } else {
        CFile file;
        if (int error = file.Open(path, O_RDONLY)) {
            code = CodeOfOpenError(error);
            return false;
        }
        ReadAll(file.Get(), bytes);
    }
    std::wstring text;
    if (int error = DecodeXmlBytes(bytes, text)) {
        code = error;
        return false;
    }
    // Releases the raw bytes before the parse, so they do not add to the memory it needs.
    bytes.clear();
    bytes.shrink_to_fit();
    // The document held so far stays unless the new text parses and holds an element.
    CMarkup parsed;
    if (!parsed.SetDoc(std::move(text)) || parsed.GetElementCount() == 0)
        return false;
    static_cast<CMarkup&>(*this) = std::move(parsed);
    m_changeCount = 0;
    m_changed = false;
    return true;
}

bool CExtMarkup::Save(std::wstring_view pathView, int& code)
{
    std::lock_guard hold(m_lock);
    code = 0;
    const std::wstring path(pathView);
    struct stat info { };
    // A target that does not exist yet passes. For an existing one the write permission must be
    // asked here, because renaming a new file over it depends on the directory's permissions, not
    // on the file's.
    if (::stat(ToFileSystemPath(path).c_str(), &info) == 0
        && (!S_ISREG(info.st_mode) || IsHiddenName(path)
            || ::access(ToFileSystemPath(path).c_str(), W_OK) != 0)) {
        code = kWriteProtected;
        return false;
    }
    if (GetDoc().size() >= INT_MAX) {
        code = kDiskFull;
        return false;
    }
    // The declaration names UTF-8 or windows-1252; any other is replaced by the UTF-8 one.
    // Only an "xml" instruction counts as the declaration: other instructions stay.
    const SPosition here = GetPos();
    ResetPos();
    std::wstring declaration;
    if (FindNode(MNT_PROCESSING_INSTRUCTION) && GetTagName() == L"xml")
        declaration = GetData();
    // A declaration naming ISO-8859-1, which Load accepts, is replaced, and the file is then
    // written as UTF-8.
    const bool keep = !declaration.empty()
        && (ContainsNoCase(declaration, L"UTF-8") || ContainsNoCase(declaration, L"windows-1252"));
    if (!keep) {
        // The new one goes in first, so the text never stops beginning with "<".
        ResetPos();
        AddNode(MNT_PROCESSING_INSTRUCTION, kDeclaration, ADD_BEFORE);
        // The search goes on from the node just added and so reaches the old declaration. If there
        // was none, nothing is removed.
        if (!declaration.empty() && FindNode(MNT_PROCESSING_INSTRUCTION))
            RemoveNode();
        declaration = kDeclaration;
    }
    SetPos(here);
    // Derived from the declaration that now stands in the text, so the bytes agree with what the
    // file says about itself.
    const bool windows1252 = !ContainsNoCase(declaration, L"UTF-8");
    // An exclusive document saves with its file as the holder: its own lock does not keep the
    // save out, and it then holds the new file, locked before it got the name.
    if (m_exclusive && !m_file)
        m_file = std::make_unique<CFile>();
    if (int error = WriteFileAtomically(
            path, EncodeXmlText(GetDoc(), windows1252), m_exclusive ? m_file.get() : nullptr)) {
        code = CodeOfOpenError(error);
        return false;
    }
    // Reset only after a successful write; a failed save leaves the document marked as changed.
    // This also clears the count raised by replacing the declaration.
    m_changeCount = 0;
    m_changed = false;
    return true;
}

} // namespace qor
