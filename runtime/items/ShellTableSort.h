// The entry order of CShellTable::Sort, as comparison functions of two entries: the reference
// the sort reproduces, and the comparison for callers that order single entries themselves.
#pragma once

#include <span>

#include "runtime/items/TableEntry.h"

namespace qor {

class CCollator;

// The keys of one sort. descending holds one flag per field (non-zero: descending);
// fieldCount is the table's number of field slots (keys outside it compare equal). Comparing
// texts uses the collator, so the keys serve one thread at a time.
struct STableSortKeys {
    std::span<const int> fields;
    std::span<const int> descending;
    const CCollator& collator;
    int fieldCount = 0;
};

// Negative, 0 or positive as entry a sorts before, with or after entry b: key by key, empty
// cells first, texts by the collator, numbers by value with NaN after every number, a
// descending key negated. Entries of extended and plain tables.
int CompareTableEntries(const CTEntry& a, const CTEntry& b, const STableSortKeys& keys);
// The same over the rows of a parameter table, which have no empty cells.
int CompareParameterEntries(const CTEntry& a, const CTEntry& b, const STableSortKeys& keys);

} // namespace qor
