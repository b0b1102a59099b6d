// The table exchange atoms:
//
//   IN2TABLE   TABLE, C, MODE, X0 .. X9
//              stores its inputs into an extended table: one entry per step (texts, numbers
//              and vectors in consecutive fields from C), or with MODE yes whole columns from
//              numbers and vectors, rewriting entries 0 .. L-1 every step
//   TABLE2OUT  TABLE, MODE, C, NC, R, NR -> X0 .. X9
//              delivers a block of numeric cells as numbers, vectors or an array, or one
//              entry (Rows, Number) or field (Columns) per step
#include <algorithm>
#include <array>
#include <vector>

#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPUnit.h"
#include "zelatom/AtomItems.h"
#include "zelatom/AtomValues.h"

namespace qor {

namespace {

constexpr const wchar_t* kDataIOSource = L"lib_spatomDataIO";
constexpr int kValueInputs = 10;

constexpr const wchar_t* kIn2TableInputs[] = { L"TABLE", L"C", L"MODE", L"X0", L"X1", L"X2", L"X3", L"X4",
    L"X5", L"X6", L"X7", L"X8", L"X9", nullptr };
constexpr const wchar_t* kNoOutputs[] = { nullptr };

// SecondPass walks the inputs once, assigns fields from C onward and records each input's type and
// length. Step repeats the same walk with the same running field number, so both must skip the
// same inputs and advance alike; otherwise values land in fields whose type was never checked.
class CSPAtomIOIN2TABLE final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kIn2TableInputs, kNoOutputs, kStepInputsOnly };

    bool SecondPass() override
    {
        const CSPData* name = InputData(1);
        if (TypeOf(name) != SPDATA_STRING)
            return FailAt(L"first input is not a string and, hence, does not denote a table item",
                kDataIOSource, __LINE__);
        CShellTable* table = FindExtendedTable(GetOwner(), name);
        if (!table)
            return FailAt(L"first input does not denote an existing table, or it has the wrong layout",
                kDataIOSource, __LINE__);
        const int fields = table->GetNumFields(false);
        if (!GetInput(2)->GetIntParam(m_nColumn, 0) || m_nColumn < 0 || m_nColumn >= fields)
            return FailAt(L"bad second input (starting column)", kDataIOSource, __LINE__);
        if (!GetInput(3)->GetBoolParam(m_bSaveMode, 0))
            return FailAt(L"bad third input (save mode)", kDataIOSource, __LINE__);
        int c = m_nColumn;
        // Length shared by the inputs in whole-column mode; -1 until one with a length above 0 is
        // met.
        int common = -1;
        for (int i = 0; i < kValueInputs; ++i) {
            const CSPData* x = InputData(4 + i);
            const int type = TypeOf(x);
            // Cleared first, so that an input passed over below stays marked as contributing
            // nothing.
            m_types[i] = SPDATA_EMPTY;
            m_lengths[i] = 0;
            if (!m_bSaveMode) {
                // With C = 2, a text, a vector of 3 and a number take field 2, fields 3 to 5 and
                // field 6. Each is checked against the fields it would really occupy, which depend
                // on the widths of the inputs before it.
                int width = 0;
                if (type == SPDATA_STRING && table->AreTextFields(c, 1))
                    width = 1;
                else if (type == SPDATA_NUMBER && table->AreNumericFields(c, 1))
                    width = 1;
                else if (type == SPDATA_VECTOR && table->AreNumericFields(c, x->GetLength()))
                    width = x->GetLength();
                else if (type == SPDATA_STRING || type == SPDATA_NUMBER || type == SPDATA_VECTOR)
                    return FailAt(L"bad first input - invalid table layout", kDataIOSource, __LINE__);
                // Inputs of other types leave the width at 0 and take up no field, so the next
                // input moves up into their place.
                if (width == 0)
                    continue;
                m_types[i] = type;
                m_lengths[i] = width;
                c += width;
            } else {
                // Texts are passed over in this mode, not refused.
                if (type != SPDATA_NUMBER && type != SPDATA_VECTOR)
                    continue;
                // Each input fills a single field down the entries here, however long it is.
                if (!table->AreNumericFields(c, 1))
                    return FailAt(L"bad first input - invalid table layout", kDataIOSource, __LINE__);
                const int length = type == SPDATA_NUMBER ? 1 : x->GetLength();
                m_types[i] = type;
                m_lengths[i] = length;
                ++c;
                if (length == 0)
                    continue;
                // A number counts as length 1, so it goes together with vectors of length 1 but
                // not with a vector of 8.
                if (common >= 0 && length != common)
                    return FailAt(
                        L"inputs have different length (must be equal for MODE=1)", kDataIOSource, __LINE__);
                common = length;
            }
        }
        // No input took a field, so the steps would have nothing to store.
        if (c == m_nColumn)
            return FailAt(L"nothing to do", kDataIOSource, __LINE__);
        // common is still -1 if no input had a length above 0; that becomes 0, and the steps then
        // write no entries.
        m_nSaveLength = m_bSaveMode ? std::max(common, 0) : 0;
        // Storing begins at entry 0 on each preparation, over whatever the table already holds.
        m_nRow = 0;
        m_share = ShareItem(table);
        m_pTable = table;
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        // Skips TABLE, C and MODE, so that x[i] is Xi and matches m_types[i] and m_lengths[i].
        const CSPData* const* x = m_ppInputValues.get() + 3;
        // Values keep the shapes the layout was checked with: a changed one is refused
        // rather than read past its end or into the wrong fields.
        for (int i = 0; i < kValueInputs; ++i) {
            // Only vectors have their length compared, as a text or a number fills one cell
            // whatever its value. The check covers all inputs before the lock is taken, so a
            // refused step stores nothing.
            if (m_types[i] != SPDATA_EMPTY
                && (TypeOf(x[i]) != m_types[i]
                    || (m_types[i] == SPDATA_VECTOR && x[i]->GetLength() != m_lengths[i])))
                return AbortStep(
                    FormatW(L"atom IN2TABLE, input X%d changed its type or length since preparation", i));
        }
        bool stored = true;
        {
            // Held across both the growing and the storing, so that the entry count stays true for
            // the cells written below.
            CShellTableLock lock(*m_pTable);
            if (!m_bSaveMode) {
                // Entries that exist are overwritten and new ones come only at the end: with 3
                // entries at the start, steps 0 to 2 rewrite them and step 3 appends entry 3.
                if (m_nRow >= m_pTable->GetNumEntries()) {
                    int first = -1;
                    // The appended entry must be the one this step is about to fill. If the table
                    // has been cut to 1 entry while m_nRow is 4, the new index does not match and
                    // the step aborts.
                    if (!m_pTable->AppendEntries(&first, 1) || first != m_nRow)
                        return AbortStepAt(L"atom IN2TABLE, short on storage", kDataIOSource, __LINE__);
                }
                int c = m_nColumn;
                // An unused input matches none of the branches and leaves c alone. The first
                // failed cell ends the loops through stored; cells written before it keep their
                // new values.
                for (int i = 0; i < kValueInputs && stored; ++i) {
                    if (m_types[i] == SPDATA_STRING)
                        stored = m_pTable->SetCell(m_nRow, c++, x[i]->GetString());
                    else if (m_types[i] == SPDATA_NUMBER)
                        stored = m_pTable->SetNumber(m_nRow, c++, x[i]->GetNumber());
                    else if (m_types[i] == SPDATA_VECTOR)
                        for (int k = 0; k < m_lengths[i] && stored; ++k)
                            stored = m_pTable->SetNumber(m_nRow, c++, x[i]->GetVector(0)[k]);
                }
                // Moves on even if a cell failed, which keeps the entry number in line with the
                // step.
                ++m_nRow;
            } else {
                // Appends just what is lacking; a table that is already longer keeps its further
                // entries unchanged.
                const int missing = m_nSaveLength - m_pTable->GetNumEntries();
                int first = -1;
                if (missing > 0 && !m_pTable->AppendEntries(&first, missing))
                    return AbortStepAt(L"atom IN2TABLE, short on storage", kDataIOSource, __LINE__);
                for (int r = 0; r < m_nSaveLength && stored; ++r) {
                    m_nRow = r;
                    // Starts again at C for each entry, since one pass over the inputs fills one
                    // entry across its fields.
                    int c = m_nColumn;
                    for (int i = 0; i < kValueInputs && stored; ++i) {
                        if (m_types[i] == SPDATA_NUMBER)
                            stored = m_pTable->SetNumber(r, c++, x[i]->GetNumber());
                        else if (m_types[i] == SPDATA_VECTOR)
                            stored = m_pTable->SetNumber(r, c++, x[i]->GetVector(0)[r]);
                    }
                }
            }
        }
        // A failed cell is reported once, after the lock is released, and the step still counts as
        // done; lack of storage aborts it instead.
        if (!stored)
            ReportErrorAt(L"atom IN2TABLE, set table entry data failed", kDataIOSource, __LINE__);
        return EStep::Done;
    }

private:
    CShellTable* m_pTable = nullptr;
    CItemShare m_share;
    int m_nColumn = 0;
    int m_bSaveMode = 0;
    // The number of entries rewritten in each step of whole-column mode; 0 in the other mode.
    int m_nSaveLength = 0; // L
    // The entry that the next step fills when storing one entry per step.
    int m_nRow = 0;
    // Per value input: its type at preparation (0: contributes nothing) and its width.
    std::array<int, kValueInputs> m_types {};
    std::array<int, kValueInputs> m_lengths {};
};

constexpr const wchar_t* kTable2OutInputs[] = { L"TABLE", L"MODE", L"C", L"NC", L"R", L"NR", nullptr };
constexpr const wchar_t* kTable2OutOutputs[]
    = { L"X0", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8", L"X9", nullptr };
constexpr const wchar_t* kTable2OutModes[]
    = { L"Number", L"Vector", L"Array", L"TArray", L"Rows", L"Columns", nullptr };
// Must keep the order of kTable2OutModes, as the mode is the keyword's position in that list.
enum { T2O_NUMBER, T2O_VECTOR, T2O_ARRAY, T2O_TARRAY, T2O_ROWS, T2O_COLUMNS };

// SecondPass settles the block, fields C to C + NC - 1 and entries R to R + NR - 1, and shapes the
// outputs to fit it. Step then only copies cells into those outputs, so its loops rely on the
// sizes chosen by ShapeOutputs.
class CSPAtomIOTABLE2OUT final : public CSPAtom {
public:
    static constexpr SAtomPorts kPorts { kTable2OutInputs, kTable2OutOutputs };

    bool SecondPass() override
    {
        const CSPData* name = InputData(1);
        if (TypeOf(name) != SPDATA_STRING)
            return FailAt(L"first input is not a table", kDataIOSource, __LINE__);
        CShellTable* table = FindExtendedTable(GetOwner(), name);
        if (!table)
            return FailAt(L"first input is not an extended table", kDataIOSource, __LINE__);
        if (!GetInput(2)->GetKeywordParam(m_nMode, kTable2OutModes, T2O_NUMBER))
            return FailAt(L"invalid second input", kDataIOSource, __LINE__);
        const int fields = table->GetNumFields(false);
        if (!GetInput(3)->GetIntParam(m_nC, 0) || m_nC < 0)
            return FailAt(L"invalid third input", kDataIOSource, __LINE__);
        // By default the block runs to the last field: 8 fields and C = 3 give 5. C = 8 would give
        // 0, which is refused here.
        if (!GetInput(4)->GetIntParam(m_nNC, fields - m_nC) || m_nNC < 1)
            return FailAt(L"invalid fourth input", kDataIOSource, __LINE__);
        // Number and Vector use one output per field, and there are ten outputs; the other modes
        // put everything into X0 and have no such limit.
        if (m_nC + m_nNC > fields || ((m_nMode == T2O_NUMBER || m_nMode == T2O_VECTOR) && m_nNC > 10))
            return FailAt(
                L"inconsistent combination of values for ICol, NCol, and NOut", kDataIOSource, __LINE__);
        for (int f = m_nC; f < m_nC + m_nNC; ++f) {
            if (!table->AreNumericFields(f, 1))
                return Fail(FormatW(L"column %d of input TABLE is not numeric", f + 1));
        }
        int entries = 0;
        {
            // Locked just long enough to read the count, which then serves both as the default for
            // NR and as the limit of the block.
            CShellTableLock lock(*table);
            entries = table->GetNumEntries();
        }
        if (!GetInput(5)->GetIntParam(m_nR, 0))
            return FailAt(L"bad fifth input", kDataIOSource, __LINE__);
        // 10 entries and R = 4 give 6. R itself is checked only below, together with NR, where an
        // empty table also fails because NR comes out as 0.
        if (!GetInput(6)->GetIntParam(m_nNR, entries - m_nR))
            return FailAt(L"bad sixth input", kDataIOSource, __LINE__);
        if (m_nR < 0 || m_nNR < 1 || m_nR + m_nNR > entries)
            return FailAt(
                L"inconsistent combination of values IRow, NRow, and table size", kDataIOSource, __LINE__);
        // Comes after all the checks, because the output sizes are taken from NC and NR.
        if (!ShapeOutputs())
            return false;
        m_share = ShareItem(table);
        m_pTable = table;
        return true;
    }

    EStep Step(InputSpan, OutputSpan) override
    {
        // Number and Rows move down one entry per step and Columns moves on one field, counting
        // from 0. The block modes ignore s and read the same cells again, so changes in the table
        // show up in the next step.
        const int s = GetOwner() ? GetOwner()->GetStepCount(0) : 0;
        CSPData* const* out = m_ppOutputValues.get();
        bool read = true;
        {
            CShellTableLock lock(*m_pTable);
            // Returns the running flag, which ends the loops that use it as their condition; after
            // the first failure no further cell is read.
            const auto cell = [&](int entry, int field, double& value) {
                return read = read && m_pTable->GetNumber(entry, field, value);
            };
            switch (m_nMode) {
            case T2O_NUMBER:
                // With R = 2, C = 1 and s = 3, X0 gets field 1 of entry 5 and X1 gets field 2 of
                // the same entry.
                for (int i = 0; i < m_nNC && read; ++i) {
                    double v = 0;
                    // Read into a local first, so a failed cell leaves the output with its earlier
                    // value.
                    if (cell(m_nR + s, m_nC + i, v))
                        out[i]->UpdateNumber(v);
                }
                break;
            case T2O_VECTOR:
                for (int i = 0; i < m_nNC && read; ++i)
                    for (int r = 0; r < m_nNR && cell(m_nR + r, m_nC + i, out[i]->GetVector(0)[r]); ++r) { }
                break;
            case T2O_ARRAY: {
                // May be null, a case that ArrayCell handles.
                const CSPData::ColumnPointers columns = out[0]->GetMatrix();
                for (int i = 0; i < m_nNC && read; ++i)
                    for (int r = 0; r < m_nNR && cell(m_nR + r, m_nC + i, ArrayCell(*out[0], columns, i, r));
                         ++r) { }
                break;
            }
            case T2O_TARRAY: {
                const CSPData::ColumnPointers columns = out[0]->GetMatrix();
                // The transposed layout: entries become the array's columns and fields its rows. A
                // block of NC = 2 and NR = 3 gives 3 columns of 2 rows here, against 2 columns of
                // 3 rows for Array.
                for (int i = 0; i < m_nNR && read; ++i)
                    for (int f = 0; f < m_nNC && cell(m_nR + i, m_nC + f, ArrayCell(*out[0], columns, i, f));
                         ++f) { }
                break;
            }
            case T2O_ROWS:
                // One entry per step, its NC fields side by side in X0.
                for (int f = 0; f < m_nNC && cell(m_nR + s, m_nC + f, out[0]->GetVector(0)[f]); ++f) { }
                break;
            default: // Columns
                for (int r = 0; r < m_nNR && cell(m_nR + r, m_nC + s, out[0]->GetVector(0)[r]); ++r) { }
                break;
            }
        }
        // Cells copied before the failure stay in the outputs, and the step still counts as done.
        if (!read)
            ReportErrorAt(L"atom TABLE2OUT, get table entry data failed", kDataIOSource, __LINE__);
        return EStep::Done;
    }

private:
    // Element (row, column) of an array output: its column pointers, or the one stored
    // column of a one-row array.
    static double& ArrayCell(CSPData& value, const CSPData::ColumnPointers& columns, int column, int row)
    {
        if (columns)
            return columns[column][row];
        // In a one-row array row is 0, so the sum is simply the column: (3, 0) is element 3.
        return value.GetVector(0)[column + row];
    }

    bool ShapeOutputs()
    {
        switch (m_nMode) {
        case T2O_NUMBER:
            for (int i = 1; i <= m_nNC; ++i)
                if (!PrepareNumberOutput(*this, i, 0))
                    return FailAt(L"failed to create first output", kDataIOSource, __LINE__);
            return true;
        case T2O_VECTOR:
            for (int i = 1; i <= m_nNC; ++i) {
                if (!PrepareVectorOutput(*this, i, m_nNR))
                    return Fail(FormatW(L"failed to create %d. output", i));
            }
            return true;
        case T2O_ARRAY:
        case T2O_TARRAY: {
            // These must mirror the loops in Step, where Array indexes columns by field and TArray
            // by entry; changing one side alone would write outside the array.
            const int cols = m_nMode == T2O_ARRAY ? m_nNC : m_nNR;
            const int rows = m_nMode == T2O_ARRAY ? m_nNR : m_nNC;
            if (GetOutput(1)->WaitForConsumers()->SetArrayFilled(cols, rows, 0) == SPDATA_EMPTY)
                return FailAt(L"failed to create first output", kDataIOSource, __LINE__);
            return true;
        }
        default:
            // Rows delivers one entry, NC values long, and Columns one field, NR values long.
            if (!PrepareVectorOutput(*this, 1, m_nMode == T2O_ROWS ? m_nNC : m_nNR))
                return FailAt(L"failed to create first output", kDataIOSource, __LINE__);
            return true;
        }
    }

    CShellTable* m_pTable = nullptr;
    CItemShare m_share;
    int m_nMode = T2O_NUMBER;
    // The block as checked at preparation: C and R are at least 0, NC and NR at least 1, and both
    // ranges lay within the table at that time.
    int m_nC = 0, m_nNC = 0, m_nR = 0, m_nNR = 0;
};

} // namespace

std::unique_ptr<CSPAtom> MakeIn2TablePrototype()
{
    return CSPAtom::MakePrototype<CSPAtomIOIN2TABLE>();
}

std::unique_ptr<CSPAtom> MakeTable2OutPrototype()
{
    return CSPAtom::MakePrototype<CSPAtomIOTABLE2OUT>();
}

} // namespace qor
