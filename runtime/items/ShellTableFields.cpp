// CShellTable: field definitions, field settings and the text settings.
#include "runtime/items/ShellTable.h"

#include <algorithm>
#include <new>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/KeywordTable.h"
#include "base/text/TextUtils.h"
#include "base/text/ValueFormatter.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// Keeps the table's field definitions: their names and types, display formats, headers and links
// to value tables. A field slot must be defined before it can be renamed, formatted or looked up,
// and most methods check this through GetField, which gives null for an undefined slot. Setters
// take "leave as is" values, such as a negative flag or an empty text, so that a caller can change
// one setting alone. MarkChanged reports what was altered, with CHANGED_ENTRIES added where the
// shown entries are affected too.
enum FieldSetting {
    SET_NAME,
    SET_TYPE,
    SET_VISIBLE,
    SET_SCALE,
    SET_FORMAT,
    SET_MMODE,
    SET_MVALUE,
    SET_MSYMBOL,
    SET_HEADER,
    SET_WIDTH,
    SET_ALIGN,
    SET_SORTABLE,
    SET_EDITABLE,
    SET_VTABLE,
    SET_VFIELD,
    SET_VONLY,
    SET_VDEFAULT,
    SET_VUSERDEFAULT,
    SET_INDEX,
};

// Must stay in the order of FieldSetting, because the position Find returns is used as the enum
// value: "WIDTH" stands at 9, which is SET_WIDTH. The null pointer ends the list.
const wchar_t* const kFieldSettingWords[] = {
    L"NAME",
    L"TYPE",
    L"VISIBLE",
    L"SCALE",
    L"FORMAT",
    L"MMODE",
    L"MVALUE",
    L"MSYMBOL",
    L"HEADER",
    L"WIDTH",
    L"ALIGN",
    L"SORTABLE",
    L"EDITABLE",
    L"VTABLE",
    L"VFIELD",
    L"VONLY",
    L"VDEFAULT",
    L"VUSERDEFAULT",
    L"INDEX",
    nullptr,
};

// Built at the first call and then shared by later ones.
const CKeywordTable& FieldSettingKeywords()
{
    static const CKeywordTable table(kFieldSettingWords);
    return table;
}

std::wstring FlagText(std::uint32_t flags, std::uint32_t flag)
{
    return (flags & flag) ? L"1" : L"0";
}

void SetFlag(std::uint32_t& flags, std::uint32_t flag, bool on)
{
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
}

} // namespace

// Tables with KIND_NAMED_FIELDS tell "Total" from "TOTAL"; for other tables the two are one name.
// Duplicate checks and lookups both go through here, so they agree on what counts as the same
// name.
bool CShellTable::SameFieldName(std::wstring_view a, std::wstring_view b) const
{
    return (m_kind & KIND_NAMED_FIELDS) ? a == b : EqualNoCase(a, b);
}

// The slot given as except is skipped, so a field does not clash with itself. Undefined slots
// reserve no name.
bool CShellTable::IsFieldNameTaken(std::wstring_view name, int except) const
{
    for (int f = 0; f < FieldCount(); ++f) {
        const CTField& field = m_fields[static_cast<std::size_t>(f)];
        if (f != except && field.IsDefined() && SameFieldName(field.name, name))
            return true;
    }
    return false;
}

// Defines an undefined slot; an existing definition has to be removed with UndefineField first.
// The checks and the choice of name come before field.Define, so a refused index, name or
// parameter type leaves the slot untouched. The code pointer may be null.
bool CShellTable::DefineField(
    bool soft, int* code, int index, int type, std::wstring_view name, int uniquify, int startNumber)
{
    auto fail = [&](int error) {
        if (code)
            *code = Soft(error, soft);
        return false;
    };
    if (index < 0)
        return fail(kNegativeFieldIndex);
    if (index >= FieldCount())
        return fail(kNoFieldLeft);
    CTField& field = m_fields[static_cast<std::size_t>(index)];
    if (field.IsDefined())
        return fail(kFieldRedefined);
    std::wstring chosen;
    try {
        chosen.assign(name);
        if (uniquify == 1) {
            // Tries the plain name first, then numbers from 1: with "x" and "x1" taken, the field
            // becomes "x2".
            for (long long n = 1; IsFieldNameTaken(chosen, index); ++n)
                chosen = std::wstring(name) + DecimalW(n);
        } else if (uniquify == 2) {
            // Here a number is added even when the plain name is free: "x" with startNumber 5
            // becomes "x5", or "x6" if "x5" is taken. The 64-bit counter can pass INT_MAX without
            // overflowing.
            for (long long n = startNumber;; ++n) {
                chosen = std::wstring(name) + DecimalW(n);
                if (!IsFieldNameTaken(chosen, index))
                    break;
            }
        } else if (IsFieldNameTaken(chosen, index)) {
            return fail(kFieldRedefined);
        }
    } catch (const std::bad_alloc&) {
        return fail(1);
    }
    // The rows of a parameter table are plain doubles and have no place for a text.
    if (IsParameter() && !IsNumericFieldType(type))
        return fail(kNonNumericParameterField);
    if (!field.Define(type, chosen))
        return fail(kBadFieldType);
    MarkChanged(CHANGED_DEFINITIONS);
    return true;
}

// Defines every slot as a number field, named by prefix and index: "c" gives "c0", "c1", "c2".
// Names are not compared with existing ones.
void CShellTable::DefineNumberedFields(std::wstring_view prefix)
{
    std::wstring name(prefix);
    const std::size_t base = name.size();
    for (int f = 0; f < FieldCount(); ++f) {
        // Cuts off the previous number; without it the second name would be "c01".
        name.resize(base);
        name += DecimalW(f);
        m_fields[static_cast<std::size_t>(f)].Define(TFIELD_NUMBER, name);
    }
    MarkChanged(CHANGED_DEFINITIONS);
}

bool CShellTable::UndefineField(int index)
{
    if (index < 0 || index >= FieldCount() || IsFixedDirectoryField(index))
        return false;
    // Clears the cells of all entries, so a later definition of this slot does not meet values of
    // the old type. Parameter rows have no cells to clear.
    if (!IsParameter()) {
        for (auto& entry : m_entries)
            entry->Cell(index).Clear();
    }
    m_fields[static_cast<std::size_t>(index)].Clear();
    MarkChanged(CHANGED_DEFINITIONS);
    return true;
}

bool CShellTable::SetFieldName(bool soft, int* code, int index, std::wstring_view name)
{
    auto fail = [&](int error) {
        if (code)
            *code = Soft(error, soft);
        return false;
    };
    if (index < 0)
        return fail(kNegativeFieldIndex);
    if (index >= FieldCount())
        return fail(kNoFieldLeft);
    CTField& field = m_fields[static_cast<std::size_t>(index)];
    if (!field.IsDefined())
        return fail(kNoSuchField);
    // The fixed fields of a directory table are refused without setting a code.
    if (IsFixedDirectoryField(index))
        return false;
    if (name.empty() || !IsValidName(name, false))
        return fail(kBadFieldName);
    // Two fields of one name would make every lookup by that name ambiguous.
    if (IsFieldNameTaken(name, index))
        return fail(kFieldRedefined);
    field.name.assign(name);
    MarkChanged(CHANGED_DEFINITIONS);
    return true;
}

// Accepts an index or a name and returns -1 when neither leads to a defined field.
int CShellTable::FindField(std::wstring_view text) const
{
    if (text.empty())
        return -1;
    int number = 0;
    // A text that evaluates to an integer is taken as an index and is not tried as a name: "3"
    // finds slot 3 or nothing, even if some field is called "3".
    if (EvaluateInteger(text, number, nullptr))
        return GetField(number) ? number : -1;
    for (int f = 0; f < FieldCount(); ++f) {
        const CTField& field = m_fields[static_cast<std::size_t>(f)];
        if (field.IsDefined() && SameFieldName(field.name, text))
            return f;
    }
    return -1;
}

const CTField* CShellTable::GetField(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    const CTField& field = m_fields[static_cast<std::size_t>(index)];
    return field.IsDefined() ? &field : nullptr;
}

// Without visibleOnly, undefined slots count as well: five slots, of which four are defined and
// one of those is hidden, give 5, or 3 with visibleOnly.
int CShellTable::GetNumFields(bool visibleOnly) const
{
    if (!visibleOnly)
        return FieldCount();
    return static_cast<int>(std::count_if(m_fields.begin(), m_fields.end(),
        [](const CTField& field) { return field.IsDefined() && field.visible; }));
}

// An empty range inside the table passes. The end is computed in 64 bits, so a large first plus
// count cannot wrap and slip under the limit; after that check the int sum in the loop is in
// range.
bool CShellTable::AreNumericFields(int first, int count) const
{
    if (first < 0 || count < 0 || static_cast<long long>(first) + count > FieldCount())
        return false;
    for (int f = first; f < first + count; ++f)
        if (!IsNumericFieldType(m_fields[static_cast<std::size_t>(f)].type))
            return false;
    return true;
}

bool CShellTable::AreTextFields(int first, int count) const
{
    if (first < 0 || count < 0 || static_cast<long long>(first) + count > FieldCount())
        return false;
    for (int f = first; f < first + count; ++f)
        if (!IsTextFieldType(m_fields[static_cast<std::size_t>(f)].type))
            return false;
    return true;
}

bool CShellTable::GetFieldDefText(int index, std::wstring& text) const
{
    text.clear();
    const CTField* field = GetField(index);
    if (!field)
        return false;
    text = field->ToText();
    return true;
}

// The text is cleared first, so it is empty after a failure. An unknown keyword and an undefined
// field give the same false.
bool CShellTable::GetFieldSetting(int index, std::wstring_view keyword, std::wstring& text) const
{
    text.clear();
    const CTField* field = GetField(index);
    const int setting = FieldSettingKeywords().Find(keyword);
    if (!field || setting < 0)
        return false;
    switch (setting) {
    case SET_NAME:
        text = field->name;
        break;
    case SET_TYPE:
        text = GetFieldTypeShortName(field->type);
        break;
    case SET_VISIBLE:
        text = field->visible ? L"1" : L"0";
        break;
    case SET_SCALE:
        // Scaling applies to numbers only, so a text field reports 1 whatever is stored.
        text = FormatW(L"%lg", IsTextFieldType(field->type) ? 1.0 : field->scale);
        break;
    case SET_FORMAT:
        text = field->format;
        break;
    case SET_MMODE:
        text = field->missingMode ? L"1" : L"0";
        break;
    case SET_MVALUE:
        text = FormatW(L"%lg", field->missingValue);
        break;
    case SET_MSYMBOL:
        text = field->missingSymbol;
        break;
    case SET_HEADER:
        // Gives the header as stored, possibly empty; GetFieldLayout puts the field name in its
        // place.
        text = field->header;
        break;
    case SET_WIDTH:
        text = FormatW(L"%g", field->width);
        break;
    case SET_ALIGN:
        text = FlagText(field->flags, TFIELD_ALIGN);
        break;
    case SET_SORTABLE:
        text = FlagText(field->flags, TFIELD_SORTABLE);
        break;
    case SET_EDITABLE:
        text = FlagText(field->flags, TFIELD_EDITABLE);
        break;
    case SET_VTABLE:
        text = field->valueTable;
        break;
    case SET_VFIELD:
        text = FormatW(L"%d", field->valueField);
        break;
    case SET_VONLY:
        text = FlagText(field->flags, TFIELD_VONLY);
        break;
    case SET_VDEFAULT:
        text = FlagText(field->flags, TFIELD_VDEFAULT);
        break;
    case SET_VUSERDEFAULT:
        text = FlagText(field->flags, TFIELD_VUSERDEFAULT);
        break;
    case SET_INDEX:
        text = FormatW(L"%d", index);
        break;
    default:
        return false;
    }
    return true;
}

// A negative visible, showName or missingMode, a scale of 0, an empty format and a null
// missingSymbol each keep the present setting. The missing value has no such marker and is written
// at every successful call.
bool CShellTable::SetFieldFormat(int index, int visible, int showName, double scale, std::wstring_view format,
    int missingMode, const std::wstring* missingSymbol, double missingValue)
{
    if (!GetField(index))
        return false;
    CTField& field = m_fields[static_cast<std::size_t>(index)];
    std::wstring newFormat;
    if (EqualNoCase(format, L"AUTO")) {
        if (IsTextFieldType(field.type)) {
            std::size_t longest = 0;
            const int count = GetNumEntries();
            for (int k = 0; k < count; ++k) {
                // Here k counts the entries in reach; MapIndex turns it into an index into
                // m_entries.
                int entry = 0;
                if (!MapIndex(entry, k))
                    continue;
                if (const std::wstring* text
                    = m_entries[static_cast<std::size_t>(entry)]->Cell(index).GetTextValue())
                    longest = std::max(longest, text->size());
            }
            // One more than the longest text, so that even this one is followed by a blank: a
            // longest text of 7 gives "%-8.8s". The limit of 1048576 keeps the width well within
            // int.
            const int width = static_cast<int>(std::min<std::size_t>(longest, 1 << 20)) + 1;
            newFormat = FormatW(L"%%-%d.%ds", width, width);
        } else {
            // Integers get a floating-point conversion because the formatted line multiplies them
            // by the field's scale, which makes them doubles.
            newFormat = field.type == TFIELD_INTEGER ? L"%.0f" : L"%.20lg";
        }
    } else if (!format.empty()) {
        // A format is kept only when the value formatter can apply it to one value of the
        // field: a text goes through a text conversion only (a numeric one would read it as a
        // number and show nothing for most texts); a number through any conversion.
        newFormat.assign(format);
        const unsigned fitting = IsTextFieldType(field.type) ? kValueFormatText : kValueFormatAnyKind;
        // Refused before the first assignment to the field, so a bad format leaves all its
        // settings as they were.
        if (!IsValidValueFormat(newFormat.c_str(), fitting))
            return false;
    }
    if (visible >= 0)
        field.visible = visible != 0;
    if (showName >= 0)
        field.showName = showName != 0;
    if (scale != 0)
        field.scale = scale;
    if (!newFormat.empty())
        field.format = std::move(newFormat);
    if (missingMode >= 0)
        field.missingMode = missingMode != 0;
    if (missingSymbol)
        field.missingSymbol = *missingSymbol;
    field.missingValue = missingValue;
    MarkChanged(CHANGED_DEFINITIONS | CHANGED_ENTRIES);
    return true;
}

// A null header and negative numbers keep what is set. A width of 0 is stored here, whereas
// SetFieldLayout ignores it.
bool CShellTable::SetFieldHeader(
    int index, const std::wstring* header, double width, int align, int sortable, int editable)
{
    if (!GetField(index))
        return false;
    CTField& field = m_fields[static_cast<std::size_t>(index)];
    if (header)
        field.header = *header;
    if (width >= 0)
        field.width = width;
    if (align >= 0)
        SetFlag(field.flags, TFIELD_ALIGN, align != 0);
    if (sortable >= 0)
        SetFlag(field.flags, TFIELD_SORTABLE, sortable != 0);
    if (editable >= 0)
        SetFlag(field.flags, TFIELD_EDITABLE, editable != 0);
    MarkChanged(CHANGED_DEFINITIONS | CHANGED_ENTRIES);
    return true;
}

bool CShellTable::SetFieldValueTable(
    int index, const std::wstring* tableName, int valueField, bool only, bool useDefault, bool userDefault)
{
    if (!GetField(index))
        return false;
    CTField& field = m_fields[static_cast<std::size_t>(index)];
    const std::wstring name = tableName ? *tableName : std::wstring();
    // The four value-table flags are rebuilt from nothing, so options of an earlier link do not
    // survive.
    std::uint32_t flags
        = field.flags & ~(TFIELD_VALUE_TABLE | TFIELD_VONLY | TFIELD_VDEFAULT | TFIELD_VUSERDEFAULT);
    // Without a table name, only and useDefault have no effect; userDefault is applied either way.
    if (!name.empty()) {
        flags |= TFIELD_VALUE_TABLE;
        if (only)
            flags |= TFIELD_VONLY;
        if (useDefault)
            flags |= TFIELD_VDEFAULT;
    }
    if (userDefault)
        flags |= TFIELD_VUSERDEFAULT;
    // Compared before the assignments below, which would make old and new equal. Setting the same
    // link again then reports no change.
    const bool changed = flags != field.flags || name != field.valueTable || valueField != field.valueField;
    field.valueTable = name;
    field.valueField = valueField;
    field.flags = flags;
    if (changed)
        MarkChanged(CHANGED_DEFINITIONS | CHANGED_ENTRIES);
    return true;
}

// The field stores just a name, which is looked up at each call; the result is null when the table
// has no owner or the field names no table.
CShellTable* CShellTable::GetValueTable(int index) const
{
    const CTField* field = GetField(index);
    CItemOwner* shell = GetOwner();
    if (!field || field->valueTable.empty() || !shell)
        return nullptr;
    return FindItem<CShellTable>(*shell, field->valueTable);
}

// Hidden and undefined fields return false and leave the output arguments unwritten.
bool CShellTable::GetFieldLayout(int index, std::wstring& header, double& width, bool& align, bool& sortable,
    bool& descending, bool& editable) const
{
    const CTField* field = GetField(index);
    if (!field || !field->visible)
        return false;
    header = field->header.empty() ? field->name : field->header;
    width = field->width;
    align = (field->flags & TFIELD_ALIGN) != 0;
    sortable = (field->flags & TFIELD_SORTABLE) != 0;
    descending = (field->flags & TFIELD_SORTED_DESCENDING) != 0;
    editable = (field->flags & TFIELD_EDITABLE) != 0;
    return true;
}

// Works on visible fields only. A width of 0 or less and negative flags keep the present values,
// and MarkChanged is not called.
bool CShellTable::SetFieldLayout(int index, double width, int descending, int editable)
{
    if (!IsFieldVisible(index))
        return false;
    CTField& field = m_fields[static_cast<std::size_t>(index)];
    if (width > 0 && width != field.width)
        field.width = width;
    if (descending >= 0)
        SetFlag(field.flags, TFIELD_SORTED_DESCENDING, descending != 0);
    if (editable >= 0)
        SetFlag(field.flags, TFIELD_EDITABLE, editable != 0);
    return true;
}

bool CShellTable::IsFieldVisible(int index) const
{
    const CTField* field = GetField(index);
    return field && field->visible;
}

bool CShellTable::IsFieldEditable(int index) const
{
    const CTField* field = GetField(index);
    return field && (field->flags & TFIELD_EDITABLE) != 0;
}

// Empty texts mean "keep", so a separator or number format can be replaced but not emptied here; a
// negative io keeps m_io.
void CShellTable::SetFormats(int io, std::wstring_view listSeparator, std::wstring_view valueSeparator,
    std::wstring_view numberFormat, std::wstring_view integerFormat)
{
    if (io >= 0)
        m_io = io != 0;
    if (!listSeparator.empty())
        m_listSeparator.assign(listSeparator);
    if (!valueSeparator.empty())
        m_valueSeparator.assign(valueSeparator);
    if (!numberFormat.empty())
        m_numberFormat.assign(numberFormat);
    if (!integerFormat.empty())
        m_integerFormat.assign(integerFormat);
    MarkChanged(CHANGED_DEFINITIONS);
}

CShellTable::STextSettings CShellTable::GetFormats() const
{
    return STextSettings { m_io, m_listSeparator, m_valueSeparator, m_numberFormat, m_integerFormat };
}

} // namespace qor
