// CShellTable: the raw text of an entry, and splitting a raw text at the list separator
// into the entry's fields. Raw texts are for exchange: numbers are not scaled.
#include "runtime/items/ShellTable.h"

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "base/text/ValueFormatter.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// True for the two-character setting %t or %T, which means a real tab character. Writing and
// splitting both ask it, so they agree on the character between fields.
bool IsTabSeparator(const std::wstring& separator)
{
    return separator.size() == 2 && separator[0] == L'%' && (separator[1] == L't' || separator[1] == L'T');
}

// Stores an error only while code is still 0, so a code the caller brings in, or an earlier
// failure, survives later ones.
void KeepFirstCode(int& code, int error)
{
    if (code == 0)
        code = error;
}

// What a missing value shows as.
void AppendMissingSymbol(std::wstring& text, const std::wstring& symbol)
{
    if (symbol == L"<blank>")
        text += L' ';
    else if (symbol != L"<empty>")
        text += symbol;
}

void AppendFormatted(std::wstring& text, double value, const std::wstring& format, wchar_t decimal)
{
    // The formatter never hands a script's format to printf; a faulty format yields the
    // text made before the fault.
    std::wstring formatted;
    int code = 0;
    FormatGivenValue(value, format.c_str(), formatted, code, decimal);
    text += formatted;
}

} // namespace

void CShellTable::AppendSeparator(std::wstring& text, bool tab) const
{
    if (tab)
        text += L'\t';
    else
        text += m_listSeparator;
}

// A value equal to the field's missing value shows as its symbol, but only with missingMode on; a
// slot without a definition goes straight to the formatting.
void CShellTable::AppendCellText(
    int field, double value, std::wstring& text, const std::wstring& format) const
{
    const CTField* definition = GetField(field);
    if (definition && definition->missingMode && value == definition->missingValue) {
        AppendMissingSymbol(text, definition->missingSymbol);
        return;
    }
    AppendFormatted(text, value, format, m_decimalChar);
}

// Builds the text field by field, each followed by a separator, and cuts the last separator at the
// end. Slots without a definition add nothing, while an empty cell still adds its separator: with
// a comma, a cell shown as 5 and then an empty one give "5,,", cut to "5,". An entry out of reach
// leaves the text empty.
void CShellTable::GetEntryText(int entry, std::wstring& text) const
{
    text.clear();
    const CTEntry* found = GetEntry(entry);
    if (!found)
        return;
    const bool tab = IsTabSeparator(m_listSeparator);
    bool anyField = false;
    for (int f = 0; f < FieldCount(); ++f) {
        const CTField* field = GetField(f);
        if (!field)
            continue;
        anyField = true;
        const auto prefix = [&] {
            if (m_io)
                text += FormatW(L"%d%s", f, m_valueSeparator.c_str());
        };
        // A row holds plain numbers without cell types, so its integer fields go through
        // m_numberFormat as well.
        if (found->IsRow()) {
            prefix();
            AppendCellText(f, found->Row()[f], text, m_numberFormat);
        } else {
            const CTCell& cell = found->Cell(f);
            switch (cell.GetType()) {
            case TFIELD_INTEGER: {
                prefix();
                const double value = cell.GetIntegerValue();
                if (field->missingMode && value == field->missingValue)
                    AppendMissingSymbol(text, field->missingSymbol);
                else
                    AppendFormatted(text, value, m_integerFormat, m_decimalChar);
                break;
            }
            case TFIELD_NUMBER:
                prefix();
                AppendCellText(f, cell.GetNumberValue(), text, m_numberFormat);
                break;
            case TFIELD_NAME:
            case TFIELD_STRING:
                prefix();
                text += *cell.GetTextValue();
                break;
            default:
                break;
            }
        }
        AppendSeparator(text, tab);
    }
    // Without a defined field the text is still empty, and subtracting the separator's length from
    // its size would wrap. The tab setting has 2 characters but only 1 was appended.
    if (anyField)
        text.erase(text.size() - (tab ? 1 : m_listSeparator.size()));
}

// Splits the text at the separator and hands each piece to SetCellFromText for the next defined
// field. Returns the field number where it stopped, which counts undefined slots stepped over, or
// 0 with a code when the entry or the separator is refused.
int CShellTable::SetEntryFromText(int entry, std::wstring_view text, int& code)
{
    if (!GetEntry(entry)) {
        KeepFirstCode(code, kEntryOutOfRange);
        return 0;
    }
    const bool tab = IsTabSeparator(m_listSeparator);
    const std::wstring separator = tab ? std::wstring(1, L'\t') : m_listSeparator;
    if (!tab) {
        if (separator.empty()) {
            KeepFirstCode(code, kEmptyFieldDelimiter);
            return 0;
        }
        // A separator containing the decimal symbol would cut numbers apart: with a comma as both,
        // 1,5 would become two fields.
        if (separator.find(m_decimalChar) != std::wstring::npos) {
            KeepFirstCode(code, kDelimiterIsDecimalSymbol);
            return 0;
        }
    }
    const int fields = FieldCount();
    int f = 0;
    if (separator == L" ") {
        // Blank-separated tokens; a run of blanks counts as one.
        std::size_t pos = 0;
        for (; f < fields; ++f) {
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
        // The added separator ends the last piece like the others, so the find below always
        // succeeds. Given enough fields, "a," becomes "a,," and yields "a" and an empty piece.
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
            // The last piece has no separator behind it and runs to the end. For "1::2" split at
            // "::", the first piece ends at 1, pos moves to 3 and the rest is the second piece.
            const std::size_t end = text.find(separator, pos);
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
