// Sorting, selection and vector building, and interpolation, smoothing, differences and
// integration; the spline against scipy's natural CubicSpline.
#include <cmath>

#include "NumericCases.h"
#include "NumericExpectations.h"

namespace qor {
namespace {

using namespace test;

// Both tests run tables of expressions against these named numbers. The names used in the cases
// but not set below, such as x, q4, M22, nanv, sx and sy, come from AddNumericFixtures.
class VectorBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddNumericFixtures(names);
        names.numbers[L"s312"] = Vec({ 3, 1, 2 });
        names.numbers[L"v153"] = Vec({ 1, 5, 3 });
        names.numbers[L"v15"] = Vec({ 1, 5 });
        names.numbers[L"v000"] = Vec({ 0, 0, 0 });
        names.numbers[L"v56"] = Vec({ 5, 6 });
        names.numbers[L"v23"] = Vec({ 2, 3 });
        names.numbers[L"v34"] = Vec({ 3, 4 });
        names.numbers[L"v999"] = Vec({ 9, 9, 9 });
        names.numbers[L"v123"] = Vec({ 1, 2, 3 });
        // One bound per element for comparison 0, "below": 1 < 0 and 3 < 2 are false and 5 < 6 is
        // true, so VSubC returns 5 alone.
        names.numbers[L"bnd"] = Vec({ 0, 6, 2 });
        // Mat takes its values row by row, so the rows are 5 1, 2 9 and 7 3. The expected values
        // in the cases are listed column by column: rows 1 and 2 of S appear there as 2, 7, 9, 3.
        names.numbers[L"S"] = Mat(3, 2, { 5, 1, 2, 9, 7, 3 });
        names.numbers[L"v010"] = Vec({ 0, 10 });
        names.numbers[L"v01020"] = Vec({ 0, 10, 20 });
        // The case passes -1 as the marker of a missing value. Resampling at 0, 0.5, 1, 1.5 and 2
        // gives 1, -1, -1, 3, 3: the marker is not blended with its neighbours.
        names.numbers[L"gap"] = Vec({ 1, -1, 3 });
        names.numbers[L"v149"] = Vec({ 1, 4, 9 });
        names.numbers[L"v22"] = Vec({ 2, 2 });
        names.numbers[L"v11"] = Vec({ 1, 1 });
        // With one element more than v11 these are interval edges: widths 1 and 2 turn the start
        // value 5 into 5, 6, 8.
        names.numbers[L"e013"] = Vec({ 0, 1, 3 });
        // Uneven positions for YDiff: the steps of 1, 4, 9 become 3 / 1 = 3 and 5 / 2 = 2.5.
        names.numbers[L"x013"] = Vec({ 0, 1, 3 });
        // As many elements as v123 means interval widths: 1 * 2, 2 * 0.5 and 3 * 1 add up to 2, 3,
        // 6.
        names.numbers[L"w3"] = Vec({ 2, 0.5, 1 });
        // Two frames of four points; the second has three valid points.
        names.numbers[L"F"] = Mat(3, 4, { 0, 1, 2, 3, 0, 3, 6, 9, 1, 1, 1, 1 });
        // The number of valid points in each row of F. Row 1 counts as 0, 3, 6 and is stretched
        // over four points to 0, 2, 4, 6.
        names.numbers[L"L3"] = Vec({ 4, 3, 4 });
        names.numbers[L"t012"] = Vec({ 0, 1, 2 });
        // No row of F lies at time 2, so Map2Map returns four rows, and the one for time 2 is the
        // mean of its neighbours: 0, 2, 4, 6 and 1, 1, 1, 1 give 0.5, 1.5, 2.5, 3.5.
        names.numbers[L"t013"] = Vec({ 0, 1, 3 });
        // A single peak shows the weights of smoothing kind 3: 8 for the point itself and 1 for
        // each neighbour, divided by the weights that lie inside the matrix. The centre gives 9 *
        // 8 / 16 = 4.5, a side 9 / 13 and a corner 9 / 11.
        names.numbers[L"one5"] = Mat(3, 3, { 0, 0, 0, 0, 9, 0, 0, 0, 0 });
    }
    FakeResolver names;
};

TEST_F(VectorBuiltins, SortingSelectionAndBuilding)
{
    // Sort kinds 0 and 1 order rows, ascending and descending, by the column given last; kinds 2
    // and 3 order columns by a row. NaN counts as the largest value, so it comes last ascending
    // and first descending. VVGet and VVSet take a start, a step and a count: start 2 and step -2
    // write 5 to index 2 and 6 to index 0. A vector given to Fill holds increments, so 0 with 2
    // and 3 gives 0, 2, 5.
    ExpectValueCases(names,
        {
            { L"Sort(1, s312)", 3, 1, { 3, 2, 1 } },
            { L"Sort(0, x)", 8, 1, { -4, -1.25, 0.5, 2, 3.5, 6, 7, 9.75 } },
            { L"Sort(0, nanv)", 3, 1, { 1, 3, std::nan("") } },
            { L"Sort(1, nanv)", 3, 1, { std::nan(""), 3, 1 } },
            { L"Sort(0, S, 1)", 3, 2, { 5, 7, 2, 1, 3, 9 } },
            { L"Sort(1, S)", 3, 2, { 7, 5, 2, 3, 1, 9 } },
            { L"Sort(2, M22)", 2, 2, { 1, 3, 2, 4 } },
            { L"Sort(3, M22, 1)", 2, 2, { 2, 4, 1, 3 } },
            { L"VSubC(v153, 1, 2)", 2, 1, { 5, 3 } },
            { L"VSubC(v153, 6, 2, 4)", 1, 1, { 3 } },
            { L"VSubC(v153, 3, 2, 4)", 2, 1, { 1, 5 } },
            { L"VSubC(v153, 4, 3, S)", 2, 2, { 5, 7, 1, 3 } },
            // One row of S selected: its two columns, stored as a column.
            { L"VSubC(v153, 6, 2, 4, S)", 2, 1, { 7, 3 } },
            { L"VSubC(v153, 0, bnd)", 1, 1, { 5 } },
            { L"Select(v15, 2, 0, 1)", 2, 1, { 0, 1 } },
            { L"Select(v15, v15, 0, 1)", 2, 1, { 0, 0 } },
            { L"VSubN(x, 2, 3)", 3, 1, { 7, 2, 0.5 } },
            { L"VSubN(x, 6)", 2, 1, { -4, 6 } },
            { L"VSubN(x, 1, 1)", 1, 1, { -1.25 } },
            { L"VSubN(S, 1)", 2, 2, { 2, 7, 9, 3 } },
            { L"VVGet(q4, 3, -1)", 4, 1, { 4, 3, 2, 1 } },
            { L"VVGet(x, 1, 3, 3)", 3, 1, { -1.25, 0.5, 6 } },
            { L"VVSet(v000, 7, 1, 1, 2)", 3, 1, { 0, 7, 7 } },
            { L"VVSet(v000, v56, 1)", 3, 1, { 0, 5, 6 } },
            { L"VVSet(v000, v56, 2, -2)", 3, 1, { 6, 0, 5 } },
            { L"VV(1, v23, 4)", 4, 1, { 1, 2, 3, 4 } },
            { L"VV(1, 2)", 2, 1, { 1, 2 } },
            { L"VVCat(v23, v56)", 4, 1, { 2, 5, 3, 6 } },
            { L"VMCol(v23, v56)", 2, 2, { 2, 3, 5, 6 } },
            { L"VMRow(v23, v56)", 2, 2, { 2, 5, 3, 6 } },
            { L"VMCol(M22, v56)", 2, 3, { 1, 3, 2, 4, 5, 6 } },
            { L"Fill(3, 1, 1)", 3, 1, { 1, 2, 3 } },
            { L"Fill(3, 5)", 3, 1, { 5, 5, 5 } },
            { L"Fill(v999, 0, v23)", 3, 1, { 0, 2, 5 } },
            { L"Fill(1)", 1, 1, { 0 } },
            { L"Init(2, 3, 7)", 2, 3, { 7, 7, 7, 7, 7, 7 } },
            { L"Init(1, 3)", 3, 1, { 0, 0, 0 } },
            { L"Init(2, 1, v23)", 2, 1, { 0, 0 } },
        });
    // Sizes are not adapted to each other: an index outside the vector, an empty selection or
    // vectors of different lengths make the call fail.
    ExpectFailureCases(names,
        {
            { L"Sort(4, x)" },
            { L"Sort(0.5, x)" },
            { L"Sort(0, 5)" },
            { L"Sort(0, S, 2)" },
            { L"Sort(v23, x)" },
            { L"VSubC(v153, 1, 9)" }, // nothing selected
            { L"VSubC(v153, 2, 1)" }, // bound b missing
            { L"VSubC(v153, 8, 1)" },
            { L"VSubC(v153, 1, v23)" },
            { L"VSubC(v153, 1, 2, M22)" },
            { L"Select(v15, v123, 0, 1)" },
            { L"VSubN(x, 8)" },
            { L"VSubN(x, 2, 7)" },
            { L"VSubN(S, 1, 1)" }, // one row of several columns
            { L"VVGet(v123, 0, 2)" }, // the third index, 4, lies outside
            { L"VVGet(v123, -1)" },
            { L"VVGet(S)" },
            { L"VVSet(v000, 7, 1)" },
            { L"VVSet(v000, v56, 2)" },
            { L"VV(1, M22)" },
            { L"VVCat(v23, v123)" },
            { L"VMCol(1, 2)" },
            { L"VMCol(v23, v123)" },
            { L"Fill(0)" },
            { L"Fill(4, 0, v23)" }, // two increments for four values
            { L"Fill(M22)" },
            { L"Init(0)" },
            { L"Init(2, 0)" },
            { L"Init(v23)" },
        });
}

TEST_F(VectorBuiltins, InterpolationSmoothingDifferencesIntegrals)
{
    // Interp with a count spreads the positions evenly from the first to the last element, so 5
    // points over 0, 10, 20 sit at 0, 0.5, 1, 1.5 and 2. Smooth uses just the neighbours that
    // exist at the ends: kind 0 starts with (1 + 2) / 2, kind 1 with weights 2 and 1 as (2 * 1 +
    // 2) / 3, and kind 2 takes the maximum. Its fourth argument 2 returns every second point.
    ExpectValueCases(names,
        {
            { L"Interp(v010, 3)", 3, 1, { 0, 5, 10 } },
            { L"Interp(v01020, 2)", 2, 1, { 0, 20 } },
            { L"Interp(v01020, 3)", 3, 1, { 0, 10, 20 } },
            { L"Interp(v01020, 5)", 5, 1, { 0, 5, 10, 15, 20 } },
            { L"Interp(gap, 5, 0, -1)", 5, 1, { 1, -1, -1, 3, 3 } },
            { L"Interp(sy, 13, 1)", 13, 1, kSplineResampled },
            { L"Interp(sx, sy, sxi)", 8, 1, kSplineAt },
            { L"Interp(sx, sy, M22)", 2, 2, kSplineAtM22 },
            { L"Interp(sx, sy, nanv)", 3, 1, { kSplineAt[2], std::nan(""), kSplineAt[4] } },
            { L"Smooth(q4, 0, 1)", 4, 1, { 1.5, 2, 3, 3.5 } },
            { L"Smooth(q4, 0, 1, 2)", 2, 1, { 1.5, 3 } },
            { L"Smooth(q4, 1, 1)", 4, 1, { 4.0 / 3, 2, 3, 11.0 / 3 } },
            { L"Smooth(x, 2, 2)", 8, 1, { 7, 7, 7, 9.75, 9.75, 9.75, 9.75, 9.75 } },
            { L"Smooth(one5, 3, 1)", 3, 3,
                { 9.0 / 11, 9.0 / 13, 9.0 / 11, 9.0 / 13, 4.5, 9.0 / 13, 9.0 / 11, 9.0 / 13, 9.0 / 11 } },
            { L"YDiff(v149)", 2, 1, { 3, 5 } },
            { L"YDiff(0.5, v22)", 1, 1, { 1 } },
            { L"YDiff(v149, 0)", 2, 1, { 3, 5 } },
            { L"YDiff(v149, 2)", 2, 1, { 1.5, 2.5 } },
            { L"YDiff(v149, x013)", 2, 1, { 3, 2.5 } },
            { L"YInt(v123)", 3, 1, { 1, 3, 6 } },
            { L"YInt(v123, 2)", 3, 1, { 2, 6, 12 } },
            { L"YInt(v11, e013, 5)", 3, 1, { 5, 6, 8 } },
            { L"YInt(v11, e013)", 2, 1, { 1, 3 } },
            { L"YInt(v123, w3)", 3, 1, { 2, 3, 6 } },
            { L"YInt(v123, w3, 1)", 4, 1, { 1, 3, 4, 7 } },
            { L"Map2Map(0, F, L3, t012)", 3, 4, { 0, 0, 1, 1, 2, 1, 2, 4, 1, 3, 6, 1 } },
            { L"Map2Map(0, F, L3, t013)", 4, 4, { 0, 0, 0.5, 1, 1, 2, 1.5, 1, 2, 4, 2.5, 1, 3, 6, 3.5, 1 } },
        });
    // Two widths for three values fail in YInt, which accepts either three widths or four edges.
    ExpectFailureCases(names,
        {
            { L"Interp(v010, 1)" }, { L"Interp(v010, 5, 2)" },
            { L"Interp(v010, 5, 1)" }, // a spline needs three points
            { L"Interp(v010, v23, sxi)" }, { L"Interp(v123, v010, sxi)" }, { L"Interp(v010)", 2 },
            { L"Smooth(q4, 4)" }, { L"Smooth(q4, 0, 3)" }, { L"Smooth(q4, 0, 1, 3)" }, { L"Smooth(5)" },
            { L"YDiff(5)" }, { L"YDiff(v149, v23)" }, { L"YDiff(M22)" }, { L"YInt(M22)" },
            { L"YInt(v123, v23)" }, { L"Map2Map(1, F, L3, t012)" }, { L"Map2Map(0, F, L3)" },
            { L"Map2Map(0, F, L3, s312)" }, // times that do not increase
        });
}

} // namespace
} // namespace qor
