// CShellTable: the text assignment t[indices] := text of the interpreter: cells, tags, whole
// entries and the field settings of the pseudo-entries.
#include "runtime/items/ShellTable.h"

#include <climits>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/text/TextUtils.h"

namespace qor {

namespace {

// Pseudo-entries, matched as an uppercased prefix in this order.
enum PseudoEntry {
    // The order here is load-bearing: kPseudoEntries and kPseudoFlags are indexed by these values,
    // and the on/off switches must stay first because AssignFieldSettings recognises them by
    // keyword <= PSEUDO_VONLY.
    PSEUDO_EDITABLE,
    PSEUDO_VUSERDEFAULT,
    PSEUDO_VDEFAULT,
    PSEUDO_VONLY,
    PSEUDO_VTABLE,
    PSEUDO_VFIELD,
};

const wchar_t* const kPseudoEntries[] = {
    L"!EDITABLE",
    L"!VUSERDEFAULT",
    L"!VDEFAULT",
    L"!VONLY",
    L"!VTABLE",
    L"!VFIELD",
};

// The field flag that each switch pseudo-entry sets, by PseudoEntry.
constexpr std::uint32_t kPseudoFlags[]
    = { TFIELD_EDITABLE, TFIELD_VUSERDEFAULT, TFIELD_VDEFAULT, TFIELD_VONLY };

// Letter case does not matter, so "!tag" and "!Tag" both match; the length test spares other texts
// the uppercasing.
bool IsTagIndex(const std::wstring& text)
{
    return text.size() == 4 && UpperText(text) == L"!TAG";
}

} // namespace

// Returns 0 or an error code, where 2 and 3 report a missing second and a surplus fourth index.
// The optional third index is the number of consecutive fields to set, 1 by default.
int CShellTable::AssignFieldSettings(
    int keyword, std::span<const std::wstring> indices, std::wstring_view text)
{
    if (indices.size() < 2)
        return 2;
    if (indices.size() > 3)
        return 3;
    const int first = FindFieldText(indices[1]);
    if (first < 0)
        return kNoSuchField;
    int count = 1;
    if (indices.size() == 3 && (!EvaluateInteger(indices[2], count, nullptr) || count < 1))
        return kBadArgument3;
    int flagValue = 0;
    // Switches need a number, and it is read before the loop so that bad text changes no field.
    // The other two keywords use the text as it stands.
    if (keyword <= PSEUDO_VONLY && !EvaluateInteger(text, flagValue, nullptr))
        return kNumberExpected;
    // Summed in 64 bits because a count near INT_MAX would overflow an int.
    const long long last = static_cast<long long>(first) + count - 1;
    // Runs from the last field down so that a range past the end fails before anything is changed.
    // With 5 fields, first 3 and count 4, last is 6, index becomes -1 and the call ends with
    // kNoSuchField.
    for (long long f = last; f >= first; --f) {
        const int index = f < FieldCount() ? static_cast<int>(f) : -1;
        if (!GetField(index))
            return kNoSuchField;
        CTField& field = m_fields[static_cast<std::size_t>(index)];
        switch (keyword) {
        case PSEUDO_VTABLE:
            field.valueTable.assign(text);
            if (text.empty())
                field.flags &= ~TFIELD_VALUE_TABLE;
            else
                field.flags |= TFIELD_VALUE_TABLE;
            break;
        case PSEUDO_VFIELD: {
            CShellTable* values = GetValueTable(index);
            if (!values)
                return kNoValueTable;
            int valueField = -1;
            // A table may serve as its own value table and is then searched directly; a different
            // one is held by the lock while its fields are searched.
            if (values == this) {
                valueField = FindField(text);
            } else {
                CShellTableLock hold(*values);
                valueField = values->FindField(text);
            }
            if (valueField < 0)
                return kNoSuchField;
            field.valueField = valueField;
            break;
        }
        default:
            // Only the four switches get here, which keeps the kPseudoFlags index in range. Any
            // nonzero number sets the flag, 0 clears it.
            if (flagValue != 0)
                field.flags |= kPseudoFlags[keyword];
            else
                field.flags &= ~kPseudoFlags[keyword];
            break;
        }
        MarkChanged(CHANGED_DEFINITIONS);
    }
    return 0;
}

int CShellTable::AssignText(std::span<const std::wstring> indices, std::wstring_view text)
{
    // The pseudo entries begin with "!": an entry number (the commonest index) is none.
    if (!indices.empty() && !(!indices[0].empty() && indices[0][0] >= L'0' && indices[0][0] <= L'9')) {
        // A text that matches no keyword falls through and is treated as an ordinary index.
        const int keyword = FindKeywordN(indices[0], kPseudoEntries, 3, 0);
        if (keyword >= 0)
            return AssignFieldSettings(keyword, indices, text);
    }
    if (IsParameter()) {
        qorNumber numbers;
        if (!numbers.Parse(text))
            return 4;
        return AssignVector(indices, numbers);
    }
    if (indices.empty())
        return 2;
    int index = 0;
    // "*" stands for the position just past the last entry, so it appends: with 5 entries index is
    // 5 and the table is asked to reach 6.
    if (indices[0] == L"*")
        index = GetNumEntries();
    else if (!EvaluateInteger(indices[0], index, nullptr) || index < 0)
        return 4;

    const bool toField = indices.size() >= 2 && indices[1] != L"*";
    const bool toTag = toField && IsTagIndex(indices[1]);
    int field = -1;
    int tagValue = 0;
    if (toTag) {
        // The tag number and the field name are checked before the table grows, so a mistake in
        // either adds no entry.
        if (!EvaluateInteger(text, tagValue, nullptr))
            return kNumberExpected;
    } else if (toField) {
        field = FindFieldText(indices[1]);
        if (field < 0)
            return kNoSuchField;
    }
    // INT_MAX is refused first because index + 1 would overflow.
    if (index >= GetNumEntries() && (index == INT_MAX || !AppendToReach(index + 1)))
        return kCannotGrow;
    // Entries appended to a ranged table are untagged and out of reach: such a store reaches
    // no entry, and says so.
    int entry = 0;
    if (!MapIndex(entry, index))
        return kEntryOutOfRange;
    int code = 0;
    if (toTag)
        SetTag(entry, tagValue != 0 ? 1 : 0, &code);
    else if (toField)
        SetCell(entry, field, text, &code);
    else
        SetEntryFromText(entry, text, code);
    return code;
}

} // namespace qor
