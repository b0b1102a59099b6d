// The condition and large-table atoms:
//
//   IF              A, Operator, B, Then, Else -> Y   Y = Then when "A Operator B" holds,
//                   else Else (NaN operands: "!=" holds, every other comparison fails)
//   LARGEIN2TABLE   TABLE, C, MODE, X0 .. X29 -> (none)   writes the inputs into the columns
//                   of an extended table from column C on: one new row per step, or (save
//                   mode) whole vectors as columns
//   LARGETABLE2OUT  TABLE, MODE, C, NC, R, NR -> X0 .. X29   reads numbers (one row per step),
//                   columns as vectors, or a block as an array (or transposed) from a table
//
// The table atoms hold a share of their table while they exist and lock it for every step.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/WideFormat.h"
#include "zelatom/AtomMakers.h"
#include "zelatom/AtomPrototypes.h"
#include "zelatom/TableInput.h"
#include "zelatom/TwoPassAtom.h"

namespace qor {

namespace {

// Both table atoms lean on this count: the set-up of LARGEIN2TABLE walks that many data ports, and
// LARGETABLE2OUT refuses more columns than this in Number and Vector mode. It must stay equal to
// the number of X names in kIn2TableInputs and kTable2OutOutputs.
constexpr int kTablePorts = 30;

// ------------------------------------------------------------------------------------------
// IF

constexpr const wchar_t* kIfInputs[] = { L"A", L"Operator", L"B", L"Then", L"Else", nullptr };
constexpr const wchar_t* kIfOutputs[] = { L"Y", nullptr };
// The order carries meaning: Compare works on the index modulo 6, so each sign and its two-letter
// word must stand six places apart, in the same sequence. An entry put in the middle would shift
// the comparisons behind it.
constexpr const wchar_t* kOperators[]
    = { L">", L"<", L">=", L"<=", L"==", L"!=", L"GT", L"LT", L"GE", L"LE", L"EQ", L"NE", nullptr };

// The comparison of operator index op (0..11); NaN operands make the ordered comparisons and
// "==" false and "!=" true.
bool Compare(int op, double a, double b)
{
    // The remainder folds the words onto the signs: GE has index 8, 8 % 6 = 2, which is the case
    // of >=.
    switch (op % 6) {
    case 0:
        return a > b;
    case 1:
        return a < b;
    case 2:
        return a >= b;
    case 3:
        return a <= b;
    case 4:
        return a == b;
    default:
        // Takes the remainder 5, that is != (5) and NE (11).
        return a != b;
    }
}

// Chooses between two values of one shape at each step. Set-up fixes the operator and the shape
// and gives Y its storage; a step then compares A and B anew and copies the chosen value into that
// storage, so the shape may not change while the run lasts.
class CSPAtomUSERIF final : public CSPAtomTwoPass {
public:
    static constexpr SAtomPorts kPorts { kIfInputs, kIfOutputs };

    EStep Step(InputSpan in, OutputSpan) override
    {
        // The span counts from 0 where InputData counts from 1: in[0] is A, in[2] is B, in[3] is
        // Then and in[4] is Else. The operator at in[1] is not read again, as m_operator holds it
        // from set-up.
        const double a = in[0]->GetNumber();
        const double b = in[2]->GetNumber();
        // Only the chosen side is looked at, so a change of shape on the other side goes unnoticed
        // until a step chooses it.
        const qorNumber* chosen = (Compare(m_operator, a, b) ? in[3] : in[4])->GetNumeric();
        qorNumber* y = m_ppOutputValues[0]->GetNumeric();
        // The copy below runs over m_rows and m_cols for both source and target. If either had
        // become smaller since set-up, it would run past the end of a column, so a differing shape
        // ends the step here.
        if (!chosen || !y || chosen->GetRows() != m_rows || chosen->GetCols() != m_cols
            || y->GetRows() != m_rows || y->GetCols() != m_cols)
            return AbortStep(L"inputs \"THEN\" and \"ELSE\" must be numeric objects of same type");
        if (m_rows == 1 && m_cols == 1) {
            m_ppOutputValues[0]->UpdateNumber(chosen->GetValue(0, 0));
        } else {
            // Each column is fetched by its own pointer and copied as one run of m_rows values;
            // nothing is assumed about how the columns lie to each other. A 2 by 3 matrix takes
            // three copies of two values.
            for (int c = 0; c < m_cols; ++c) {
                const double* from = chosen->GetColumnData(c);
                std::copy(from, from + m_rows, y->GetColumnData(c));
            }
        }
        return EStep::Done;
    }

private:
    void InvalidState() override { Fail(L"invalid state"); }

    bool FirstPass() override
    {
        // Y borrows the value of Then as a first guess, so that atoms behind this one can already
        // see a type and shape. A Then that is not known yet is no error here; SecondPass makes
        // the binding check and replaces the guess by zeros.
        const CSPData* then = InputData(4);
        if (then && then->GetNumeric())
            OutputValue(1).SetNumeric(then->GetNumeric());
        return true;
    }

    bool SecondPass() override
    {
        const CSPData* a = InputData(1);
        const CSPData* b = InputData(3);
        if (!a || a->GetType() != SPDATA_NUMBER || !b || b->GetType() != SPDATA_NUMBER)
            return Fail(L"inputs \"A\" and \"B\" must be numbers");
        // A negative index must not reach Compare: -1 % 6 is -1 in C++, which would land in the
        // default case and act as !=.
        int op = -1;
        if (!GetInput(2)->GetKeyword(op, kOperators) || op < 0)
            return Fail(L"bad input \"Operator\"");
        const CSPData* then = InputData(4);
        const CSPData* other = InputData(5);
        const qorNumber* t = then ? then->GetNumeric() : nullptr;
        const qorNumber* e = other ? other->GetNumeric() : nullptr;
        if (!t || !e || t->GetRows() != e->GetRows() || t->GetCols() != e->GetCols())
            return Fail(L"inputs \"THEN\" and \"ELSE\" must be numeric objects of same type");
        // Y gets its full size now because Step only fills existing storage and refuses a Y of
        // another shape. With a Then of 2 rows and 3 columns, Y starts as 2 by 3 zeros.
        qorNumber zero;
        if (!zero.SetFilled(0, t->GetRows(), t->GetCols())
            || OutputValue(1).SetNumeric(&zero) == SPDATA_EMPTY)
            return Fail(L"create output \"Y\" failed - short on memory");
        // The members change only after every check has passed, so a failed set-up leaves the
        // earlier values in place.
        m_operator = op;
        m_rows = t->GetRows();
        m_cols = t->GetCols();
        return true;
    }

    int m_operator = 0;
    int m_rows = 0, m_cols = 0;
};

// ------------------------------------------------------------------------------------------
// The two table atoms: their shared table, their texts and their locked steps.

class CSPAtomTableUser : public CSPAtomTwoPass {
protected:
    void InvalidState() override { FailAt(L"bad state", kBredanSource, 201); }

    // The work of a step under the table's lock; a false work reports failure and ends the
    // run. Atoms without outputs declare the inputs only.
    template <class Work> EStep TableStep(const wchar_t* failure, int line, Work work)
    {
        // A share that gives no table counts as a failed step, just like work that returns false.
        CShellTable* table = TableOf(m_table);
        bool done = table != nullptr;
        // The inner block ends the lock before the failure is reported, so the error report does
        // not run with the table locked. The work is called right here, so a lambda that captures
        // this stays valid for the whole call.
        if (table) {
            CShellTableLock hold(*table);
            done = work(*table);
        }
        if (!done) {
            ReportErrorAt(failure, kBredanSource, line);
            return EStep::Stop;
        }
        return EStep::Done;
    }

    CItemShare m_table; // held from preparation until the atom goes
};

// ------------------------------------------------------------------------------------------
// LARGEIN2TABLE

constexpr const wchar_t* kIn2TableInputs[] = { L"TABLE", L"C", L"MODE", L"X0", L"X1", L"X2", L"X3", L"X4",
    L"X5", L"X6", L"X7", L"X8", L"X9", L"X10", L"X11", L"X12", L"X13", L"X14", L"X15", L"X16", L"X17", L"X18",
    L"X19", L"X20", L"X21", L"X22", L"X23", L"X24", L"X25", L"X26", L"X27", L"X28", L"X29", nullptr };
constexpr const wchar_t* kNoPorts[] = { nullptr };
// X0 is port 4, after TABLE, C and MODE, so the data ports run from 4 to 33.
constexpr int kFirstDataInput = 4;

// One input that writes: its port, its first column, its type and element count.
struct SColumnPlan {
    int port = 0; // 1-based
    // In row mode a vector takes the columns from here to column + count - 1, one per element; in
    // save mode each input takes this single column and count is its number of rows.
    int column = 0;
    int type = SPDATA_EMPTY;
    int count = 0;
};

// Writes its inputs into a table by a plan made at set-up. SecondPass gives each usable input its
// column and checks that the field there fits; the steps follow the plan without giving out
// columns again, and PlannedValue makes sure that the inputs still match it. Row mode moves on by
// one row per step through m_row, while save mode starts at row 0 each time.
class CSPAtomUSERLARGEIN2TABLE final : public CSPAtomTableUser {
public:
    static constexpr SAtomPorts kPorts { kIn2TableInputs, kNoPorts, kStepInputsOnly };

    EStep Step(InputSpan, OutputSpan) override
    {
        return TableStep(L"atom LARGEIN2TABLE, add/set table entry failed", 310,
            [this](CShellTable& table) { return m_save ? WriteBlock(table) : WriteRow(table); });
    }

private:
    bool SecondPass() override
    {
        const CSPData* name = InputData(1);
        if (!name || name->GetType() != SPDATA_STRING)
            return FailAt(L"bad first input (table item expected)", kBredanSource, 210);
        // The share is declared before the lock, so on every early return the lock is released
        // first and the table is still held at that moment.
        CItemShare share = FindExtendedTable(*this, 1);
        if (!share.Get())
            return FailAt(L"bad first input (not an existing extended table item)", kBredanSource, 213);
        CShellTable& table = *TableOf(share);
        // Held to the end of the method, so the field count and the field kinds are checked in one
        // locked stretch. The steps take the lock again through TableStep.
        CShellTableLock hold(table);
        int first = 0, save = 0;
        // The start must be an existing field, so a table without fields is refused for every C.
        if (!GetInput(2)->GetIntParam(first, 0) || first < 0 || first >= table.GetNumFields(false))
            return FailAt(L"bad second input (starting col)", kBredanSource, 218);
        if (!GetInput(3)->GetBoolParam(save, 0))
            return FailAt(L"bad third input (save mode)", kBredanSource, 221);
        std::vector<SColumnPlan> plan;
        // d is the next free column. block stays at -1 until a first save mode input has set the
        // common length.
        int d = first, block = -1;
        for (int port = kFirstDataInput; port < kFirstDataInput + kTablePorts; ++port) {
            const CSPData* value = InputData(port);
            const int type = value ? value->GetType() : SPDATA_EMPTY;
            // A vector never holds 0 elements: an input fed by a source that holds nothing is
            // the vector of length 0, which in save mode passes over its column.
            if (save && type == SPDATA_EMPTY && GetInput(port)->IsConnected()) {
                // The skipped input still uses up its column: with C=2, a vector at X0, a
                // connected but empty X1 and a vector at X2, the vectors go to columns 2 and 4.
                ++d;
                continue;
            }
            // Any input that gets here without a usable type takes no column, so later inputs
            // close up: with C=0 and numbers at X0 and X2 only, they go to columns 0 and 1.
            if (type != SPDATA_STRING && type != SPDATA_NUMBER && type != SPDATA_VECTOR)
                continue;
            const int count = type == SPDATA_VECTOR ? value->GetLength() : 1;
            if (save) {
                if (type == SPDATA_STRING)
                    return FailAt(FormatW(L"input %d is a string", port), kBredanSource, 230);
                if (!table.AreNumericFields(d, 1))
                    return FailAt(FormatW(L"column %d of input table is not numeric", d), kBredanSource, 236);
                // WriteBlock reads m_block elements from each planned vector, so all must have the
                // same length. With 8 elements at X0 and 5 at X1, the set-up fails at X1.
                if (block >= 0 && block != count)
                    return FailAt(
                        FormatW(L"mismatch between mode=%d and n=%d", block, count), kBredanSource, 238);
                block = count;
                plan.push_back({ port, d, type, count });
                ++d;
            } else {
                if (type == SPDATA_STRING) {
                    if (!table.AreTextFields(d, 1))
                        return FailAt(
                            FormatW(L"column %d of input table is not a text field", d), kBredanSource, 244);
                } else {
                    // Each column is tested on its own so that the message can name the one that
                    // does not fit.
                    for (int c = d; c < d + count; ++c) {
                        if (!table.AreNumericFields(c, 1))
                            return FailAt(
                                FormatW(L"column %d of input table is not numeric", c), kBredanSource, 248);
                    }
                }
                plan.push_back({ port, d, type, count });
                // In row mode the columns follow the element counts: with C=3, a text, a vector of
                // 4 and a number take column 3, columns 4 to 7 and column 8.
                d += count;
            }
        }
        // d moves with each input that is planned or passed over, so an unmoved d means that no
        // input counted. Save mode inputs that are all passed over do get through this test; the
        // plan is then empty and the steps write nothing.
        if (d == first)
            return FailAt(FormatW(L"there is nothing to do: c=%d, m_ICol=%d", d, first), kBredanSource, 255);
        m_first = first;
        m_save = save != 0;
        // Turns the -1 of "no length seen" into 0 rows for the loop of WriteBlock.
        m_block = std::max(block, 0);
        m_plan = std::move(plan);
        // Each set-up starts again at row 0, so rows that the table already has are overwritten
        // before new ones are appended.
        m_row = 0;
        // The share moves into the member while the table is still locked, so the table stays held
        // without a gap from here on.
        m_table = std::move(share);
        return true;
    }

    // The value of a planned input, when it still has its prepared type and count.
    const CSPData* PlannedValue(const SColumnPlan& column) const
    {
        // Ports count from 1, the array of input values from 0.
        const CSPData* value = m_ppInputValues[column.port - 1];
        if (!value || value->GetType() != column.type)
            return nullptr;
        // The columns were checked and the loops laid out for exactly count elements: a longer
        // vector would lose its tail, a shorter one would be read past its end.
        if (column.type == SPDATA_VECTOR && value->GetLength() != column.count)
            return nullptr;
        return value;
    }

    // An entry index for the row: appended when missing (its index must be the row).
    static bool ReachRow(CShellTable& table, int row)
    {
        if (row < table.GetNumEntries())
            return true;
        int entry = -1;
        // Rows are reached one after the other, so a new entry normally lands right on the row:
        // with 5 entries, row 5 is appended as index 5. If the table has become shorter meanwhile,
        // the index falls behind the row and the step fails instead of writing elsewhere.
        return table.AppendEntries(&entry, 1) && entry == row;
    }

    bool WriteRow(CShellTable& table)
    {
        if (!ReachRow(table, m_row))
            return false;
        // A failure halfway leaves the cells written so far in the table; there is no roll-back,
        // and TableStep then stops the run.
        for (const SColumnPlan& column : m_plan) {
            const CSPData* value = PlannedValue(column);
            if (!value)
                return false;
            bool ok = true;
            if (column.type == SPDATA_STRING) {
                ok = table.SetCell(m_row, column.column, value->GetString());
            } else if (column.type == SPDATA_NUMBER) {
                ok = table.SetNumber(m_row, column.column, value->GetNumber());
            } else {
                const double* v = value->GetVector(0);
                for (int i = 0; i < column.count && ok; ++i)
                    ok = table.SetNumber(m_row, column.column + i, v[i]);
            }
            if (!ok)
                return false;
        }
        // Reached only when the whole row has been written, so m_row is also the number of rows
        // completed since set-up.
        ++m_row;
        return true;
    }

    bool WriteBlock(CShellTable& table)
    {
        // Every step writes rows 0 to m_block - 1 again, so after the run the table shows the
        // values of the last step. Going row by row lets ReachRow append each missing entry just
        // before its cells are set; rows from m_block on are not touched.
        for (int r = 0; r < m_block; ++r) {
            if (!ReachRow(table, r))
                return false;
            for (const SColumnPlan& column : m_plan) {
                const CSPData* value = PlannedValue(column);
                if (!value)
                    return false;
                const double x = column.type == SPDATA_VECTOR ? value->GetVector(0)[r] : value->GetNumber();
                if (!table.SetNumber(r, column.column, x))
                    return false;
            }
        }
        return true;
    }

    int m_first = 0; // C
    bool m_save = false;
    int m_block = 0; // elements per input in save mode
    std::vector<SColumnPlan> m_plan;
    // The row that the next WriteRow fills; save mode does not use it.
    int m_row = 0;
};

// ------------------------------------------------------------------------------------------
// LARGETABLE2OUT

constexpr const wchar_t* kTable2OutInputs[] = { L"TABLE", L"MODE", L"C", L"NC", L"R", L"NR", nullptr };
constexpr const wchar_t* kTable2OutOutputs[] = { L"X0", L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7",
    L"X8", L"X9", L"X10", L"X11", L"X12", L"X13", L"X14", L"X15", L"X16", L"X17", L"X18", L"X19", L"X20",
    L"X21", L"X22", L"X23", L"X24", L"X25", L"X26", L"X27", L"X28", L"X29", nullptr };
constexpr const wchar_t* kFireModes[] = { L"Number", L"Vector", L"Array", L"TArray", nullptr };
// The values are the indices into kFireModes, as set-up compares the keyword's index with them
// directly; both lists must keep the same order.
enum EFireMode { FIRE_NUMBER, FIRE_VECTOR, FIRE_ARRAY, FIRE_TARRAY };

// Reads a checked block of numeric columns out of a table. SecondPass settles the mode and the
// block and creates the outputs in their final size; each step then fills these outputs in place.
// Only Number mode moves through the table with the steps, while the other modes read the same
// block anew each time and so pick up changes made to it.
class CSPAtomUSERLARGETABLE2OUT final : public CSPAtomTableUser {
public:
    static constexpr SAtomPorts kPorts { kTable2OutInputs, kTable2OutOutputs };

    EStep Step(InputSpan, OutputSpan) override
    {
        return TableStep(L"atom LARGETABLE2OUT, read table entry failed", 420,
            [this](CShellTable& table) { return ReadStep(table); });
    }

private:
    bool SecondPass() override
    {
        const CSPData* name = InputData(1);
        if (!name || name->GetType() != SPDATA_STRING)
            return FailAt(
                L"first input is not a string and, hence, does not denote a table item", kBredanSource, 340);
        CItemShare share = FindExtendedTable(*this, 1);
        if (!share.Get())
            return FailAt(L"first input does not denote an existing extended table item", kBredanSource, 343);
        CShellTable& table = *TableOf(share);
        CShellTableLock hold(table);
        const int fields = table.GetNumFields(false);
        const int entries = table.GetNumEntries();
        int mode = 0, c = 0, nc = 0, r = 0, nr = 0;
        if (!GetInput(2)->GetKeywordParam(mode, kFireModes, FIRE_NUMBER) || mode < 0)
            return FailAt(L"bad second input (fire mode) - see documentation", kBredanSource, 350);
        if (!GetInput(3)->GetIntParam(c, 0))
            return FailAt(L"bad third input (starting col.)", kBredanSource, 352);
        // The default depends on the C read just before, so the order matters: with 10 fields and
        // C=4, NC becomes 6. A C beyond the table makes the default 0 or less, which the range
        // check below refuses.
        if (!GetInput(4)->GetIntParam(nc, fields - c))
            return FailAt(L"bad fourth input (no. of columns)", kBredanSource, 354);
        if (!GetInput(5)->GetIntParam(r, 0))
            return FailAt(L"bad fifth input (starting row)", kBredanSource, 356);
        // Depends on R in the same way: 100 entries and R=20 give 80 rows.
        if (!GetInput(6)->GetIntParam(nr, entries - r))
            return FailAt(L"bad sixth input (number of rows)", kBredanSource, 358);
        // The limit of thirty holds only where each column has its own output; the array modes put
        // the whole block into X0 and may take more columns.
        if (c < 0 || nc < 1 || c + nc > fields
            || ((mode == FIRE_NUMBER || mode == FIRE_VECTOR) && nc > kTablePorts))
            return FailAt(L"mismatch between number of columns, start column, and number of outputs",
                kBredanSource, 361);
        for (int f = c; f < c + nc; ++f) {
            if (!table.AreNumericFields(f, 1))
                return FailAt(FormatW(L"column %d of table input is not numeric", f), kBredanSource, 364);
        }
        if (r < 0 || nr < 1 || r + nr > entries)
            return FailAt(L"bad combination of fourth (starting row), and fifth input (number of rows)",
                kBredanSource, 367);
        // Only the first NC outputs are created here and filled by the steps; the others are left
        // as they are.
        if (mode == FIRE_NUMBER || mode == FIRE_VECTOR) {
            for (int j = 0; j < nc; ++j) {
                CSPData& out = OutputValue(j + 1);
                const int type = mode == FIRE_NUMBER ? out.SetNumber(0) : out.SetVectorFilled(nr, 0);
                if (type == SPDATA_EMPTY)
                    return FailAt(FormatW(L"cannot create %d. output", j + 1), kBredanSource, 373);
            }
        } else {
            // With NC=3 and NR=100, Array gives 3 columns of 100 rows and TArray gives 100 columns
            // of 3 rows. ReadStep works out the same pair again and the two must agree.
            const int cols = mode == FIRE_ARRAY ? nc : nr, rows = mode == FIRE_ARRAY ? nr : nc;
            if (OutputValue(1).SetArrayFilled(cols, rows, 0) != SPDATA_ARRAY)
                return FailAt(L"cannot create first output (short on storage?)", kBredanSource, 378);
        }
        m_mode = mode;
        m_column = c;
        m_columns = nc;
        m_row = r;
        m_rows = nr;
        m_table = std::move(share);
        return true;
    }

    bool ReadStep(const CShellTable& table)
    {
        CSPData** out = m_ppOutputValues.get();
        switch (m_mode) {
        case FIRE_NUMBER: {
            CSPUnit* owner = GetOwner();
            // The row follows the step count of the owner: with R=5, the step with count 2 reads
            // row 7. NR sets no end here; once the row lies outside the table, a failing GetNumber
            // ends the run. Without an owner, row R is read each time.
            const int entry = m_row + (owner ? owner->GetStepCount(0) : 0);
            for (int j = 0; j < m_columns; ++j) {
                double x = 0;
                if (!table.GetNumber(entry, m_column + j, x))
                    return false;
                out[j]->UpdateNumber(x);
            }
            return true;
        }
        case FIRE_VECTOR:
            for (int j = 0; j < m_columns; ++j) {
                double* v = out[j]->GetVector(0);
                // The length is taken from the output itself, so the loop cannot write past its
                // end; an output that is no longer a vector is passed over without an error.
                const int length = out[j]->GetType() == SPDATA_VECTOR ? out[j]->GetLength() : 0;
                for (int i = 0; i < length; ++i) {
                    if (!table.GetNumber(m_row + i, m_column + j, v[i]))
                        return false;
                }
            }
            return true;
        default: {
            const bool transposed = m_mode == FIRE_TARRAY;
            const int cols = transposed ? m_rows : m_columns, rows = transposed ? m_columns : m_rows;
            CSPData& x0 = *out[0];
            const qorNumber* shape = x0.GetNumeric();
            // Compares the number of elements, not rows and columns one by one, before the loops
            // write into the array's columns.
            if (x0.GetType() != SPDATA_ARRAY || !shape || shape->GetRows() * shape->GetCols() != rows * cols)
                return false;
            for (int j = 0; j < cols; ++j) {
                double* column = x0.GetVector(j);
                for (int i = 0; i < rows; ++i) {
                    // The array is filled column by column, and transposing swaps which index
                    // walks the rows of the table. With R=10, C=1, j=2 and i=1, Array reads row
                    // 11, field 3, while TArray reads row 12, field 2.
                    const int entry = transposed ? m_row + j : m_row + i;
                    const int field = transposed ? m_column + i : m_column + j;
                    if (!table.GetNumber(entry, field, column[i]))
                        return false;
                }
            }
            return true;
        }
        }
    }

    int m_mode = FIRE_NUMBER;
    int m_column = 0, m_columns = 0; // C, NC
    int m_row = 0, m_rows = 0; // R, NR
};

// clang-format off
// The lines shared by LARGEIN2TABLE and LARGETABLE2OUT.
#define QOR_TABLE_ATOM_TABLE_LINE                                                                        \
    L"TABLE: the name of an extended TABLE item, held from set-up until the atom goes and locked for "   \
    L"each step\n"

// X1 to X29; without the last line feed.
#define QOR_TABLE_ATOM_PORT_LINES                                                                        \
    L"X1: as X0\n"                                                                                       \
    L"X2: as X0\n"                                                                                       \
    L"X3: as X0\n"                                                                                       \
    L"X4: as X0\n"                                                                                       \
    L"X5: as X0\n"                                                                                       \
    L"X6: as X0\n"                                                                                       \
    L"X7: as X0\n"                                                                                       \
    L"X8: as X0\n"                                                                                       \
    L"X9: as X0\n"                                                                                       \
    L"X10: as X0\n"                                                                                      \
    L"X11: as X0\n"                                                                                      \
    L"X12: as X0\n"                                                                                      \
    L"X13: as X0\n"                                                                                      \
    L"X14: as X0\n"                                                                                      \
    L"X15: as X0\n"                                                                                      \
    L"X16: as X0\n"                                                                                      \
    L"X17: as X0\n"                                                                                      \
    L"X18: as X0\n"                                                                                      \
    L"X19: as X0\n"                                                                                      \
    L"X20: as X0\n"                                                                                      \
    L"X21: as X0\n"                                                                                      \
    L"X22: as X0\n"                                                                                      \
    L"X23: as X0\n"                                                                                      \
    L"X24: as X0\n"                                                                                      \
    L"X25: as X0\n"                                                                                      \
    L"X26: as X0\n"                                                                                      \
    L"X27: as X0\n"                                                                                      \
    L"X28: as X0\n"                                                                                      \
    L"X29: as X0"

// Ties each atom's name to its prototype maker and its help text. The texts repeat defaults,
// limits and keyword numbers that the code above sets, such as the 30 columns or the operator
// indices 0 to 11, so a change there has to be made here too.
constexpr SAtomClass kUserClasses[] = {
    { L"USER", L"LARGEIN2TABLE", &MakePrototype<CSPAtomUSERLARGEIN2TABLE>,
        L"Writes up to thirty inputs into the columns of an extended TABLE item.",
        { L"LARGEIN2TABLE TABLE C MODE X0 X1 ... X29",
            QOR_TABLE_ATOM_TABLE_LINE
            L"C=0: the first column written, counted from 0, below the number of fields\n"
            L"MODE=No: how the inputs are written {No: each step fills the next row (from row 0, appending "
            L"entries as needed), a text into one text column, a number into one numeric column, a vector "
            L"into one numeric column per element; Yes: save mode, each step writes rows 0 to n-1, one "
            L"numeric column per input, with every vector of the same length n (a number fills its column)}\n"
            L"X0: a value written each step, from column C on in input order; a text, number or vector of "
            L"the type and length it had at set-up; an input of any other type is left out (in save mode an "
            L"input fed by a value that holds nothing skips a column)\n"
            QOR_TABLE_ATOM_PORT_LINES,
            L"101: TABLE names no extended TABLE item, C out of range, MODE not a yes/no value, a "
            L"column not of the input's kind, in save mode a text input or vectors of different "
            L"lengths, or nothing to write" } },
    { L"USER", L"LARGETABLE2OUT", &MakePrototype<CSPAtomUSERLARGETABLE2OUT>,
        L"Reads up to thirty outputs from the columns of a TABLE item.",
        { L"LARGETABLE2OUT TABLE MODE C NC R NR",
            QOR_TABLE_ATOM_TABLE_LINE
            L"MODE=Number: what the outputs give, a keyword (or its beginning) or its number {Number: X0 to "
            L"X(NC-1) the values of one row, row R + the step count (from 0), 0; Vector: X0 to X(NC-1) the "
            L"columns, rows R to R+NR-1, as vectors of NR, 1; Array: X0 the block as an array of NC columns "
            L"and NR rows, 2; TArray: X0 the block transposed, NR columns of NC rows, 3}\n"
            L"C=0: the first column read, counted from 0\n"
            L"NC: the number of columns, 1 or more, all numeric and inside the table, at most 30 for Number "
            L"and Vector; default the columns from C to the last\n"
            L"R=0: the first row read, counted from 0\n"
            L"NR: the number of rows, 1 or more, inside the table; default the rows from R to the last\n"
            L"X0: a column of the table as MODE says (a number, a vector of NR or the array); read each "
            L"step\n"
            QOR_TABLE_ATOM_PORT_LINES,
            L"101: TABLE names no extended TABLE item, MODE not a known keyword, C, NC, R or NR not a "
            L"number or out of the table, a column not numeric, or more than 30 columns for Number or "
            L"Vector" } },
    { L"USER", L"IF", &MakePrototype<CSPAtomUSERIF>,
        L"Then or Else, as the comparison of A and B by Operator holds.",
        { L"IF A Operator B Then Else",
            L"A: the left operand, read each step; a number\n"
            L"Operator: the comparison, a keyword or its number (0 to 11); a NaN operand makes every "
            L"comparison but != fail {>: 0; <: 1; >=: 2; <=: 3; ==: 4; !=: 5; GT: as >, 6; LT: as <, 7; GE: "
            L"as >=, 8; LE: as <=, 9; EQ: as ==, 10; NE: as !=, 11}\n"
            L"B: the right operand, read each step; a number\n"
            L"Then: the value given when the comparison holds, read each step; a number, vector or matrix\n"
            L"Else: the value given when it fails, read each step; of the shape of Then\n"
            L"Y: Then or Else; of the shape of Then (zeros until the first step)",
            L"101: A or B not a number, Operator not a known keyword, or Then and Else not numeric "
            L"values of the same shape" } },
};

} // namespace

#undef QOR_TABLE_ATOM_TABLE_LINE
#undef QOR_TABLE_ATOM_PORT_LINES
// clang-format on

std::span<const SAtomClass> UserAtoms()
{
    // The span refers to an array with static storage, so callers may keep it for the whole run of
    // the program.
    return kUserClasses;
}

} // namespace qor
