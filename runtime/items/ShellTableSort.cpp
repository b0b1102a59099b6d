// CShellTable: sorting the entries by key fields, and the entry comparison it follows.
//
// The sort turns every key cell into a 64-bit order code first (empty cells lowest, numbers
// by an order-preserving image of their bits, texts by their collation rank) and then sorts
// entry positions by those codes: each text's collation key is made once, and the sort
// itself only compares integers. The codes give exactly the order of CompareTableEntries.
#include "runtime/items/ShellTableSort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <numeric>

#include "platform/Collation.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// One sort at a time in the whole program.
std::mutex g_tableSortSection;

constexpr std::uint64_t kEmptyCode = 0;
constexpr std::uint64_t kNaNCode = std::numeric_limits<std::uint64_t>::max();

// NaN has no place among the numbers; it sorts after all of them, so that the order stays
// total and the sort stays well defined.
int CompareNumbers(double a, double b)
{
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return static_cast<int>(aNaN) - static_cast<int>(bNaN);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Codes above kEmptyCode in the order of CompareNumbers; 0 and -0 share one code.
std::uint64_t NumberCode(double value)
{
    if (std::isnan(value))
        return kNaNCode;
    if (value == 0)
        value = 0;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t { 1 } << 63);
}

int Signed(int result, int descending)
{
    return descending != 0 ? -result : result;
}

int CompareCells(const CTCell& a, const CTCell& b, const CCollator& collator)
{
    if (a.IsEmpty() || b.IsEmpty())
        return static_cast<int>(b.IsEmpty()) - static_cast<int>(a.IsEmpty());
    const std::wstring* aText = a.GetTextValue();
    const std::wstring* bText = b.GetTextValue();
    if (aText && bText) {
        const int result = collator.Compare(*aText, *bText);
        return result < 0 ? -1 : result > 0 ? 1 : 0;
    }
    if (a.GetType() == TFIELD_INTEGER && b.GetType() == TFIELD_INTEGER)
        return a.GetIntegerValue() < b.GetIntegerValue() ? -1
            : a.GetIntegerValue() > b.GetIntegerValue()  ? 1
                                                         : 0;
    if (a.GetType() == TFIELD_NUMBER && b.GetType() == TFIELD_NUMBER)
        return CompareNumbers(a.GetNumberValue(), b.GetNumberValue());
    return 0;
}

int DescendingFlag(const STableSortKeys& keys, std::size_t k)
{
    return k < keys.descending.size() ? keys.descending[k] : 0;
}

bool InRange(int field, const STableSortKeys& keys)
{
    return field >= 0 && field < keys.fieldCount;
}

using EntryList = std::vector<std::unique_ptr<CTEntry>>;

// The order codes of one key field over all entries, ascending.
std::vector<std::uint64_t> KeyCodes(const EntryList& entries, int field, const CCollator& collator)
{
    std::vector<std::uint64_t> codes(entries.size(), kEmptyCode);
    std::vector<std::wstring_view> texts;
    std::vector<std::uint32_t> textOwners;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const CTEntry& entry = *entries[e];
        if (entry.IsRow()) {
            codes[e] = NumberCode(entry.Row()[field]);
            continue;
        }
        const CTCell& cell = entry.Cell(field);
        switch (cell.GetType()) {
        case TFIELD_NAME:
        case TFIELD_STRING:
            texts.push_back(*cell.GetTextValue());
            textOwners.push_back(static_cast<std::uint32_t>(e));
            break;
        case TFIELD_INTEGER:
            codes[e] = NumberCode(cell.GetIntegerValue());
            break;
        case TFIELD_NUMBER:
            codes[e] = NumberCode(cell.GetNumberValue());
            break;
        default:
            break;
        }
    }
    if (!texts.empty()) {
        const std::vector<std::uint32_t> ranks = collator.Ranks(texts);
        for (std::size_t t = 0; t < ranks.size(); ++t)
            codes[textOwners[t]] = std::uint64_t { ranks[t] } + 1;
    }
    return codes;
}

} // namespace

int CompareTableEntries(const CTEntry& a, const CTEntry& b, const STableSortKeys& keys)
{
    for (std::size_t k = 0; k < keys.fields.size(); ++k) {
        const int field = keys.fields[k];
        if (!InRange(field, keys))
            continue;
        const int result = CompareCells(a.Cell(field), b.Cell(field), keys.collator);
        if (result != 0)
            return Signed(result, DescendingFlag(keys, k));
    }
    return 0;
}

int CompareParameterEntries(const CTEntry& a, const CTEntry& b, const STableSortKeys& keys)
{
    for (std::size_t k = 0; k < keys.fields.size(); ++k) {
        const int field = keys.fields[k];
        if (!InRange(field, keys))
            continue;
        const int result = CompareNumbers(a.Row()[field], b.Row()[field]);
        if (result != 0)
            return Signed(result, DescendingFlag(keys, k));
    }
    return 0;
}

int CShellTable::Sort(int keyCount, const int* fields, const int* descending, bool caseSensitive)
{
    const std::size_t count = m_entries.size();
    if (count < 2)
        return 0;
    if (keyCount <= 0 || !fields) {
        std::reverse(m_entries.begin(), m_entries.end());
        m_sortDescription.clear();
    } else {
        try {
            const std::lock_guard<std::mutex> hold(g_tableSortSection);
            const CCollator collator(caseSensitive);
            // Undefined key fields have no cells to compare and leave the order to the others.
            std::vector<std::vector<std::uint64_t>> columns;
            std::wstring description = FormatW(L"%d", caseSensitive ? 1 : 0);
            for (int k = 0; k < keyCount; ++k) {
                const bool down = descending && descending[k] != 0;
                description += FormatW(L" %d %d", fields[k], down ? 1 : 0);
                if (!GetField(fields[k]))
                    continue;
                columns.push_back(KeyCodes(m_entries, fields[k], collator));
                if (down)
                    for (std::uint64_t& code : columns.back())
                        code = ~code;
            }
            if (!columns.empty()) {
                // The first key travels with the position, so that most comparisons stay in one
                // array; ties go to the further keys and finally to the old position.
                struct SPlace {
                    std::uint64_t code;
                    std::uint32_t entry;
                };
                std::vector<SPlace> order(count);
                for (std::size_t e = 0; e < count; ++e)
                    order[e] = { columns[0][e], static_cast<std::uint32_t>(e) };
                std::sort(order.begin(), order.end(), [&columns](const SPlace& a, const SPlace& b) {
                    if (a.code != b.code)
                        return a.code < b.code;
                    for (std::size_t k = 1; k < columns.size(); ++k) {
                        const std::uint64_t ca = columns[k][a.entry];
                        const std::uint64_t cb = columns[k][b.entry];
                        if (ca != cb)
                            return ca < cb;
                    }
                    return a.entry < b.entry;
                });
                EntryList sorted(count);
                for (std::size_t e = 0; e < count; ++e)
                    sorted[e] = std::move(m_entries[order[e].entry]);
                m_entries = std::move(sorted);
            }
            m_sortDescription = std::move(description);
        } catch (const std::bad_alloc&) {
            // Without storage for the keys the order stays as it was.
            return 0;
        }
    }
    RebuildTagIndex();
    MarkChanged(CHANGED_TAGS | CHANGED_ENTRIES);
    return static_cast<int>(count);
}

} // namespace qor
