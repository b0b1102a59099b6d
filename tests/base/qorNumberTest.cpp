// qorNumber: shapes and storage, element access, parsing, and reading from tables, port
// values and wave items.
#include "base/number/qorNumber.h"

#include "base/codes/ErrorCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using qor::qorNumber;

namespace {

// A value from its rows written row by row.
qorNumber Matrix(std::initializer_list<std::initializer_list<double>> rows)
{
    // The column count comes from the first row, so the list needs at least one row, and no later
    // row may be longer. The lists passed in this file have two rows or more: a 1 x n shape is
    // stored as n x 1, and the (i, j) addresses used below would then no longer fit the storage.
    const int r = static_cast<int>(rows.size());
    const int c = static_cast<int>(rows.begin()->size());
    qorNumber m(r, c);
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (double v : row)
            *m.GetElementPtr(i, j++) = v;
        ++i;
    }
    return m;
}

qorNumber Column(std::initializer_list<double> values)
{
    qorNumber v;
    // The const pointer picks the copying overload of SetVector. That matters because the array
    // behind an initializer list is gone once the caller's expression ends.
    v.SetVector(std::data(values), static_cast<int>(values.size()));
    return v;
}

// Shape and elements (given row by row) of a value.
void ExpectValue(const qorNumber& n, int rows, int cols, std::vector<double> rowMajor)
{
    // The shape is asserted before the elements are read, since GetValue gives 0 outside the value
    // and a wrong shape could pass wherever zeros are expected. An ASSERT here leaves this helper,
    // not the calling test. For a refused operation callers pass 0, 0 and an empty list, which
    // satisfies all three checks without entering the loops.
    ASSERT_EQ(n.GetRows(), rows);
    ASSERT_EQ(n.GetCols(), cols);
    ASSERT_EQ(rowMajor.size(), static_cast<std::size_t>(rows) * cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            EXPECT_EQ(n.GetValue(i, j), rowMajor[static_cast<std::size_t>(i) * cols + j])
                << "element (" << i << ", " << j << ")";
}

bool StoredInPlace(const qorNumber& n)
{
    // Compares addresses as bytes: elements count as in place when the first one lies within the
    // object's own sizeof(qorNumber) bytes, and as on the heap otherwise.
    const auto* p = reinterpret_cast<const char*>(n.GetColumnData(0));
    const auto* begin = reinterpret_cast<const char*>(&n);
    return p >= begin && p < begin + sizeof(qorNumber);
}

} // namespace

// ---- shapes and storage ----

TEST(qorNumberTest, AllocateFollowsTheStorageRules)
{
    struct Case {
        int rows, cols;
        bool ok;
        int storedRows, storedCols;
    };
    const Case cases[] = {
        { 1, 1, true, 1, 1 }, { 1, 5, true, 5, 1 }, // a row is stored as a column
        { 5, 1, true, 5, 1 }, { 3, 4, true, 3, 4 }, { 0, 0, false, 0, 0 }, { 0, 3, false, 0, 0 },
        { 3, 0, false, 0, 0 }, { -1, 2, false, 0, 0 },
        { 1 << 29, 1, false, 0, 0 }, // an array of 2^29 doubles counts as a memory failure
        { 1, 1 << 29, false, 0, 0 }, { 2, 1 << 30, false, 0, 0 }, // as do 2^30 column addresses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
        // Starting from a valid 3 x 3 value shows that a refused Allocate also drops the old
        // contents: the refused cases expect 0 x 0 and IsValid false, not the former shape.
        qorNumber n(3, 3);
        EXPECT_EQ(n.Allocate(c.rows, c.cols), c.ok);
        EXPECT_EQ(n.GetRows(), c.storedRows);
        EXPECT_EQ(n.GetCols(), c.storedCols);
        EXPECT_EQ(n.IsValid(), c.ok);
    }
}

TEST(qorNumberTest, ScalarLivesInPlaceAndOthersOnTheHeap)
{
    qorNumber scalar(1, 1);
    EXPECT_TRUE(scalar.IsScalar());
    EXPECT_FALSE(scalar.IsColumnVector());
    EXPECT_TRUE(StoredInPlace(scalar));

    // Asked for as one row of four, but stored as 4 x 1, which is why it counts as a column
    // vector.
    qorNumber vector(1, 4);
    EXPECT_TRUE(vector.IsColumnVector());
    EXPECT_FALSE(StoredInPlace(vector));

    qorNumber matrix(2, 3);
    EXPECT_FALSE(matrix.IsScalar());
    EXPECT_FALSE(matrix.IsColumnVector());
    // Columns are contiguous runs of rows doubles.
    EXPECT_EQ(matrix.GetColumnData(2) - matrix.GetColumnData(0), 4);
    // Element (r, c) lies at offset c * rows + r from the first one. Here (1, 2) of a 2 x 3 value
    // is 2 * 2 + 1 = 5, the last of its six elements.
    EXPECT_EQ(matrix.GetElementPtr(1, 2), matrix.GetColumnData(2) + 1);

    qorNumber empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetElementCount(), 0u);
}

TEST(qorNumberTest, FreeEmptiesTheValue)
{
    qorNumber n = Matrix({ { 1, 2 }, { 3, 4 } });
    n.Free();
    EXPECT_EQ(n.GetRows(), 0);
    EXPECT_EQ(n.GetCols(), 0);
    EXPECT_FALSE(n.IsValid());
}

TEST(qorNumberTest, SetAllAndSetFilled)
{
    qorNumber n;
    EXPECT_TRUE(n.SetFilled(7, 2, 2));
    ExpectValue(n, 2, 2, { 7, 7, 7, 7 });
    // SetAll has no shape arguments: it fills the shape that is already there, so the value stays
    // 2 x 2.
    EXPECT_TRUE(n.SetAll(0));
    ExpectValue(n, 2, 2, { 0, 0, 0, 0 });
    EXPECT_TRUE(n.SetFilled(-1, 1, 3));
    ExpectValue(n, 3, 1, { -1, -1, -1 });
    // The refused shape leaves n empty, and so the SetAll that follows has no elements to fill and
    // fails as well.
    EXPECT_FALSE(n.SetFilled(1, 0, 3));
    EXPECT_FALSE(n.SetAll(1));
}

TEST(qorNumberTest, SetVectorCopiesOrAdopts)
{
    const double values[] = { 1.5, -2, 3 };
    qorNumber n;
    EXPECT_TRUE(n.SetVector(values, 3));
    ExpectValue(n, 3, 1, { 1.5, -2, 3 });
    // Going from three values to one also changes the kind of storage, from a heap array to the
    // in-place scalar.
    EXPECT_TRUE(n.SetVector(values, 1));
    ExpectValue(n, 1, 1, { 1.5 });
    // A count of 0 is refused, and the scalar set just before is lost with it.
    EXPECT_FALSE(n.SetVector(values, 0));
    EXPECT_FALSE(n.IsValid());

    auto owned = std::make_unique<double[]>(2);
    owned[0] = 4;
    owned[1] = 5;
    // The address has to be noted before the move, because owned is null afterwards.
    const double* array = owned.get();
    EXPECT_TRUE(n.SetVector(std::move(owned), 2));
    ExpectValue(n, 2, 1, { 4, 5 });
    EXPECT_EQ(n.GetColumnData(0), array); // taken over, not copied

    // A single adopted value becomes a scalar, and scalars are stored in place. The test therefore
    // checks the number here and not the address of the array.
    owned = std::make_unique<double[]>(1);
    owned[0] = 9;
    EXPECT_TRUE(n.SetVector(std::move(owned), 1));
    ExpectValue(n, 1, 1, { 9 });
    // Adopted also when nothing is made of it (the sanitizer build checks for the leak).
    EXPECT_FALSE(n.SetVector(std::make_unique<double[]>(4), 0));
    EXPECT_FALSE(n.IsValid());
}

TEST(qorNumberTest, CopyIsDeepAndLeavesTheMark)
{
    qorNumber source = Matrix({ { 1, 2 }, { 3, 4 } });
    // The source is marked so that a mark carried along by the copy constructor or by Copy would
    // show in the two IsMarked checks below.
    source.SetMark(true);

    qorNumber constructed(source);
    EXPECT_FALSE(constructed.IsMarked()); // every constructor clears the mark
    ExpectValue(constructed, 2, 2, { 1, 2, 3, 4 });

    qorNumber target;
    EXPECT_TRUE(target.Copy(source));
    EXPECT_FALSE(target.IsMarked());
    *target.GetElementPtr(0, 0) = 100;
    // Writing 100 through the target's pointer must not reach the source, which proves that the
    // two have separate arrays.
    EXPECT_EQ(source.GetValue(0, 0), 1);

    // The reverse of the case above: a marked target keeps its own mark when it copies from an
    // unmarked source. Copy changes shape and elements and leaves the target's mark alone.
    qorNumber marked;
    marked.SetMark(true);
    EXPECT_TRUE(marked.Copy(Column({ 5, 6 })));
    EXPECT_TRUE(marked.IsMarked());
    ExpectValue(marked, 2, 1, { 5, 6 });

    // Copying an empty value reports failure and also empties the target, so the 5 and 6 it held
    // are gone.
    EXPECT_FALSE(marked.Copy(qorNumber()));
    EXPECT_FALSE(marked.IsValid());
}

TEST(qorNumberTest, TakeOverMovesTheStorage)
{
    auto other = std::make_unique<qorNumber>(Matrix({ { 1, 2, 3 }, { 4, 5, 6 } }));
    // Read before the move, since TakeOver consumes the other object. Finding the same address in
    // n afterwards shows that the array changed hands without a copy.
    const double* storage = other->GetColumnData(0);
    // The target starts as a scalar, so TakeOver has to switch it from in-place storage to the
    // heap array it receives.
    qorNumber n(1, 1);
    EXPECT_TRUE(n.TakeOver(std::move(other)));
    ExpectValue(n, 2, 3, { 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(n.GetColumnData(0), storage);

    EXPECT_FALSE(n.TakeOver(std::make_unique<qorNumber>()));
    EXPECT_FALSE(n.IsValid());
}

TEST(qorNumberTest, TransposeOnlyTurnsMatrices)
{
    qorNumber row(1, 5);
    EXPECT_EQ(row.GetRows(), 5);
    EXPECT_EQ(row.GetCols(), 1);
    // The row was already turned into a 5 x 1 column when it was made. Transpose reports success
    // for a vector but leaves its shape as it is.
    EXPECT_TRUE(row.Transpose());
    EXPECT_EQ(row.GetRows(), 5);
    EXPECT_EQ(row.GetCols(), 1);

    qorNumber m = Matrix({ { 1, 2, 3 }, { 4, 5, 6 } });
    EXPECT_TRUE(m.Transpose());
    // The expected list is row by row: the former columns {1, 4}, {2, 5} and {3, 6} are now the
    // rows.
    ExpectValue(m, 3, 2, { 1, 4, 2, 5, 3, 6 });

    qorNumber s = Column({ 7 });
    EXPECT_TRUE(s.Transpose());
    ExpectValue(s, 1, 1, { 7 });

    qorNumber empty;
    EXPECT_FALSE(empty.Transpose());
}

// ---- element access ----

TEST(qorNumberTest, AtChecksAndThrowsItsTexts)
{
    qorNumber m = Matrix({ { 1, 2, 3 }, { 4, 5, 6 } });
    EXPECT_EQ(m.At(1, 2), 6);
    // On a value that is not const, At gives a reference, so an element can be assigned through
    // it.
    m.At(0, 1) = 20;
    EXPECT_EQ(m.GetValue(0, 1), 20);

    struct Case {
        int row, col;
        const wchar_t* text;
    };
    // Each case has just one index out of range, which ties each text to its index. The row cases
    // use 2 and -1 with two rows, the column cases 3 and -1 with three columns, so both ends of
    // each range are covered.
    const Case cases[] = {
        { 2, 0, L"qorNumber: row index out of bounds" },
        { -1, 0, L"qorNumber: row index out of bounds" },
        { 0, 3, L"qorNumber: column index out of bounds" },
        { 0, -1, L"qorNumber: column index out of bounds" },
    };
    for (const Case& c : cases) {
        try {
            m.At(c.row, c.col);
            ADD_FAILURE() << "no exception for (" << c.row << ", " << c.col << ")";
        } catch (const qor::qorNumberAccessError& e) {
            EXPECT_EQ(e.Text(), c.text);
        }
    }
    // Index (0, 0) lies outside an empty value too, yet the text names the invalid object and not
    // the row index: emptiness is tested before the indices. Declaring the value const also
    // exercises At on a const object.
    const qorNumber empty;
    try {
        empty.At(0, 0);
        ADD_FAILURE() << "no exception for an empty value";
    } catch (const qor::qorNumberAccessError& e) {
        EXPECT_EQ(e.Text(), L"trying to access an invalid qorNumber object");
        EXPECT_STREQ(e.what(), "trying to access an invalid qorNumber object");
    }
}

TEST(qorNumberTest, GetValueGivesZeroOutsideTheValue)
{
    const qorNumber m = Matrix({ { 1, 2 }, { 3, 4 } });
    EXPECT_EQ(m.GetValue(1, 0), 3);
    // The counterpart of At: the same kind of bad index gives 0 here instead of an exception, so a
    // caller cannot tell it from a stored 0.
    EXPECT_EQ(m.GetValue(2, 0), 0);
    EXPECT_EQ(m.GetValue(0, -1), 0);
    EXPECT_EQ(qorNumber().GetValue(0, 0), 0);
    const qorNumber s = Column({ -2.5 });
    EXPECT_EQ(s.GetValue(0, 0), -2.5);
    EXPECT_EQ(*s.GetColumnData(0), -2.5);
}

TEST(qorNumberTest, GetColumnAndGetRowCopyWhenInRange)
{
    const qorNumber m = Matrix({ { 1, 2, 3 }, { 4, 5, 6 } });
    double out[3] = { -1, -1, -1 };
    EXPECT_EQ(m.GetColumn(1, out), out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 5);
    // The value has two rows, so GetColumn writes two numbers and the third keeps its -1. The
    // caller's buffer needs room for GetRows() numbers here, and for GetCols() numbers in GetRow
    // below.
    EXPECT_EQ(out[2], -1);
    EXPECT_EQ(m.GetRow(1, out), out);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 6);

    double untouched[3] = { -1, -1, -1 };
    // Neither a column or row past the end nor an empty value may write to the buffer. The calls
    // return no separate error, so the unchanged -1 is the evidence.
    m.GetColumn(3, untouched);
    m.GetRow(2, untouched);
    qorNumber().GetColumn(0, untouched);
    EXPECT_EQ(untouched[0], -1);
    EXPECT_EQ(m.GetColumn(0, nullptr), nullptr);
}

TEST(qorNumberTest, NextElementWalksColumnMajor)
{
    qorNumber m = Matrix({ { 1, 2, 3 }, { 4, 5, 6 } });
    std::vector<double> seen;
    int k = 0;
    // NextElement takes k by reference and steps it on, so the loop has no increment of its own.
    // In this 2 x 3 value k = 1 gives element (1, 0), which is 4, and k = 2 gives (0, 1), which is
    // 2. At the end it returns null and leaves k at 6, the element count.
    while (double* e = m.NextElement(k))
        seen.push_back(*e);
    EXPECT_EQ(seen, (std::vector<double> { 1, 4, 2, 5, 3, 6 }));
    EXPECT_EQ(k, 6);
    int negative = -1;
    EXPECT_EQ(m.NextElement(negative), nullptr);
    int zero = 0;
    qorNumber empty;
    EXPECT_EQ(empty.NextElement(zero), nullptr);
}

// ---- parsing ----

TEST(qorNumberTest, ParseReadsNumbersSeparatedBySemicolons)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        std::vector<double> values; // a column; one value a scalar
    };
    // One bad piece fails the whole text: "1;x;3" gives no value although 1 and 3 are numbers. A
    // text with nothing but empty pieces, such as ";", fails too, since no number is left over.
    const Case cases[] = {
        { L"1;2;3", true, { 1, 2, 3 } }, { L"5", true, { 5 } }, { L";", false, {} }, { L"1;x;3", false, {} },
        { L"", false, {} }, { L"1;;2;", true, { 1, 2 } }, // empty pieces are skipped
        { L" 2 ; -3.5 ", true, { 2, -3.5 } }, // blanks around a piece
        { L"2*3;2^3;0x10", true, { 6, 8, 16 } }, // each piece is an expression
        { L"pi", true, { std::acos(-1.0) } }, { L"1;(2", false, {} },
        { L"1; ;2", false, {} }, // a blank piece is not empty, and no number
    };
    for (const Case& c : cases) {
        // Narrows the text character by character for the trace message, which works because the
        // texts in the table are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
        // Starts from a 2 x 2 value of nines, so a parse that left old elements or the old shape
        // behind would be noticed, whether it succeeds or fails.
        qorNumber n = Matrix({ { 9, 9 }, { 9, 9 } });
        EXPECT_EQ(n.Parse(c.text), c.ok);
        if (c.ok)
            ExpectValue(n, static_cast<int>(c.values.size()), 1, c.values);
        else
            EXPECT_FALSE(n.IsValid());
    }
}

// ---- selection from other values, port values and tables ----

namespace {

struct FakePortValue {
    // Null means that the port value carries no numbers. The struct derives from no interface, so
    // FromTaggedValue has to accept any type with a matching GetNumeric.
    const qorNumber* numbers = nullptr;
    const qorNumber* GetNumeric() const { return numbers; }
};

// Entries x fields; text cells are not numbers.
struct FakeTable {
    // The rows must be equally long, because GetNumFields takes the length of the first row for
    // the whole table.
    std::vector<std::vector<double>> cells;
    std::vector<std::pair<int, int>> textCells;
    int GetNumEntries() const { return static_cast<int>(cells.size()); }
    // With no entries it still reports 3 fields, so a table can have fields but nothing to read.
    // The test with noEntries relies on this to show that a missing entry alone makes FromTable
    // fail.
    int GetNumFields(bool) const { return cells.empty() ? 3 : static_cast<int>(cells[0].size()); }
    bool GetAddressedNumber(int entry, int field, double& value) const
    {
        // For a text cell the function returns false and leaves value untouched. The 0 that the
        // tests expect for such a cell must therefore come from the reading side.
        for (auto [e, f] : textCells)
            if (e == entry && f == field)
                return false;
        // There is no range check here, so the caller has to hold entry and field against the two
        // counts before it asks for a cell.
        value = cells[entry][field];
        return true;
    }
};

} // namespace

TEST(qorNumberTest, FromTaggedValueSelectsWholeColumnRowOrElement)
{
    const qorNumber array = Matrix({ { 1, 2, 3 }, { 4, 5, 6 } });
    const FakePortValue port { &array };
    struct Case {
        int row, col;
        bool ok;
        int rows, cols;
        std::vector<double> values;
    };
    // An index of -1 means all rows or all columns, so (-1, 2) is the whole third column and (1,
    // -1) the whole second row. Two indices from 0 up pick one element. An index equal to the
    // count is already out of range.
    const Case cases[] = {
        { -1, -1, true, 2, 3, { 1, 2, 3, 4, 5, 6 } },
        { -1, 2, true, 2, 1, { 3, 6 } },
        { 1, -1, true, 3, 1, { 4, 5, 6 } }, // a row comes as a column vector
        { 0, 1, true, 1, 1, { 2 } },
        { 2, -1, false, 0, 0, {} },
        { -1, 3, false, 0, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
        qorNumber n(2, 2);
        EXPECT_EQ(n.FromTaggedValue(port, c.row, c.col), c.ok);
        ExpectValue(n, c.rows, c.cols, c.values);
    }
    qorNumber n(2, 2);
    EXPECT_FALSE(n.FromTaggedValue(FakePortValue {}, -1, -1)); // a text or empty port value
    EXPECT_FALSE(n.IsValid());
}

TEST(qorNumberTest, SelectFromItself)
{
    qorNumber m = Matrix({ { 1, 2 }, { 3, 4 } });
    // Source and target are the same object, so the selected row has to be read before the storage
    // is replaced. Row 1 holds 3 and 4 and comes back as a 2 x 1 column.
    EXPECT_TRUE(m.Select(m, 1, -1));
    ExpectValue(m, 2, 1, { 3, 4 });
}

TEST(qorNumberTest, FromTableReadsEntriesAsRowsAndFieldsAsColumns)
{
    const FakeTable table { { { 1, 2, 3 }, { 4, 5, 6 } }, { { 1, 1 } } }; // cell (1, 1) holds a text
    struct Case {
        int row, col;
        bool ok;
        int rows, cols;
        std::vector<double> values;
    };
    // The same selection rules as for port values. The case (1, 2) reads a number from the entry
    // that also holds the text, so a text cell does not spoil its neighbours.
    const Case cases[] = {
        { -1, -1, true, 2, 3, { 1, 2, 3, 4, 0, 6 } }, // a text cell reads as 0
        { -1, 0, true, 2, 1, { 1, 4 } },
        { 0, -1, true, 3, 1, { 1, 2, 3 } },
        { 1, 2, true, 1, 1, { 6 } },
        { 2, -1, false, 0, 0, {} },
        { -1, 3, false, 0, 0, {} },
        { 2, 0, false, 0, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
        qorNumber n(2, 2);
        EXPECT_EQ(n.FromTable(table, c.row, c.col), c.ok);
        ExpectValue(n, c.rows, c.cols, c.values);
    }
}

TEST(qorNumberTest, FromTableOfOneEntryOrOneCell)
{
    qorNumber n;
    const FakeTable oneEntry { { { 7, 8, 9 } }, {} };
    // One entry with three fields would be a 1 x 3 value, and the storage rule for rows makes it 3
    // x 1.
    EXPECT_TRUE(n.FromTable(oneEntry, -1, -1));
    ExpectValue(n, 3, 1, { 7, 8, 9 });
    const FakeTable oneCell { { { 7 } }, {} };
    EXPECT_TRUE(n.FromTable(oneCell, -1, -1));
    ExpectValue(n, 1, 1, { 7 });
    const FakeTable oneField { { { 7 }, { 8 } }, {} };
    EXPECT_TRUE(n.FromTable(oneField, -1, -1));
    ExpectValue(n, 2, 1, { 7, 8 });
    const FakeTable noEntries;
    // n still holds 7 and 8 from the read before, so this also shows that a failed read empties
    // the value.
    EXPECT_FALSE(n.FromTable(noEntries, -1, -1));
    EXPECT_FALSE(n.IsValid());
}

// ---- wave items ----

namespace {

// A signal stream of interleaved float frames with the sound layer's access protocol.
struct FakeStream;

struct FakeAccess {
    FakeStream* stream;
    bool write;
    // A half-open range of frames: first is included, last is not. It is the range Transfer works
    // through, whatever the size of the buffer.
    int first, last;
    std::vector<float> buffer;
    int position = 0; // frames moved so far
    // Moves the next block of up to the buffer's frames, as a cursor does.
    int Transfer(float gain);
    float* GetBuffer() { return buffer.data(); }
};

struct FakeStream {
    int channels = 2;
    std::vector<float> samples; // frame by frame
    bool readOnly = false;
    bool unreadable = false;
    // Counts the accesses created and is never lowered, so after a read it tells how many were
    // opened in all, not how many are open at that moment.
    int accessesOpen = 0;

    // Counts frames, not samples: ten samples in two channels are five frames.
    int GetLength() const { return static_cast<int>(samples.size()) / channels; }
    int GetChannelCount() const { return channels; }
    FakeAccess* CreateAccess(int mode, int& error, int frames, int first, int last)
    {
        // The fake knows two modes: 0x3014 opens for writing and 0x1014 for reading. A different
        // mode ends in the refusal below.
        const bool write = mode == 0x3014;
        // The range must lie inside the stream and hold at least as many frames as the buffer. A
        // caller therefore has to cut its window to the stream first and must not ask for a buffer
        // longer than what remains. The read-only and unreadable flags refuse one direction each.
        if ((write && readOnly) || (!write && (mode != 0x1014 || unreadable)) || frames < 1
            || frames > last - first || first < 0 || last > GetLength()) {
            error = 169;
            return nullptr;
        }
        // Long reads open their accesses from several threads.
        static std::mutex lock;
        // Guards the counter, which several threads may raise at once. Transfer takes no lock:
        // each access has its own buffer and position, and reading does not change the samples.
        const std::lock_guard hold(lock);
        ++accessesOpen;
        // The access comes from new and the stream keeps no pointer to it, so the caller has to
        // delete it.
        return new FakeAccess { this, write, first, last,
            std::vector<float>(static_cast<std::size_t>(frames) * channels) };
    }
};

int FakeAccess::Transfer(float gain)
{
    const int channels = stream->channels;
    // Moves a full buffer, or what is left of the range when that is less. With two channels,
    // range 1 to 4 and a buffer of two frames, the first call moves 2 frames from sample offset 2,
    // the second moves 1 frame from offset 6, and a third returns 0.
    const int n = std::min(static_cast<int>(buffer.size()) / channels, last - first - position);
    const std::size_t offset = static_cast<std::size_t>(first + position) * channels;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) * channels; ++i) {
        // The gain is applied in both directions: to the buffer's numbers on their way into the
        // stream, and to the samples on their way out.
        if (write)
            stream->samples[offset + i] = buffer[i] * gain;
        else
            buffer[i] = stream->samples[offset + i] * gain;
    }
    position += n;
    return n;
}

struct FakeWave {
    // Null by default, which is how the tests describe a wave item without a data stream.
    FakeStream* stream = nullptr;
    FakeStream* GetSFIO(int) { return stream; }
};

// Frame f of channel c holds 100 f + c + 1.
FakeStream Ramp(int frames, int channels)
{
    // The largest ramp in this file has 20011 frames of two channels and ends at 2001002. That is
    // below 2^24, so a float holds these whole numbers exactly and the tests can compare for
    // equality.
    FakeStream s;
    s.channels = channels;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s.samples.push_back(static_cast<float>(100 * f + c + 1));
    return s;
}

} // namespace

TEST(qorNumberTest, ReadSignalCutsTheWindowToTheStream)
{
    FakeStream stream = Ramp(5, 2);
    FakeWave wave { &stream };
    struct Case {
        int channel, begin, length;
        bool ok;
        int rows, cols;
        std::vector<double> values;
    };
    // Channel 0 reads all channels, one column each, and single channels count from 1, so 3 and -1
    // are refused for two channels. A length of 0 runs from begin to the end of the stream: from
    // -6 that makes 5 + 6 = 11 rows, six of them zeros. From 4 it leaves one frame, which is
    // refused like an explicit length of 1.
    const Case cases[] = {
        { 0, 1, 3, true, 3, 2, { 101, 102, 201, 202, 301, 302 } },
        { 2, 1, 3, true, 3, 1, { 102, 202, 302 } },
        { 1, 0, 0, true, 5, 1, { 1, 101, 201, 301, 401 } }, // length 0: to the end
        { 1, 3, 0, true, 2, 1, { 301, 401 } },
        { 1, -2, 4, true, 4, 1, { 0, 0, 1, 101 } }, // before the start: zeros
        { 1, 3, 4, true, 4, 1, { 301, 401, 0, 0 } }, // past the end: zeros
        { 1, 7, 3, true, 3, 1, { 0, 0, 0 } }, // nothing inside the stream
        { 1, -6, 0, true, 11, 1, { 0, 0, 0, 0, 0, 0, 1, 101, 201, 301, 401 } },
        { 1, 0, 1, false, 0, 0, {} }, // one sample is never read
        { 1, 4, 0, false, 0, 0, {} },
        { 3, 0, 2, false, 0, 0, {} },
        { -1, 0, 2, false, 0, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "channel " << c.channel << " begin " << c.begin << " length " << c.length);
        qorNumber n(2, 2);
        EXPECT_EQ(n.ReadSignal(wave, c.channel, c.begin, c.length), c.ok);
        ExpectValue(n, c.rows, c.cols, c.values);
    }
    qorNumber n;
    FakeWave none;
    EXPECT_FALSE(n.ReadSignal(none, 0, 0, 0));
}

TEST(qorNumberTest, ReadSignalAcrossManyBlocks)
{
    // More frames than one transfer moves: every frame lands in its own row.
    constexpr int kFrames = 20011;
    FakeStream stream = Ramp(kFrames, 2);
    FakeWave wave { &stream };
    qorNumber n;
    // The window reaches three frames past the stream at both ends, so row r holds frame r - 3 and
    // the first and last three rows must be zero.
    ASSERT_TRUE(n.ReadSignal(wave, 0, -3, kFrames + 6));
    ASSERT_EQ(n.GetRows(), kFrames + 6);
    ASSERT_EQ(n.GetCols(), 2);
    // Mismatches are counted and checked once, because a shifted block could otherwise print a
    // failure for each of the 40034 elements.
    int wrong = 0;
    for (int r = 0; r < n.GetRows(); ++r) {
        const int f = r - 3;
        for (int c = 0; c < 2; ++c) {
            const double expected = f < 0 || f >= kFrames ? 0.0 : 100.0 * f + c + 1;
            wrong += n.GetValue(r, c) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    qorNumber right;
    // Starts deep inside the signal: frame 8190 of channel 2 holds 100 * 8190 + 2 = 819002.
    ASSERT_TRUE(right.ReadSignal(wave, 2, 8190, 5));
    ExpectValue(right, 5, 1, { 819002, 819102, 819202, 819302, 819402 });
}

TEST(qorNumberTest, AllocateKeepsTheArrayOnlyForTheSameElementCount)
{
    const struct {
        int rows, cols;
        bool kept;
    } cases[] = {
        { 6, 4, true }, // the same shape
        { 4, 6, true }, // another shape of as many elements
        { 24, 1, true }, // one column
        { 1, 24, true }, // one row becomes one column
        { 5, 4, false }, // fewer elements
        { 1, 1, false }, // a scalar holds no array
        { 0, 3, false }, // refused: empty
    };
    for (const auto& c : cases) {
        // Every case starts from 6 x 4, which is 24 elements. Whether the array is kept depends on
        // the element count, not on the shape.
        qorNumber n(6, 4);
        ASSERT_TRUE(n.SetAll(1.0));
        const double* before = n.GetColumnData(0);
        const bool made = n.Allocate(c.rows, c.cols);
        EXPECT_EQ(made, c.rows > 0 && c.cols > 0) << c.rows << " x " << c.cols;
        // The order of these tests matters: all_of reads 24 elements, so the value must first be
        // known to be valid, no scalar, and of exactly 24 elements.
        const bool kept = made && !n.IsScalar() && n.GetRows() * n.GetCols() == 24
            && n.GetColumnData(0) == before
            && std::all_of(n.GetColumnData(0), n.GetColumnData(0) + 24, [](double x) { return x == 1.0; });
        EXPECT_EQ(kept, c.kept) << c.rows << " x " << c.cols << ": the array and the numbers it held";
        // One-row requests are left out, because 1 x 24 is stored as 24 x 1 and its shape would
        // not match the requested numbers.
        if (made && c.rows > 1) {
            EXPECT_EQ(n.GetRows(), c.rows);
            EXPECT_EQ(n.GetCols(), c.cols);
        }
    }
}

TEST(qorNumberTest, ASecondReadOfTheSameSizeFillsTheSameArray)
{
    FakeStream stream = Ramp(5000, 2);
    FakeWave wave { &stream };
    qorNumber n;
    ASSERT_TRUE(n.ReadSignal(wave, 0, 0, 5000));
    const double* first = n.GetColumnData(0);
    // Overwrites the first result, so the numbers checked below can only come from the second
    // read.
    ASSERT_TRUE(n.SetAll(-1.0));
    ASSERT_TRUE(n.ReadSignal(wave, 0, 0, 5000));
    EXPECT_EQ(n.GetColumnData(0), first);
    EXPECT_EQ(n.GetValue(0, 0), 1.0);
    // Frame 4999 of the second channel, the last sample of the ramp: 100 * 4999 + 1 + 1.
    EXPECT_EQ(n.GetValue(4999, 1), 499902.0);
    // A refused read leaves the number empty, as before.
    EXPECT_FALSE(n.ReadSignal(wave, 3, 0, 5000));
    EXPECT_FALSE(n.IsValid());
}

TEST(qorNumberTest, ReadSignalOfALongSignalInShares)
{
    // Long enough to be read by several threads; frame f holds f (exact as a float).
    constexpr int kFrames = 3000007;
    FakeStream stream;
    stream.channels = 1;
    stream.samples.resize(kFrames);
    for (int f = 0; f < kFrames; ++f)
        stream.samples[f] = static_cast<float>(f);
    FakeWave wave { &stream };
    qorNumber n;
    // The stream has one channel, so channel 0 gives a single column and the rows can be checked
    // through one pointer. Five zero rows are expected at each end, which also tests that the
    // shares land at the right offset.
    ASSERT_TRUE(n.ReadSignal(wave, 0, -5, kFrames + 10));
    ASSERT_EQ(n.GetRows(), kFrames + 10);
    const double* rows = n.GetColumnData(0);
    int wrong = 0;
    for (int r = 0; r < n.GetRows(); ++r) {
        const int f = r - 5;
        wrong += rows[r] != (f < 0 || f >= kFrames ? 0.0 : f);
    }
    EXPECT_EQ(wrong, 0);
    // With a single hardware thread there may be no split at all, so more than one access is
    // expected only where threads can run side by side.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(stream.accessesOpen, 1) << "the shares of a long read";
    }
}

// The VmFlags of the mapping in /proc/self/smaps that holds p; empty when none does.
std::string MappingFlags(const void* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream header(line);
        // A mapping starts with a header such as "7f00-7f80 rw-p", read here as a hexadecimal
        // start, a dash and an end. The detail lines below it do not fit this pattern. Some begin
        // with a letter that is also a hexadecimal digit, like "AnonHugePages:", but then no dash
        // follows.
        if (header >> std::hex >> start >> dash >> end && dash == '-') {
            // The end address belongs to the next mapping, hence the strict comparison. The result
            // holds for all the detail lines up to the next header.
            inside = start <= address && address < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

// Values of whole signals start on a 2 MB boundary in memory advised for transparent huge
// pages ("hg"), so that first touching them faults in few large pages, not one per 4 kB.
TEST(qorNumberTest, WholeSignalsLieInMemoryAdvisedForHugePages)
{
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    constexpr int kFrames = 1200000; // 9.6 MB of doubles
    FakeStream stream;
    stream.channels = 2;
    stream.samples.assign(2 * static_cast<std::size_t>(kFrames), 0.5f);
    FakeWave wave { &stream };
    qorNumber read;
    ASSERT_TRUE(read.ReadSignal(wave, 0, 0, kFrames));
    const qorNumber copy(read);
    // Its elements are never written or read: 300000 x 3 doubles, or 7.2 MB, are allocated just to
    // look at the address and the flags.
    qorNumber matrix(kFrames / 4, 3);
    qorNumber two;
    // A scalar factor gives the product the full shape of the signal, so Multiply has to provide a
    // large array of its own.
    ASSERT_TRUE(two.SetFilled(2, 1, 1));
    qorNumber doubled;
    ASSERT_TRUE(doubled.Multiply(two, read));
    const struct {
        const char* name;
        const qorNumber& value;
    } cases[] = { { "read", read }, { "copy", copy }, { "allocated", matrix }, { "product", doubled } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double* elements = c.value.GetColumnData(0);
        // 2u << 20 is 2097152 bytes, so the first element must sit exactly on a 2 MB boundary.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(elements) % (2u << 20), 0u);
        const std::string flags = MappingFlags(elements);
        // The blanks on both sides make "hg" match as a whole flag, and the one appended lets it
        // match at the end of the line too. If no mapping was found, flags is empty and the check
        // fails.
        EXPECT_NE((flags + " ").find(" hg "), std::string::npos) << flags;
    }
    EXPECT_EQ(read.GetValue(kFrames - 1, 1), 0.5);
    EXPECT_EQ(copy.GetValue(kFrames - 1, 1), 0.5);
    EXPECT_EQ(doubled.GetValue(kFrames - 1, 1), 1.0);
}

TEST(qorNumberTest, ReadSignalOfHundredFramesFromMinusTen)
{
    FakeStream stream = Ramp(200, 1);
    FakeWave wave { &stream };
    qorNumber n;
    ASSERT_TRUE(n.ReadSignal(wave, 0, -10, 100));
    ASSERT_EQ(n.GetRows(), 100);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(n.GetValue(i, 0), 0);
    // Row 10 holds frame 0, which is 1, and row 99 holds frame 89, which is 8901. The length of
    // 100 counts the ten zero rows as well.
    for (int i = 10; i < 100; ++i)
        EXPECT_EQ(n.GetValue(i, 0), 100 * (i - 10) + 1);
    // A read this short is not divided into shares: one access serves the whole window.
    EXPECT_EQ(stream.accessesOpen, 1);
}

TEST(qorNumberTest, WriteSignalErrorCodes)
{
    FakeStream stream = Ramp(4, 2);
    FakeWave wave { &stream };
    FakeStream readOnly = Ramp(4, 2);
    readOnly.readOnly = true;
    FakeWave readOnlyWave { &readOnly };
    FakeWave none;
    const qorNumber twoByTwo = Matrix({ { 1, 2 }, { 3, 4 } });
    struct Case {
        FakeWave* wave;
        qorNumber value;
        int channel;
        int error;
        const wchar_t* text;
    };
    // Some cases break two rules and so fix the order of the checks. A single number has too few
    // rows and too few columns for two channels, and gives 164. Two columns for channel 3 give
    // 166, not 165. For the read-only stream the caller gets 167, although CreateAccess itself
    // reports 169.
    const Case cases[] = {
        { &none, twoByTwo, 0, 63, L"wave item has no data-stream" },
        { &wave, qorNumber(), 0, 163, L"invalid/uninitialized number object" },
        { &wave, Column({ 1 }), 0, 164, L"number of table rows does not match signal" },
        { &wave, twoByTwo, 3, 166, L"number of channels does not match" },
        { &wave, twoByTwo, -1, 166, L"number of channels does not match" },
        { &wave, Column({ 1, 2 }), 0, 165, L"number of columns does not match number of channels" },
        { &wave, twoByTwo, 1, 165, L"number of columns does not match number of channels" },
        { &readOnlyWave, twoByTwo, 0, 167,
            L"no appropriate SFIO buffer (probably the wave item is read-only)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.error);
        qorNumber value(c.value);
        // Starts at a number that is no expected code, so the check below shows that WriteSignal
        // really set it.
        int error = -1;
        EXPECT_FALSE(value.WriteSignal(*c.wave, error, c.channel, 0));
        EXPECT_EQ(error, c.error);
        EXPECT_STREQ(qor::GetErrorMessageText(error), c.text);
    }
    // Compared with a fresh ramp: the refused writes must not have changed a single sample.
    EXPECT_EQ(stream.samples, Ramp(4, 2).samples);
}

TEST(qorNumberTest, WriteSignalDropsRowsOutsideTheStream)
{
    FakeStream stream = Ramp(4, 2);
    FakeWave wave { &stream };
    qorNumber value = Matrix({ { -1, -2 }, { -3, -4 }, { -5, -6 } });
    int error = -1;
    // From frame -1: the first row is dropped.
    EXPECT_TRUE(value.WriteSignal(wave, error, 0, -1));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(stream.samples, (std::vector<float> { -3, -4, -5, -6, 201, 202, 301, 302 }));
    // From frame 3: only the first row fits.
    EXPECT_TRUE(value.WriteSignal(wave, error, 0, 3));
    // The first row lands on frame 3, the last one, and the other two rows fall past the end. The
    // frames written by the call before stay as they were.
    EXPECT_EQ(stream.samples, (std::vector<float> { -3, -4, -5, -6, 201, 202, -1, -2 }));
    // Nothing inside the stream: nothing written, and no failure.
    EXPECT_TRUE(value.WriteSignal(wave, error, 0, 4));
    EXPECT_TRUE(value.WriteSignal(wave, error, 0, -3));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(stream.samples, (std::vector<float> { -3, -4, -5, -6, 201, 202, -1, -2 }));
}

TEST(qorNumberTest, WriteSignalOfOneChannelKeepsTheOthers)
{
    FakeStream stream = Ramp(3, 3);
    FakeWave wave { &stream };
    const qorNumber value = Column({ 0.5, -0.25 });
    qorNumber writer(value);
    int error = -1;
    EXPECT_TRUE(writer.WriteSignal(wave, error, 2, 1));
    EXPECT_EQ(error, 0);
    // Only 102 and 202 are replaced, by 0.5 and -0.25. The buffer of an access holds whole frames,
    // so the other channels have to be read from the stream first and written back with the new
    // numbers.
    EXPECT_EQ(stream.samples, (std::vector<float> { 1, 2, 3, 101, 0.5f, 103, 201, -0.25f, 203 }));

    // A stream that cannot be read back gets silence in the other channels.
    FakeStream writeOnly = Ramp(2, 2);
    writeOnly.unreadable = true;
    FakeWave writeOnlyWave { &writeOnly };
    EXPECT_TRUE(writer.WriteSignal(writeOnlyWave, error, 1, 0));
    // The second channel held 2 and 102. Since no read access can be opened, those samples cannot
    // be fetched, and zeros take their place while the call still succeeds.
    EXPECT_EQ(writeOnly.samples, (std::vector<float> { 0.5f, 0, -0.25f, 0 }));
}

TEST(qorNumberTest, ReadBackWhatWasWritten)
{
    FakeStream stream = Ramp(6, 2);
    FakeWave wave { &stream };
    // These numbers are exact as floats, so the way from double to float and back does not change
    // them and equality can be expected.
    qorNumber value = Matrix({ { 0.125, -1 }, { 2, 0.75 } });
    int error = -1;
    ASSERT_TRUE(value.WriteSignal(wave, error, 0, 2));
    qorNumber read;
    ASSERT_TRUE(read.ReadSignal(wave, 0, 2, 2));
    ExpectValue(read, 2, 2, { 0.125, -1, 2, 0.75 });
}
