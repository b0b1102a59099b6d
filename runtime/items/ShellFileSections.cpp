// Section files: reading and cleaning the text into lines, the header listing, loading a
// section (or a TEXT item's whole text) into a table, replacing a section by a table's
// entries and writing the file back.
//
// The text as read is kept in pieces (the part above the first header, then one piece per
// section with its comments and blank lines), so that a rewrite keeps everything of the
// sections nobody saved into, the preamble included, byte for byte; only saved sections are
// written from their lines. The file is replaced atomically.
#include <algorithm>

#include <fcntl.h>

#include "base/codes/ErrorCodes.h"
#include "base/shell/IdList.h"
#include "base/text/Encodings.h"
#include "base/text/TextUtils.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/Preprocessor.h"

namespace qor {

namespace {

// Keeps a section file in memory in two forms: m_lines, the cleaned headers and content lines used
// for lookups, and m_preamble with m_chunks, the text as it was read. ReadSections fills both, and
// a header's chunk index ties them together. Saving a section changes only m_lines and sets
// m_sectionsChanged; the disk is touched later, when SyncSections calls WriteSections, which takes
// a piece where the header has one and the lines where it has not. Text items share the load and
// save methods but work on their own text directly.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// One cleaned line, with the place it came from, so that a header can be traced back to its
// position in the unprocessed text.
struct SCleanLine {
    std::wstring text;
    std::size_t rawStart; // offset in the text of the line's first character
};

// The five-state cleaner: comments dropped, blanks collapsed, continuation lines joined.
class CSectionScanner {
public:
    // Keeps only a view, so the text must outlive the scanner.
    CSectionScanner(std::wstring_view text, bool continuation)
        : m_text(text)
        , m_continuation(continuation)
    {
    }

    // Walks the text once, one character at a time, and moves the collected lines out at the end,
    // so a scanner is good for a single run. Some state changes leave i where it is, so that the
    // next state examines the same character again.
    std::vector<SCleanLine> Run()
    {
        enum { START, TEXT, LINE_COMMENT, BLOCK_COMMENT, CONTINUATION } state = START;
        bool crossed = false;
        std::size_t i = 0;
        const std::size_t n = m_text.size();
        while (i < n) {
            const wchar_t c = m_text[i];
            switch (state) {
            case START:
                if (IsBlank(c) || c == L'\r' || c == L'\n')
                    ++i;
                else
                    state = TEXT;
                break;
            case TEXT:
                if (IsBlank(c)) {
                    // A run of blanks adds a single space, and none after a space already there:
                    // "a  b // c" collects "a b " and EndLine trims it to "a b".
                    if (m_out.empty() || m_out.back() != L' ')
                        Put(L' ', i);
                    ++i;
                } else if (c == L'\r' || c == L'\n') {
                    i = SkipLineEnd(i);
                    EndLine();
                } else if (c == L'/' && i + 1 < n && m_text[i + 1] == L'/') {
                    state = LINE_COMMENT;
                    i += 2;
                } else if (c == L'/' && i + 1 < n && m_text[i + 1] == L'*') {
                    state = BLOCK_COMMENT;
                    crossed = false;
                    i += 2;
                } else if (c == L'`' && m_continuation) {
                    state = CONTINUATION;
                    ++i;
                } else {
                    Put(c, i);
                    ++i;
                }
                break;
            case LINE_COMMENT:
                if (c == L'\r' || c == L'\n') {
                    i = SkipLineEnd(i);
                    EndLine();
                    state = START;
                } else {
                    ++i;
                }
                break;
            case BLOCK_COMMENT:
                if (c == L'*' && i + 1 < n && m_text[i + 1] == L'/') {
                    i += 2;
                    if (crossed) {
                        state = START;
                    } else {
                        if (m_out.empty() || m_out.back() != L' ')
                            Put(L' ', i);
                        state = TEXT;
                    }
                } else {
                    // Only the first line break inside the comment ends the pending line; crossed
                    // keeps later ones from doing it again.
                    if ((c == L'\r' || c == L'\n') && !crossed) {
                        crossed = true;
                        EndLine();
                    }
                    ++i;
                }
                break;
            case CONTINUATION:
                // A backtick joins lines only when the line break follows at once. Otherwise it is
                // put back as ordinary text and the current character is handled again in TEXT, so
                // in two backticks before a line break the first is kept and the second joins.
                if (c == L'\r' || c == L'\n') {
                    i = SkipLineEnd(i);
                } else {
                    Put(L'`', i - 1);
                }
                state = TEXT;
                break;
            }
        }
        // The text ended right after a backtick, so there was nothing to join and the backtick is
        // stored as text.
        if (state == CONTINUATION)
            Put(L'`', n - 1);
        EndLine();
        return std::move(m_lines);
    }

private:
    // Treats a carriage return followed by a line feed as one line end, and either of them alone
    // as one too.
    std::size_t SkipLineEnd(std::size_t i) const
    {
        if (m_text[i] == L'\r' && i + 1 < m_text.size() && m_text[i + 1] == L'\n')
            return i + 2;
        return i + 1;
    }
    void Put(wchar_t c, std::size_t at)
    {
        // The first character stored fixes the line's start. Joined lines therefore count from the
        // first of them.
        if (m_out.empty())
            m_start = at;
        m_out += c;
    }
    void EndLine()
    {
        // Trailing spaces go first, so a line of nothing but blanks or comments ends up empty and
        // is not stored.
        while (!m_out.empty() && m_out.back() == L' ')
            m_out.pop_back();
        if (!m_out.empty())
            m_lines.push_back({ std::move(m_out), m_start });
        // The string may have been moved from, which leaves its content unspecified; clearing
        // makes it usable for the next line.
        m_out.clear();
    }

    std::wstring_view m_text;
    bool m_continuation;
    std::wstring m_out;
    std::size_t m_start = 0;
    std::vector<SCleanLine> m_lines;
};

// A header line: its stored text and value; false for a content line.
bool ParseHeader(const std::wstring& line, std::wstring& text, int& value)
{
    if (line.empty() || line.front() != L'[')
        return false;
    const std::size_t close = line.find(L']');
    if (close == std::wstring::npos)
        return false;
    std::wstring inner = line.substr(1, close - 1);
    const std::size_t first = inner.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return false;
    inner.erase(0, first);
    while (!inner.empty() && IsBlank(inner.back()))
        inner.pop_back();
    const std::size_t blank = inner.find_first_of(L" \t");
    if (blank == std::wstring::npos) {
        text = inner;
        value = -1;
        return true;
    }
    const std::wstring name = inner.substr(0, blank);
    std::wstring qualifier = inner.substr(blank);
    qualifier.erase(0, qualifier.find_first_not_of(L" \t"));
    text = name + L' ' + qualifier;
    value = static_cast<int>(name.size());
    return true;
}

// Builds the same form ParseHeader stores, with one space between name and qualifier, so the two
// can be compared. The name must not be null.
std::wstring JoinHeader(const std::wstring* name, const std::wstring* qualifier)
{
    return qualifier ? *name + L' ' + *qualifier : *name;
}

// Empty text counts as ended, so that no blank line is put at the top of a file without a
// preamble.
bool EndsWithLineEnd(const std::wstring& text)
{
    return text.empty() || text.back() == L'\n' || text.back() == L'\r';
}

// Appends one entry set from text; false with the code when that fails.
bool AppendLine(CShellTable& table, std::wstring_view text, int& code, bool acceptFieldMismatch)
{
    int entry = 0;
    if (!table.AppendEntries(&entry, 1)) {
        code = kCannotGrow;
        return false;
    }
    int setCode = 0;
    table.SetEntryFromText(entry, text, setCode);
    // With acceptFieldMismatch a line whose field count differs from the table's is still taken;
    // any other error stops the load.
    if (setCode != 0 && !(acceptFieldMismatch && setCode == kFieldCountMismatch)) {
        code = setCode;
        return false;
    }
    return true;
}

} // namespace

// Returns 0 when the item has at least one of the given modes and its file is open. The mode is
// tested first, so a wrong mode is reported even for a closed file.
int CShellFile::CheckTextOpen(std::uint32_t modes, int notOpenForMode) const
{
    if (!(m_kindAndMode & modes))
        return notOpenForMode;
    return m_file.IsOpen() ? 0 : kNotOpen;
}

// Drops the former content before opening, so a failed read leaves no lines or pieces from an
// earlier one.
bool CShellFile::ReadSections(int& code)
{
    m_lines.clear();
    m_preamble.clear();
    m_chunks.clear();
    CFile file;
    if (int error = file.Open(MakePath(), O_RDONLY)) {
        code = MapFileExceptionCause(FileExceptionCauseFromErrno(error));
        return false;
    }
    std::wstring text;
    if (!PreprocessTextFile(file.Get(), text, false, m_preprocess, m_utf8 ? 1 : 0, &code))
        return false;
    const std::vector<SCleanLine> lines = CSectionScanner(text, m_continuation).Run();
    // The start of each header's physical line cuts the text into its pieces.
    std::vector<std::size_t> cuts;
    // For "x", "[A]", "1", "[B]", "2" separated by carriage return and line feed, the headers
    // start at offsets 3 and 11. The preamble is then the first 3 characters, piece 0 runs from 3
    // to 11 and piece 1 from 11 to the end.
    for (const SCleanLine& line : lines) {
        SSectionLine node;
        if (ParseHeader(line.text, node.text, node.value)) {
            std::size_t start = line.rawStart;
            // Goes back to the start of the physical line, so an indent or comment in front of the
            // header belongs to its own piece.
            while (start > 0 && text[start - 1] != L'\n' && text[start - 1] != L'\r')
                --start;
            node.chunk = static_cast<int>(cuts.size());
            cuts.push_back(start);
        } else {
            node.text = line.text;
            node.value = 0;
        }
        m_lines.push_back(std::move(node));
    }
    // Without a header the whole text is preamble, so a rewrite still keeps it.
    m_preamble = text.substr(0, cuts.empty() ? text.size() : cuts.front());
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        const std::size_t end = k + 1 < cuts.size() ? cuts[k + 1] : text.size();
        m_chunks.push_back(text.substr(cuts[k], end - cuts[k]));
    }
    return true;
}

// Builds the complete text first and replaces the file in one step. Order follows m_lines, and a
// piece whose header is no longer there is left out, which is how a removed section disappears
// from the file.
bool CShellFile::WriteSections()
{
    std::wstring text = m_preamble;
    bool inHeaderlessStart = true;
    bool copyingChunk = false;
    for (const SSectionLine& line : m_lines) {
        if (line.value == 0) {
            // Lines above the first header are in the preamble; lines of an unchanged
            // section are in its piece.
            if (!inHeaderlessStart && !copyingChunk)
                text += line.text + L"\r\n";
            continue;
        }
        inHeaderlessStart = false;
        // The last piece read may lack a line end; without this the next header would be glued to
        // its last line.
        if (!EndsWithLineEnd(text))
            text += L"\r\n";
        // Saved sections carry chunk -1 and are written from their lines; the others copy their
        // piece, which already includes the header.
        copyingChunk = line.chunk >= 0 && static_cast<std::size_t>(line.chunk) < m_chunks.size();
        if (copyingChunk)
            text += m_chunks[static_cast<std::size_t>(line.chunk)];
        else
            text += L"[" + line.text + L"]\r\n";
    }
    std::string bytes;
    // Text that does not fit code page 1252 is written as UTF-8 even if the item was not opened
    // for it, and then gets a byte order mark so that it can be recognised. Items set to UTF-8 are
    // written without one.
    if (m_utf8 || !FitsCp1252(text)) {
        if (!m_utf8)
            bytes = kUtf8Bom;
        bytes += ToUtf8(text);
    } else {
        bytes = ToCp1252(text);
    }
    return WriteFileAtomically(MakePath(), bytes) == 0;
}

// Does nothing, successfully, for other kinds and for sections nobody changed. The item's own
// handle is closed before the file is replaced.
bool CShellFile::SyncSections()
{
    if (!IsKind(KIND_SECTION) || !m_sectionsChanged)
        return true;
    m_file.Close();
    return WriteSections();
}

// Returns an index into m_lines, not a section number, or -1. If a header occurs twice, the first
// one is found.
int CShellFile::FindSection(std::wstring_view header) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].value != 0 && EqualIdNames(m_lines[i].text, header))
            return static_cast<int>(i);
    return -1;
}

bool CShellFile::ListSectionHeaders(
    CShellTable& table, const std::wstring* name, const std::wstring* qualifier, int& code)
{
    if (!IsKind(KIND_SECTION)) {
        code = kNotSectionOrBinary;
        return false;
    }
    // With both parts given the whole header must match. A name alone is compared with the start
    // of the header, so "ab" lists "ab x" and also "abc". Without a name every header is listed.
    for (const SSectionLine& line : m_lines) {
        if (line.value == 0)
            continue;
        bool match = true;
        if (name && qualifier)
            match = EqualIdNames(line.text, JoinHeader(name, qualifier));
        else if (name)
            match = line.text.size() >= name->size()
                && EqualIdNames(std::wstring_view(line.text).substr(0, name->size()), *name);
        if (match && !AppendLine(table, line.text, code, false))
            return false;
    }
    return true;
}

bool CShellFile::LoadSectionLines(
    CShellTable& table, const std::wstring* name, const std::wstring* qualifier, int& code)
{
    if (IsKind(KIND_TEXT)) {
        if ((code = CheckTextOpen(MODE_READ, kNotOpenForReading)) != 0)
            return false;
        // Reading starts at the item's current text position; the limit keeps substr from throwing
        // when that lies past the end.
        const std::wstring_view text = std::wstring_view(m_text).substr(std::min(m_textPos, m_text.size()));
        std::size_t pos = 0;
        bool stored = true;
        while (pos < text.size()) {
            const std::size_t end = text.find_first_of(L"\r\n", pos);
            if (end == std::wstring_view::npos) {
                stored = AppendLine(table, text.substr(pos), code, true);
                break;
            }
            stored = AppendLine(table, text.substr(pos, end - pos), code, true);
            if (!stored)
                return false;
            // A carriage return and a line feed in either order end one line.
            pos = end + 1;
            // Only a differing second character belongs to the same line end. Carriage return plus
            // line feed is thus one, while two line feeds are two and yield an empty entry between
            // them.
            if (pos < text.size() && (text[pos] == L'\r' || text[pos] == L'\n') && text[pos] != text[end])
                ++pos;
        }
        return stored;
    }
    if (!IsKind(KIND_SECTION)) {
        code = kNotSectionOrText;
        return false;
    }
    if (!name) {
        code = kNoName;
        return false;
    }
    if (m_lines.empty()) {
        code = kEmptySectionFile;
        return false;
    }
    const int header = FindSection(JoinHeader(name, qualifier));
    if (header < 0) {
        code = kNoSuchSection;
        return false;
    }
    // The section's content runs to the next header or the end of the lines, so a header with
    // nothing below it loads no entries and still succeeds.
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < m_lines.size() && m_lines[i].value == 0;
         ++i)
        if (!AppendLine(table, m_lines[i].text, code, false))
            return false;
    return true;
}

// For a section file this changes only the lines in memory. The old section is removed and the new
// one added at the end, so a saved section moves behind the others.
bool CShellFile::SaveSectionLines(
    CShellTable& table, const std::wstring* name, const std::wstring* qualifier, int& code)
{
    if (IsKind(KIND_TEXT)) {
        if ((code = CheckTextOpen(MODE_WRITE | MODE_APPEND, kNotOpenForWriting)) != 0)
            return false;
        std::wstring text;
        std::wstring entry;
        for (int i = 0; i < table.GetNumEntries(); ++i) {
            int index = 0;
            if (table.MapIndex(index, i))
                table.GetEntryText(index, entry);
            text += entry + L"\r\n";
        }
        return WriteEncodedText(text);
    }
    if (!IsKind(KIND_SECTION)) {
        code = kNotSectionOrText;
        return false;
    }
    if (!name) {
        code = kNoName;
        return false;
    }
    const std::wstring header = JoinHeader(name, qualifier);
    const int found = FindSection(header);
    if (found >= 0) {
        auto first = m_lines.begin() + found;
        auto last = first + 1;
        // Takes the header and its content up to the next header. m_chunks stays untouched,
        // because the remaining headers refer to it by index.
        while (last != m_lines.end() && last->value == 0)
            ++last;
        m_lines.erase(first, last);
        m_sectionsChanged = true;
    }
    const int count = table.GetNumEntries();
    // A table without entries adds nothing, not even a header, so saving an empty table deletes
    // the section. If there was none, the file does not count as changed.
    if (count > 0) {
        m_lines.push_back({ header, qualifier ? static_cast<int>(header.size()) : -1, -1 });
        std::wstring entry;
        for (int i = 0; i < count; ++i) {
            int index = 0;
            // Cleared each time, so that an index that cannot be mapped gives an empty line and
            // not the previous entry again.
            entry.clear();
            if (table.MapIndex(index, i))
                table.GetEntryText(index, entry);
            m_lines.push_back({ entry, 0, -1 });
        }
        m_sectionsChanged = true;
    }
    return true;
}

} // namespace qor
