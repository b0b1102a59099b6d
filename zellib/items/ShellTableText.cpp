// CShellTable: splitting a raw entry text at the list separator into the entry's fields.
#include "zellib/items/ShellTable.h"

#include "zellib/base/TextUtils.h"

namespace qor {

namespace {

// The tab separator is stored as the two characters % and t, in either case, so it must be
// recognised here before the text can be split at a real tab.
bool IsTabSeparator(const std::wstring& separator)
{
    return separator.size() == 2 && separator[0] == L'%' && (separator[1] == L't' || separator[1] == L'T');
}

// The first failure wins: a code already set, even by an earlier call, is not overwritten by a
// later one.
void KeepFirstCode(int& code, int error)
{
    if (code == 0)
        code = error;
}

} // namespace

// Walks the fields and the text together and returns the field index at which it stopped, not a
// count of stored cells: fields skipped because GetField finds none are included. With four
// present fields and a blank separator, "3  7" fills fields 0 and 1 and returns 2; the remaining
// cells are not touched.
int CShellTable::SetEntryFromText(int entry, std::wstring_view text, int& code)
{
    if (!GetEntry(entry)) {
        KeepFirstCode(code, 153);
        return 0;
    }
    const bool tab = IsTabSeparator(m_listSeparator);
    const std::wstring separator = tab ? std::wstring(1, L'\t') : m_listSeparator;
    if (!tab) {
        if (separator.empty()) {
            KeepFirstCode(code, 458);
            return 0;
        }
        // A separator containing the decimal character would cut numbers apart: with a point for
        // both, 1.5 would become 1 and 5.
        if (separator.find(m_decimalChar) != std::wstring::npos) {
            KeepFirstCode(code, 460);
            return 0;
        }
    }
    const int fields = FieldCount();
    int f = 0;
    if (separator == L" ") {
        // Blank-separated tokens; a run of blanks counts as one.
        std::size_t pos = 0;
        for (; f < fields; ++f) {
            // A missing field uses up no text, so the token goes to the next field that exists.
            if (!GetField(f))
                continue;
            while (pos < text.size() && text[pos] == L' ')
                ++pos;
            if (pos >= text.size())
                break;
            std::size_t end = text.find(L' ', pos);
            if (end == std::wstring_view::npos)
                end = text.size();
            std::wstring token(text.substr(pos, end - pos));
            pos = end;
            SetCellFromText(TrimBlanks(token), entry, f, code);
        }
    } else if (separator.size() == 1) {
        std::wstring rest(text);
        // The added separator ends the last piece, so find always succeeds. Empty pieces count:
        // "5;;7" split at ; gives 5, an empty text and 7.
        rest += separator;
        std::size_t pos = 0;
        for (; f < fields && pos < rest.size(); ++f) {
            if (!GetField(f))
                continue;
            const std::size_t end = rest.find(separator[0], pos);
            SetCellFromText(std::wstring_view(rest).substr(pos, end - pos), entry, f, code);
            pos = end + 1;
        }
    } else {
        std::size_t pos = 0;
        for (; f < fields && pos < text.size(); ++f) {
            if (!GetField(f))
                continue;
            const std::size_t end = text.find(separator, pos);
            // Without a further separator the rest of the text is the last piece, and moving pos
            // to the end stops the loop.
            if (end == std::wstring_view::npos) {
                SetCellFromText(text.substr(pos), entry, f, code);
                pos = text.size();
            } else {
                SetCellFromText(text.substr(pos, end - pos), entry, f, code);
                pos = end + separator.size();
            }
        }
    }
    return f;
}

int CShellTable::SetEntryText(int entry, const wchar_t* text, int& code)
{
    return SetEntryFromText(entry, StringOrEmpty(text), code);
}

} // namespace qor
