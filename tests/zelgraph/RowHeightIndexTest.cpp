// The row-height index and the row selection against plain arrays: every y, row at a y and
// total must be the running sums of the heights the rows have.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "zelgraph/dialog/list/ListCellModel.h"
#include "zelgraph/dialog/list/RowHeightIndex.h"
#include "zelgraph/dialog/list/RowSelection.h"

namespace qor {
namespace {

// The heights a plain array gives: measured rows their height, the others one line + 5
// with text, 1 without.
struct SPlainRows {
    // Must be handed to the index before the first comparison, or the estimates of the two differ.
    int line = 13;
    std::vector<bool> text;
    // Zero can serve as the marker because the tests never measure a row as 0 pixels high.
    std::vector<int> measured; // 0: not measured

    // A measurement wins over the estimate. With the initial line height of 13, an unmeasured row
    // with text is 18 high and one without is 1.
    int Height(int row) const { return measured[row] ? measured[row] : (text[row] ? line + 5 : 1); }
    // Sums the heights above the row, which is its top edge. A row equal to the number of rows is
    // allowed and gives the total height.
    std::int64_t Y(int row) const
    {
        std::int64_t y = 0;
        for (int r = 0; r < row; ++r)
            y += Height(r);
        return y;
    }
    // Finds the first row whose bottom edge lies below y. With heights 18 and 1, y 17 is row 0, y
    // 18 is row 1 and y 19 is past the end, so -1. A negative y already stops at row 0, as every
    // height is at least 1, and is turned into -1 there.
    int RowAt(std::int64_t y) const
    {
        std::int64_t bottom = 0;
        for (int r = 0; r < static_cast<int>(text.size()); ++r) {
            bottom += Height(r);
            if (y < bottom)
                return y < 0 ? -1 : r;
        }
        return -1;
    }
};

// Compares every row top including the one past the last row, and every y from one above the list
// to one past its end. A failed ASSERT leaves only this helper, so the calling test goes on; the
// step number in the message tells where the two first parted.
void ExpectSame(const CRowHeightIndex& index, const SPlainRows& plain, int step)
{
    const int rows = static_cast<int>(plain.text.size());
    ASSERT_EQ(index.Rows(), rows) << "step " << step;
    ASSERT_EQ(index.Total(), plain.Y(rows)) << "step " << step;
    for (int row = 0; row <= rows; ++row)
        ASSERT_EQ(index.Y(row), plain.Y(row)) << "step " << step << " row " << row;
    for (std::int64_t y = -1; y <= plain.Y(rows) + 1; ++y)
        ASSERT_EQ(index.RowAt(y), plain.RowAt(y)) << "step " << step << " y " << y;
}

} // namespace

TEST(RowHeightIndexTest, RandomEditsKeepTheRunningSumsOfAPlainArray)
{
    // The fixed seed makes each run repeat the same edits, so a failing step can be reached again.
    std::mt19937 random(54);
    CRowHeightIndex index;
    SPlainRows plain;
    index.SetLineHeight(plain.line);
    for (int step = 0; step < 400; ++step) {
        const int rows = static_cast<int>(plain.text.size());
        // Picks the edit: 0 resizes, 1 drops all measurements, 2 sets the line height, 3 to 5 the
        // text flag, 6 to 8 a measurement, and 9 drops one measurement. While there are no rows, 3
        // to 9 change nothing and the step only compares.
        const int what = static_cast<int>(random() % 10);
        if (what == 0) {
            // Grow or shrink; new rows are empty and unmeasured.
            const int newRows = static_cast<int>(random() % 70);
            // Between 0 and 69 rows, so the empty list turns up too. Rows that remain keep their
            // text flag and measurement.
            index.Resize(newRows);
            plain.text.resize(newRows, false);
            plain.measured.resize(newRows, 0);
            // The range starts at the first new row; when the list shrinks it is empty.
            std::fill(plain.text.begin() + std::min(rows, newRows), plain.text.end(), false);
            std::fill(plain.measured.begin() + std::min(rows, newRows), plain.measured.end(), 0);
        } else if (what == 1) {
            index.InvalidateAll();
            std::fill(plain.measured.begin(), plain.measured.end(), 0);
        } else if (what == 2) {
            // A new line height drops every measurement; the same one keeps them.
            const int line = 10 + static_cast<int>(random() % 10);
            index.SetLineHeight(line);
            // The comparison needs the old line height, so plain.line is assigned only afterwards.
            if (line != plain.line)
                std::fill(plain.measured.begin(), plain.measured.end(), 0);
            plain.line = line;
        } else if (rows > 0) {
            const int row = static_cast<int>(random() % rows);
            if (what <= 5) {
                const bool text = (random() % 2) != 0;
                index.SetHasText(row, text);
                // A changed flag makes the measurement stale, while setting the same flag again
                // keeps it. The old flag must therefore be read before it is overwritten.
                if (plain.text[row] != text)
                    plain.measured[row] = 0;
                plain.text[row] = text;
            } else if (what <= 8) {
                // From 1 to 60: a height of 0 would read as "not measured" in the plain array.
                const int height = 1 + static_cast<int>(random() % 60);
                index.SetMeasured(row, height);
                plain.measured[row] = height;
            } else {
                index.Invalidate(row);
                plain.measured[row] = 0;
            }
        }
        // Comparing after each edit ties a difference to the edit that caused it.
        ExpectSame(index, plain, step);
    }
}

TEST(RowHeightIndexTest, DroppingEveryMeasurementBringsBackTheEstimates)
{
    CRowHeightIndex index;
    index.SetLineHeight(15);
    index.Resize(5);
    index.SetHasText(1, true);
    index.SetHasText(3, true);
    for (int row = 0; row < 5; ++row)
        index.SetMeasured(row, 40);
    EXPECT_EQ(index.Total(), 200);
    index.InvalidateAll();
    // Three empty rows of 1 pixel, two text rows of 15 + 5.
    EXPECT_EQ(index.Total(), 3 * 1 + 2 * 20);
    // Rows 0, 1 and 2 are 1, 20 and 1 high, so row 3 starts at 22.
    EXPECT_EQ(index.Y(3), 1 + 20 + 1);
    // Row 1 covers y 1 to 20, row 2 only y 21, and row 3 begins at 22; the three checks sit right
    // on these edges.
    EXPECT_EQ(index.RowAt(20), 1);
    EXPECT_EQ(index.RowAt(21), 2);
    EXPECT_EQ(index.RowAt(22), 3);
}

TEST(RowSelectionTest, RangesAndBoundsMatchASetOfRows)
{
    std::mt19937 random(7);
    CRowSelection selection;
    std::set<int> rows;
    for (int step = 0; step < 300; ++step) {
        // `a` may be larger than `b`: a range has to work with its ends in either order.
        const int a = static_cast<int>(random() % 300);
        const int b = static_cast<int>(random() % 300);
        const bool on = (random() % 3) != 0;
        // Steps 49, 99 and so on empty the selection; of the others, even steps set a single row
        // and odd steps a range.
        if (step % 50 == 49) {
            selection.Clear();
            rows.clear();
        } else if (step % 2 == 0) {
            selection.Set(a, on);
            if (on)
                rows.insert(a);
            else
                rows.erase(a);
        } else {
            // Both ends belong to the range, as the loop over the set with <= shows.
            selection.SetRange(a, b, on);
            for (int r = std::min(a, b); r <= std::max(a, b); ++r)
                if (on)
                    rows.insert(r);
                else
                    rows.erase(r);
        }
        // The limit is exclusive. The values include 0, where nothing can be found, both sides of
        // 64, and 300, which takes in every row.
        for (const int limit : { 0, 1, 64, 65, 128, 200, 300 }) {
            auto first = rows.begin();
            // The smallest selected row counts only if it lies below the limit; otherwise there is
            // none and -1 is expected.
            const int expectFirst = first != rows.end() && *first < limit ? *first : -1;
            // lower_bound gives the first selected row at or above the limit, so the one before it
            // is the last below. With rows 3 and 70 and limit 64 it finds 70, and the step back
            // gives 3.
            auto last = rows.lower_bound(limit);
            const int expectLast = last == rows.begin() ? -1 : *std::prev(last);
            ASSERT_EQ(selection.First(limit), expectFirst) << "step " << step << " limit " << limit;
            ASSERT_EQ(selection.Last(limit), expectLast) << "step " << step << " limit " << limit;
        }
        for (int r = 0; r < 300; ++r)
            ASSERT_EQ(selection.Test(r), rows.count(r) != 0) << "step " << step << " row " << r;
    }
}

TEST(ListCellModelTest, CellsGrowShrinkAndKeepTheirTextsThroughRewrites)
{
    CListCellModel model;
    // Columns come first here, and Set and Get take the column before the row as well.
    model.SetDimensions(2, 3);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_TRUE(model.Set(1, 2, L"a longer text"));
    // The result tells whether the text changed, so writing the same text again gives false.
    EXPECT_FALSE(model.Set(1, 2, L"a longer text"));
    EXPECT_TRUE(model.Set(1, 2, L"short"));
    EXPECT_EQ(model.Get(1, 2), L"short");
    EXPECT_TRUE(model.RowHasText(2));
    EXPECT_FALSE(model.RowHasText(1));
    // Qt's index takes the row first, the reverse of Set and Get: row 2, column 1 is the cell set
    // above.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("short"));
    // With two columns, column 2 is out of range and the write is refused.
    EXPECT_FALSE(model.Set(2, 0, L"x"));
    // Many rewrites of one cell: the texts of the others survive the pool's compaction.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(model.Set(0, row, std::wstring(L"row ") + std::to_wstring(row)));
    for (int i = 0; i < 3000; ++i)
        model.Set(1, 0, std::wstring(static_cast<std::size_t>(i % 17 + 1), L'x') + std::to_wstring(i));
    // The last round has i = 2999, and 2999 % 17 is 7, so the cell holds eight x's followed by
    // 2999.
    EXPECT_EQ(model.Get(1, 0), std::wstring(static_cast<std::size_t>(2999 % 17 + 1), L'x') + L"2999");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.Get(0, row), std::wstring(L"row ") + std::to_wstring(row));
    EXPECT_EQ(model.Get(1, 2), L"short");
    // Dropping the second column leaves rows 0..2 with the first column's texts only.
    EXPECT_TRUE(model.Set(1, 1, L"only text of row 1"));
    model.SetDimensions(1, 3);
    // Empties the only cell row 1 still has. RowHasText must now be false, although the dropped
    // column held a text in that row.
    model.Set(0, 1, L"");
    EXPECT_FALSE(model.RowHasText(1));
    model.SetDimensions(1, 1);
    // Reading a row outside the dimensions gives an empty text.
    EXPECT_EQ(model.Get(0, 2), L"");
    model.SetDimensions(2, 3);
    // Cells that come back when the model grows again are empty; "short" must not reappear. The
    // cell at 0, 0 was inside the dimensions all along and keeps its text.
    EXPECT_EQ(model.Get(1, 2), L"");
    EXPECT_EQ(model.Get(0, 0), L"row 0");
}

} // namespace qor
