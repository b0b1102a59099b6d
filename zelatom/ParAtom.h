// CSPAtomPAR: the base of the parameter-tracking atoms (RMSB, F0SIFT, F0HGRID, FORMANTS).
// Besides their outputs these atoms write one table row of numbers per analysed frame into an
// extended table of the owning shell; the base binds the table (holding one share of it),
// keeps the row counter and writes the rows. The row counter is set when the table is bound
// and only grows, so a second run of the same unit continues below the first run's rows.
//
// Threads: BindTable on the shell's thread (Prepare); WriteRow on the unit's thread, under
// the table's lock for the duration of one row.
#pragma once

#include <span>

#include "runtime/items/ShellItem.h"
#include "runtime/spu/SPAtom.h"

namespace qor {

class CShellTable;

class CSPAtomPAR : public CSPAtom {
public:
    bool HasTable() const { return m_pTable != nullptr; }
    int GetRowCounter() const { return m_nRow; }

protected:
    // Inputs 0-based as the atoms number them. An empty TABLE value binds nothing (true).
    // Otherwise the value must name an extended table, COL (when colInput >= 0) must be a
    // number in 0 .. field count - 1, and columns >= 1 fields from there must be numeric.
    bool BindTable(int tableInput, int colInput, int columns);
    // One row of column-count values: fields that are not numeric are skipped. Without a
    // table: true. A failed row is reported ("atom NAME, failed to write table row N"), which
    // ends the run after this step, and gives false.
    bool WriteRow(std::span<const double> values);
    // The atom's type name for the report of a failed row.
    virtual const wchar_t* AtomName() const = 0;

private:
    CShellTable* m_pTable = nullptr;
    CItemShare m_share;
    int m_nColumns = 0;
    int m_nFirstColumn = 0;
    int m_nRow = 0;
};

} // namespace qor
