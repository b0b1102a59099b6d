/*
 * Checks what type and shape each setter of an SPU value leaves behind, and what the readers
 * answer for it. The type numbers are 0 for empty, 2 for text, 4 for a number, 8 for a vector and
 * 16 for an array, and the setters return the type they gave. Tables of lambdas run the same
 * checks over many kinds of value. Other tests cover ownership: values are copied deep, a numeric
 * object is adopted only on success, and a value may be set from its own contents.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/spu/SPData.h"

namespace qor {
namespace {

const double kFive[] = { 10, 11, 12, 13, 14 };
const double kColumn0[] = { 1, 2, 3 };
const double kColumn1[] = { 4, 5, 6 };
const double kColumn2[] = { 7, 8, 9 };
// Arrays are handed over as one pointer per column, so row 1, column 2 of the source is
// kThreeColumns[2][1], which is 8.
const double* const kThreeColumns[] = { kColumn0, kColumn1, kColumn2 };

// An element read: (row, col) -> expected.
struct SElement {
    int row;
    int col;
    double expected;
};

// A setter call, the type it must both return and leave, and the expected GetLength and
// GetColumnCount. Elements may lie outside the shape; those must read as 0.
struct SSetterCase {
    const char* name;
    std::function<int(CSPData&)> set;
    int type;
    int length;
    int columns;
    std::vector<SElement> elements;
};

TEST(SPDataTest, SettersGiveTypeShapeAndElements)
{
    // The array setters take the columns before the rows: SetArrayFilled(2, 3, -1.0) gives length
    // 3 and 2 columns. With a single row, SetArrayFilled(3, 1, 7.0), the length is 3 as well,
    // because it then counts the elements. A vector or a one-row array takes its index from either
    // argument of GetElement when the other is 0, so (2, 0) and (0, 2) both give the third
    // element. A zero size or a null source leaves the value empty, while null text still gives
    // type 2.
    const std::vector<SSetterCase> cases = {
        { "null text", [](CSPData& d) { return d.SetString(static_cast<const wchar_t*>(nullptr)); }, 2, 0, 1,
            {} },
        { "text", [](CSPData& d) { return d.SetString(L"abcd"); }, 2, 4, 1, { { 0, 0, 0 } } },
        { "number", [](CSPData& d) { return d.SetNumber(2.5); }, 4, 0, 0,
            { { 0, 0, 2.5 }, { 0, 1, 0 }, { 1, 0, 0 } } },
        { "vector of one", [](CSPData& d) { return d.SetVector(1, kFive); }, 8, 1, 1,
            { { 0, 0, 10 }, { 0, 1, 0 } } },
        { "vector of five", [](CSPData& d) { return d.SetVector(5, kFive); }, 8, 5, 1,
            { { 2, 0, 12 }, { 0, 3, 13 }, { -1, 0, 0 }, { 5, 0, 0 }, { 0, 5, 0 }, { 4, 0, 14 } } },
        { "vector of none", [](CSPData& d) { return d.SetVector(0, kFive); }, 0, 0, 0, {} },
        { "vector from null", [](CSPData& d) { return d.SetVector(3, nullptr); }, 0, 0, 0, {} },
        { "filled vector", [](CSPData& d) { return d.SetVectorFilled(4, 1.5); }, 8, 4, 1,
            { { 3, 0, 1.5 }, { 0, 2, 1.5 } } },
        { "filled vector of none", [](CSPData& d) { return d.SetVectorFilled(0, 1.5); }, 0, 0, 0, {} },
        { "one-row filled array", [](CSPData& d) { return d.SetArrayFilled(3, 1, 7.0); }, 16, 3, 3,
            { { 0, 2, 7 }, { 0, 0, 7 }, { 0, 3, 0 }, { 1, 0, 7 } } },
        { "1 x 1 filled array", [](CSPData& d) { return d.SetArrayFilled(1, 1, 5.0); }, 16, 1, 1,
            { { 0, 0, 5 }, { 0, 1, 0 } } },
        { "3 x 2 filled array", [](CSPData& d) { return d.SetArrayFilled(2, 3, -1.0); }, 16, 3, 2,
            { { 2, 1, -1 }, { 0, 2, 0 }, { 3, 0, 0 } } },
        { "array without columns", [](CSPData& d) { return d.SetArrayFilled(0, 3, 1.0); }, 0, 0, 0, {} },
        { "array without rows", [](CSPData& d) { return d.SetArrayFilled(3, 0, 1.0); }, 0, 0, 0, {} },
        { "3 x 2 array from columns", [](CSPData& d) { return d.SetArrayColumns(2, 3, kThreeColumns); }, 16,
            3, 2, { { 0, 0, 1 }, { 2, 0, 3 }, { 0, 1, 4 }, { 2, 1, 6 }, { 1, 1, 5 } } },
        // One row: element c is the head of column pointer c.
        { "one-row array from columns", [](CSPData& d) { return d.SetArrayColumns(3, 1, kThreeColumns); }, 16,
            3, 3, { { 0, 0, 1 }, { 0, 1, 4 }, { 0, 2, 7 } } },
        // One column: stored like a one-row array and read as one row.
        { "one-column array from columns", [](CSPData& d) { return d.SetArrayColumns(1, 3, kThreeColumns); },
            16, 3, 3, { { 0, 2, 3 }, { 2, 0, 3 }, { 1, 0, 2 } } },
        { "array from no columns", [](CSPData& d) { return d.SetArrayColumns(2, 3, nullptr); }, 0, 0, 0, {} },
    };
    for (const SSetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSPData d;
        // Every case starts from a text, so the refusing setters must also drop what was there.
        d.SetString(L"old contents");
        EXPECT_EQ(c.set(d), c.type);
        EXPECT_EQ(d.GetType(), c.type);
        EXPECT_EQ(d.GetLength(), c.length);
        EXPECT_EQ(d.GetColumnCount(), c.columns);
        for (const SElement& e : c.elements)
            EXPECT_EQ(d.GetElement(e.row, e.col), e.expected) << "element " << e.row << ", " << e.col;
        // Exactly one of the payload readers answers, as the type says.
        EXPECT_EQ(d.GetString() != nullptr, c.type == 2);
        // Types 4, 8 and 16 all keep their data in one numeric object; 0 and 2 have none.
        EXPECT_EQ(d.GetNumeric() != nullptr, c.type >= 4);
        EXPECT_EQ(d.IsEmpty(), c.type == 0);
    }
}

TEST(SPDataTest, NullTextReadsBackEmpty)
{
    CSPData d;
    // Null text is a text of length 0 and not an empty value, so GetString gives a pointer that
    // can be read.
    ASSERT_EQ(d.SetString(static_cast<const wchar_t*>(nullptr)), 2);
    ASSERT_NE(d.GetString(), nullptr);
    EXPECT_EQ(std::wstring(d.GetString()), L"");
    EXPECT_EQ(d.GetNumber(), 0.0);
}

TEST(SPDataTest, OneRowArrayColumnsAndVectors)
{
    CSPData d;
    ASSERT_EQ(d.SetArrayFilled(3, 1, 7.0), 16);
    double* first = d.GetVector(0);
    ASSERT_NE(first, nullptr);
    // The three columns of a single row lie side by side in memory, each one element long.
    EXPECT_EQ(d.GetVector(1), first + 1);
    EXPECT_EQ(d.GetVector(2), first + 2);
    EXPECT_EQ(d.GetVector(3), nullptr);
    EXPECT_EQ(d.GetVector(-1), nullptr);
    const CSPData::ColumnPointers columns = d.GetMatrix();
    ASSERT_TRUE(columns);
    // The matrix view turns this layout round: one column of 3 rows that covers all the elements,
    // where GetVector counts three columns. Code that walks the view must take its sizes from
    // GetCount and GetRows.
    EXPECT_EQ(columns.GetCount(), 1);
    EXPECT_EQ(columns[0], first);
    EXPECT_EQ(columns.GetRows(), 3);
}

TEST(SPDataTest, ArrayColumnsAndMatrix)
{
    CSPData d;
    ASSERT_EQ(d.SetArrayColumns(3, 3, kThreeColumns), 16);
    for (int c = 0; c < 3; ++c) {
        const double* column = d.GetVector(c);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column[0], kThreeColumns[c][0]);
        EXPECT_EQ(column[2], kThreeColumns[c][2]);
    }
    EXPECT_EQ(d.GetVector(3), nullptr);
    const CSPData::ColumnPointers columns = d.GetMatrix();
    ASSERT_EQ(columns.GetCount(), 3);
    EXPECT_EQ(columns[1], d.GetVector(1));
    EXPECT_EQ(columns[2][1], 8.0);
    // The copy is deep: the source columns are not the value's storage.
    EXPECT_NE(d.GetVector(0), kColumn0);
}

TEST(SPDataTest, VectorReadersIgnoreTheColumn)
{
    CSPData d;
    ASSERT_EQ(d.SetVector(1, kFive), 8);
    ASSERT_NE(d.GetVector(0), nullptr);
    EXPECT_EQ(*d.GetVector(0), 10.0);
    // A vector has one column and the argument is not checked against it, so 4 gives the same
    // start as 0.
    EXPECT_EQ(d.GetVector(4), d.GetVector(0));
    EXPECT_FALSE(d.GetMatrix());
    // One element does not make a vector a number: GetNumber gives 0 although the element is 10.
    EXPECT_EQ(d.GetNumber(), 0.0);
}

TEST(SPDataTest, ReadersOfOtherTypes)
{
    CSPData empty;
    EXPECT_EQ(empty.GetType(), 0);
    EXPECT_EQ(empty.GetString(), nullptr);
    EXPECT_EQ(empty.GetNumeric(), nullptr);
    EXPECT_EQ(empty.GetVector(0), nullptr);
    EXPECT_EQ(empty.GetElement(0, 0), 0.0);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetColumnCount(), 0);

    CSPData number;
    number.SetNumber(3.0);
    EXPECT_EQ(number.GetVector(0), nullptr);
    EXPECT_FALSE(number.GetMatrix());
    // A number is held in a 1 x 1 numeric object, yet it offers neither a vector nor a matrix.
    EXPECT_EQ(number.GetNumeric()->GetRows(), 1);

    CSPData text;
    text.SetString(L"x");
    EXPECT_EQ(text.GetElement(0, 0), 0.0);
    EXPECT_EQ(text.GetVector(0), nullptr);
}

TEST(SPDataTest, SetNumericTakesItsTypeFromTheShape)
{
    struct Row {
        int rows;
        int cols;
        int type;
    };
    // A single cell becomes a number, a single row or column a vector, anything wider an array,
    // and a numeric without cells empties the value. So 1 x 4 gives 8 here, while the array
    // setters give 16 for one row.
    const Row rows[] = { { 1, 1, 4 }, { 3, 1, 8 }, { 3, 2, 16 }, { 1, 4, 8 }, { 0, 0, 0 } };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rows << " x " << r.cols);
        qorNumber n;
        if (r.rows > 0)
            n.SetFilled(2.0, r.rows, r.cols);
        CSPData d;
        // A number is there beforehand, so the 0 x 0 row also shows that the old value goes.
        d.SetNumber(9.0);
        EXPECT_EQ(d.SetNumeric(&n), r.type);
        EXPECT_EQ(d.GetType(), r.type);
        if (r.type != 0) {
            EXPECT_NE(d.GetNumeric(), &n);
            n.SetAll(5.0);
            EXPECT_EQ(d.GetElement(0, 0), 2.0) << "the value keeps its own copy";
        }
    }
    CSPData d;
    EXPECT_EQ(d.SetNumeric(static_cast<const qorNumber*>(nullptr)), 0);
}

TEST(SPDataTest, SetNumericAdoptsOnlyWhenItAccepts)
{
    auto number = std::make_unique<qorNumber>();
    number->SetFilled(1.0, 4, 2);
    const qorNumber* raw = number.get();
    CSPData d;
    EXPECT_EQ(d.SetNumeric(std::move(number)), 16);
    EXPECT_EQ(number, nullptr);
    EXPECT_EQ(d.GetNumeric(), raw);

    auto empty = std::make_unique<qorNumber>();
    const qorNumber* emptyRaw = empty.get();
    // std::move only offers the object. The setter takes it over when it accepts, so the caller
    // still owns a refused one, but the target loses its old value either way.
    EXPECT_EQ(d.SetNumeric(std::move(empty)), 0);
    EXPECT_EQ(empty.get(), emptyRaw) << "a refused number stays with the caller";
    EXPECT_TRUE(d.IsEmpty());
}

TEST(SPDataTest, AssignKeepsTheSourceType)
{
    // The vector of one and the 1 x 1 array matter most: by shape alone SetNumeric would make both
    // a number, but Assign must keep 8 and 16.
    const std::vector<std::pair<const char*, std::function<void(CSPData&)>>> sources = {
        { "text", [](CSPData& d) { d.SetString(L"hello"); } },
        { "number", [](CSPData& d) { d.SetNumber(-4.25); } },
        { "vector of one", [](CSPData& d) { d.SetVector(1, kFive); } },
        { "vector", [](CSPData& d) { d.SetVector(5, kFive); } },
        { "1 x 1 array", [](CSPData& d) { d.SetArrayFilled(1, 1, 5.0); } },
        { "one-row array", [](CSPData& d) { d.SetArrayColumns(3, 1, kThreeColumns); } },
        { "array", [](CSPData& d) { d.SetArrayColumns(3, 3, kThreeColumns); } },
    };
    for (const auto& [name, make] : sources) {
        SCOPED_TRACE(name);
        CSPData source;
        make(source);
        CSPData copy;
        copy.SetNumber(1.0);
        EXPECT_EQ(copy.Assign(&source), source.GetType());
        EXPECT_EQ(copy.GetType(), source.GetType());
        EXPECT_EQ(copy.GetLength(), source.GetLength());
        EXPECT_EQ(copy.GetColumnCount(), source.GetColumnCount());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(copy.GetElement(r, c), source.GetElement(r, c));
        if (source.GetString()) {
            EXPECT_EQ(std::wstring(copy.GetString()), L"hello");
        } else {
            EXPECT_NE(copy.GetNumeric(), source.GetNumeric()) << "deep copy";
        }
    }
}

TEST(SPDataTest, AssignFromNothing)
{
    CSPData d;
    d.SetNumber(1.0);
    EXPECT_EQ(d.Assign(nullptr), 0);
    EXPECT_TRUE(d.IsEmpty());
    d.SetNumber(1.0);
    CSPData empty;
    EXPECT_EQ(d.Assign(&empty), 0);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(SPDataTest, SettingAValueFromItsOwnContents)
{
    CSPData d;
    d.SetVector(5, kFive);
    // The source points into the value's own storage, at 11, so the elements must be copied before
    // that storage is released or overwritten. The result is 11, 12, 13.
    EXPECT_EQ(d.SetVector(3, d.GetVector(0) + 1), 8);
    EXPECT_EQ(d.GetLength(), 3);
    EXPECT_EQ(d.GetElement(0, 0), 11.0);
    EXPECT_EQ(d.GetElement(2, 0), 13.0);
    EXPECT_EQ(d.SetNumeric(d.GetNumeric()), 8);
    EXPECT_EQ(d.GetElement(1, 0), 12.0);
    // Self-assignment must not clear the value before reading it.
    EXPECT_EQ(d.Assign(&d), 8);
    EXPECT_EQ(d.GetElement(1, 0), 12.0);
}

TEST(SPDataTest, UpdateNumberOnlyForNumbers)
{
    CSPData number;
    number.SetNumber(1.0);
    // UpdateNumber returns the new number, or 0 when the value is no number; unlike SetNumber it
    // leaves other types as they are.
    EXPECT_EQ(number.UpdateNumber(6.5), 6.5);
    EXPECT_EQ(number.GetNumber(), 6.5);

    CSPData text;
    text.SetString(L"keep");
    EXPECT_EQ(text.UpdateNumber(6.5), 0.0);
    EXPECT_EQ(text.GetType(), 2);
    EXPECT_EQ(std::wstring(text.GetString()), L"keep");

    CSPData vector;
    vector.SetVector(2, kFive);
    EXPECT_EQ(vector.UpdateNumber(6.5), 0.0);
    EXPECT_EQ(vector.GetElement(1, 0), 11.0);
}

// A value set to a number again holds the new number whatever it held before: a 1 x 1 array
// becomes a number (type 4), and an earlier number is replaced.
TEST(SPDataTest, SetNumberAgainGivesANumberOfTheNewValue)
{
    const std::vector<std::pair<const char*, std::function<void(CSPData&)>>> before = {
        { "number", [](CSPData& d) { d.SetNumber(-4.25); } },
        { "1 x 1 array", [](CSPData& d) { d.SetArrayFilled(1, 1, 5.0); } },
        { "vector of one", [](CSPData& d) { d.SetVector(1, kFive); } },
        { "text", [](CSPData& d) { d.SetString(L"x"); } },
    };
    for (const auto& [name, make] : before) {
        SCOPED_TRACE(name);
        CSPData d;
        make(d);
        EXPECT_EQ(d.SetNumber(7.5), 4);
        EXPECT_EQ(d.GetType(), 4);
        EXPECT_EQ(d.GetNumber(), 7.5);
        EXPECT_EQ(d.GetLength(), 0);
        EXPECT_EQ(d.GetColumnCount(), 0);
        EXPECT_EQ(d.GetString(), nullptr);
        EXPECT_EQ(d.SetNumber(-1.0), 4);
        EXPECT_EQ(d.GetElement(0, 0), -1.0);
        EXPECT_EQ(d.UpdateNumber(2.0), 2.0);
        EXPECT_EQ(d.GetNumeric()->GetRows(), 1);
        EXPECT_EQ(d.GetNumeric()->GetCols(), 1);
    }
}

TEST(SPDataTest, ReplaceStringOnlyForTexts)
{
    CSPData text;
    text.SetString(L"before");
    EXPECT_EQ(std::wstring(text.ReplaceString(L"after!")), L"after!");
    EXPECT_EQ(text.GetLength(), 6);
    // Null leaves the text alone and returns the current one.
    EXPECT_EQ(std::wstring(text.ReplaceString(nullptr)), L"after!");

    CSPData number;
    number.SetNumber(2.0);
    EXPECT_EQ(number.ReplaceString(L"x"), nullptr);
    EXPECT_EQ(number.GetNumber(), 2.0);
}

TEST(SPDataTest, CloneCopiesNonEmptyValues)
{
    CSPData empty;
    // There is nothing to copy, so callers must expect null from Clone.
    EXPECT_EQ(empty.Clone(), nullptr);

    CSPData array;
    // Another case where the type does not follow from the shape: the copy must stay 16.
    array.SetArrayFilled(1, 1, 5.0);
    std::unique_ptr<CSPData> copy = array.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), 16);
    EXPECT_EQ(copy->GetElement(0, 0), 5.0);
    array.SetNumber(1.0);
    EXPECT_EQ(copy->GetElement(0, 0), 5.0);

    CSPData text;
    text.SetString(L"t");
    copy = text.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::wstring(copy->GetString()), L"t");
}

TEST(SPDataTest, ClearEmptiesTheValue)
{
    CSPData d;
    d.SetArrayFilled(2, 2, 1.0);
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetNumeric(), nullptr);
    EXPECT_EQ(d.GetLength(), 0);
}

} // namespace
} // namespace qor
