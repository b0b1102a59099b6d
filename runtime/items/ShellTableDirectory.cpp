// CShellTable: the segment entries of directory tables (fields Name, Begin, Length).
#include "runtime/items/ShellTable.h"

#include <algorithm>
#include <climits>

#include "base/text/TextUtils.h"

namespace qor {

namespace {

// Stores named segments as begin and length, while callers pass and receive begin and end. Both
// public operations first require a directory table and then locate the segment through
// FindDirectoryEntry. Begin 10 and end 25 are stored as 10 and 15, and read back as 10 and 10 + 15
// = 25.
constexpr int kNameField = 0;
constexpr int kBeginField = 1;
constexpr int kLengthField = 2;

std::int32_t ClampToInt32(long long value)
{
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

// Returns the first match as an index into m_entries, which the callers use directly. The name is
// the pattern argument of MatchWildcard. Entries for which GetEntry gives null are passed over.
int CShellTable::FindDirectoryEntry(std::wstring_view name) const
{
    for (int e = 0; e < static_cast<int>(m_entries.size()); ++e) {
        const CTEntry* entry = GetEntry(e);
        if (!entry)
            continue;
        const std::wstring* text = entry->Cell(kNameField).GetTextValue();
        if (text && MatchWildcard(name, *text, true))
            return e;
    }
    return -1;
}

bool CShellTable::SetDirectoryEntry(std::wstring_view name, int begin, int end, bool replace)
{
    if (!IsDirectory() || !IsValidName(name, false))
        return false;
    CTEntry* entry = nullptr;
    const int found = FindDirectoryEntry(name);
    if (found >= 0) {
        // Without replace an existing segment is left as it was.
        if (!replace)
            return false;
        entry = m_entries[static_cast<std::size_t>(found)].get();
    } else {
        int first = 0;
        if (!AppendEntries(&first, 1))
            return false;
        // Written directly: in a ranged table the new entry is untagged, and a segment must
        // not be left behind as an empty entry.
        entry = m_entries[static_cast<std::size_t>(first)].get();
        entry->Cell(kNameField).SetText(TFIELD_NAME, std::wstring(name));
    }
    entry->Cell(kBeginField).SetInteger(begin);
    // Subtracted in 64 bits: begin -2000000000 and end 2000000000 give 4000000000, stored as
    // 2147483647 instead of wrapping.
    entry->Cell(kLengthField).SetInteger(ClampToInt32(static_cast<long long>(end) - begin));
    MarkChanged(CHANGED_ENTRIES);
    return true;
}

bool CShellTable::GetDirectoryRange(std::wstring_view name, int& begin, int& end) const
{
    if (!IsDirectory())
        return false;
    const int found = FindDirectoryEntry(name);
    if (found < 0)
        return false;
    const CTEntry& entry = *m_entries[static_cast<std::size_t>(found)];
    const CTCell& beginCell = entry.Cell(kBeginField);
    const CTCell& lengthCell = entry.Cell(kLengthField);
    // A cell that holds no integer counts as 0, for the length too.
    begin = beginCell.GetType() == TFIELD_INTEGER ? beginCell.GetIntegerValue() : 0;
    const long long length = lengthCell.GetType() == TFIELD_INTEGER ? lengthCell.GetIntegerValue() : 0;
    end = ClampToInt32(begin + length);
    return true;
}

} // namespace qor
