/*
 * Sorts, filters, slices, fills and joins vectors and matrices. The entry functions check the
 * shapes and ranges of their arguments, return false when these do not fit, and otherwise hand a
 * newly built value to the call's result. Inputs are not changed in place: sorting and element
 * replacement work on a copy. The two filters share the helpers for bounds that are either one
 * value or one per element, and the column and row joins share one copy loop that differs only in
 * the orientation of its target.
 */
#include "eval/math/VectorBuiltins.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/number/NumericAlgorithms.h"
#include "eval/core/BuiltinArguments.h"

namespace qor {

namespace {

// Element i of a bound that is either 1 x 1 or a column of the vector's length.
double BoundAt(const qorNumber& bound, int i)
{
    // The index is not checked here, so IsBound must have accepted the bound for the vector's
    // length first.
    return bound.IsScalar() ? bound.GetValue(0, 0) : bound.GetColumnData(0)[i];
}

bool IsBound(const qorNumber& bound, int n)
{
    return bound.IsScalar() || (bound.IsColumnVector() && bound.GetRows() == n);
}

// Conditions of "VSubC" by code: x against the bounds a and b.
using Condition = bool (*)(double x, double a, double b);
// The position in the table is the condition code. Codes 4 to 7 repeat 0 to 3 with equality
// admitted. A change here also has to be carried into NeedsUpperBound and the range check on the
// code in SelectRowsByCondition.
constexpr Condition kConditions[] = {
    [](double x, double a, double) { return x < a; },
    [](double x, double a, double) { return x > a; },
    [](double x, double a, double b) { return a < x && x < b; },
    [](double x, double a, double b) { return x < a || x > b; },
    [](double x, double a, double) { return x <= a; },
    [](double x, double a, double) { return x >= a; },
    [](double x, double a, double b) { return a <= x && x <= b; },
    [](double x, double a, double b) { return x <= a || x >= b; },
};

// True for the conditions that read b. The answer also shifts the position of the optional data
// argument in SelectRowsByCondition.
bool NeedsUpperBound(int code)
{
    return code == 2 || code == 3 || code == 6 || code == 7;
}

// Exchange sort of the rows (byRows) or columns of m by the key line: every later line
// whose key is greater (descending) or not greater (ascending) than that at position i is
// exchanged with it at once.
void ExchangeSort(qorNumber& m, bool byRows, bool descending, int key)
{
    const int lines = byRows ? m.GetRows() : m.GetCols();
    const int length = byRows ? m.GetCols() : m.GetRows();
    // Hides the direction from the sort: a line is a row or a column, and k runs along it.
    auto at = [&](int line, int k) -> double& {
        return byRows ? *m.GetElementPtr(line, k) : *m.GetElementPtr(k, line);
    };
    // After pass i the line at position i is final. The number of comparisons grows with the
    // square of the number of lines.
    for (int i = 0; i < lines; ++i)
        for (int j = i + 1; j < lines; ++j) {
            // Read again for every j, since an exchange puts another line at position i.
            const double a = at(i, key);
            const double b = at(j, key);
            // The ascending test is also true for equal keys, so two lines with the same key are
            // exchanged; descending order leaves such a pair alone.
            if (descending ? b > a : !(b > a))
                for (int k = 0; k < length; ++k)
                    std::swap(at(i, k), at(j, k));
        }
}

// Every argument's elements appended in order; each must pass accept.
template <class Accept> bool Concatenate(const SBuiltinCall& call, Accept accept, std::vector<double>& out)
{
    // Elements are appended before later arguments are examined, so out may be partly filled when
    // this returns false.
    for (int i = 0; i < call.count; ++i) {
        const qorNumber& v = call.Arg(i);
        if (!accept(v))
            return false;
        out.insert(out.end(), v.GetColumnData(0), v.GetColumnData(0) + v.GetElementCount());
    }
    return true;
}

// The columns of all arguments side by side (r x total), transposed when asked.
bool ColumnsSideBySide(const SBuiltinCall& call, bool transposed)
{
    const int r = call.Arg(0).GetRows();
    // Summed in 64 bits so that many wide arguments cannot overflow before the limit is tested.
    long long total = 0;
    for (int i = 0; i < call.count; ++i) {
        // The arguments must agree in their row count, and it must be at least 2, which keeps
        // scalars out.
        if (r < 2 || call.Arg(i).GetRows() != r)
            return false;
        total += call.Arg(i).GetCols();
    }
    if (total < 2 || total > qorNumber::kMaxCols)
        return false;
    const int cols = static_cast<int>(total);
    qorNumber result;
    if (!(transposed ? result.Allocate(cols, r) : result.Allocate(r, cols)))
        return false;
    // Runs on across the arguments, so it is the target column, or the target row when transposed.
    // A 4 x 2 and a 4 x 1 argument give a 4 x 3 result, or 3 x 4 transposed.
    int column = 0;
    for (int i = 0; i < call.count; ++i) {
        const qorNumber& v = call.Arg(i);
        for (int j = 0; j < v.GetCols(); ++j, ++column) {
            const double* c = v.GetColumnData(j);
            for (int k = 0; k < r; ++k)
                *(transposed ? result.GetElementPtr(column, k) : result.GetElementPtr(k, column)) = c[k];
        }
    }
    call.result = std::move(result);
    return true;
}

} // namespace

// Takes the mode, the data and an optional key line. Modes 0 and 1 reorder rows, 2 and 3 reorder
// columns, and the odd modes sort in descending order.
bool SortValues(const SBuiltinCall& call)
{
    double modeValue = 0;
    const qorNumber& x = call.Arg(1);
    if (!GetScalarArgument(call, 0, modeValue) || x.GetRows() < 2)
        return false;
    const int mode = TruncateToInt(modeValue);
    // The comparison with the truncated value refuses fractional modes such as 1.5.
    if (modeValue != mode || mode < 0 || mode > 3)
        return false;
    const bool byRows = mode < 2;
    const bool descending = mode == 1 || mode == 3;
    double keyValue = 0;
    if (call.count > 2 && !GetScalarArgument(call, 2, keyValue))
        return false;
    const int key = TruncateToInt(keyValue);
    // The key is a column index when rows are sorted and a row index when columns are sorted, so
    // its limit depends on the direction.
    if (key < 0 || key >= (byRows ? x.GetCols() : x.GetRows()))
        return false;
    qorNumber result(x);
    // A single column has no other elements to carry along, so its values can be sorted directly.
    // In the column modes it has only one line, and ExchangeSort leaves it unchanged.
    if (result.IsColumnVector() && byRows)
        SortDoubles(descending, result.GetColumnData(0), result.GetRows());
    else
        ExchangeSort(result, byRows, descending, key);
    call.result = std::move(result);
    return true;
}

// Keeps the rows of data for which x meets the coded condition. The arguments are x, the code, one
// or two bounds and optionally the data; x = {1, 5, 3} with code 1 and bound 2 gives {5, 3}.
bool SelectRowsByCondition(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    double codeValue = 0;
    if (!x.IsColumnVector() || !GetScalarArgument(call, 1, codeValue))
        return false;
    const int code = TruncateToInt(codeValue);
    if (code < 0 || code > 7)
        return false;
    const int n = x.GetRows();
    const bool twoBounds = NeedsUpperBound(code);
    if (twoBounds && call.count < 4)
        return false;
    const qorNumber& a = call.Arg(2);
    // Conditions with one bound reuse a as b, so the checks and the loop below need no separate
    // case.
    const qorNumber& b = twoBounds ? call.Arg(3) : a;
    if (!IsBound(a, n) || !IsBound(b, n))
        return false;
    // The data follows the last bound the condition needs. Without it x itself is filtered.
    const int dataIndex = twoBounds ? 4 : 3;
    const qorNumber& data = dataIndex < call.count ? call.Arg(dataIndex) : x;
    if (data.GetRows() != n)
        return false;
    std::vector<int> rows;
    const double* e = x.GetColumnData(0);
    for (int i = 0; i < n; ++i)
        if (kConditions[code](e[i], BoundAt(a, i), BoundAt(b, i)))
            rows.push_back(i);
    // No matching row makes the call fail; an empty result is not produced.
    if (rows.empty())
        return false;
    qorNumber result;
    const int count = static_cast<int>(rows.size());
    if (!result.Allocate(count, data.GetCols()))
        return false;
    for (int j = 0; j < data.GetCols(); ++j)
        for (int i = 0; i < count; ++i)
            *RequestedElement(result, count, i, j) = data.GetValue(rows[i], j);
    call.result = std::move(result);
    return true;
}

// Picks for each element the fourth argument when x lies above the threshold and the third
// otherwise, so equality goes to the third. For x = {1, 2, 3}, threshold 2 and the choices 0 and 9
// the result is {0, 0, 9}.
bool SelectByThreshold(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsColumnVector())
        return false;
    const int n = x.GetRows();
    for (int i = 1; i < 4; ++i)
        if (!IsBound(call.Arg(i), n))
            return false;
    qorNumber result(x);
    double* out = result.GetColumnData(0);
    // At the comparison out[i] still holds the copied element of x, which is replaced only by this
    // assignment.
    for (int i = 0; i < n; ++i)
        out[i] = BoundAt(call.Arg(1), i) < out[i] ? BoundAt(call.Arg(3), i) : BoundAt(call.Arg(2), i);
    call.result = std::move(result);
    return true;
}

// Copies count consecutive rows from start on; without a count it takes everything to the end.
bool SubRows(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsValid())
        return false;
    const int rows = x.GetRows();
    const int start = IntegerOr(call, 1, 0);
    if (start < 0 || start >= rows)
        return false;
    const int count = IntegerOr(call, 2, rows - start);
    // Comparing with rows - start avoids the sum start + count, which could overflow for a large
    // count.
    if (count <= 0 || count > rows - start)
        return false;
    // A single row is returned as a 1 x 1 value, so it is available only when x has one column.
    if (count == 1) {
        if (x.GetCols() != 1)
            return false;
        return call.result.SetFilled(x.GetValue(start, 0), 1, 1);
    }
    qorNumber result;
    if (!result.Allocate(count, x.GetCols()))
        return false;
    for (int j = 0; j < x.GetCols(); ++j)
        std::copy_n(x.GetColumnData(j) + start, count, result.GetColumnData(j));
    call.result = std::move(result);
    return true;
}

// Reads count elements from start at a fixed step, which may be negative or zero. With 10 rows,
// start 8, step -3 and count 3 it takes the indices 8, 5 and 2.
bool GetStrided(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    if (!x.IsColumnVector())
        return false;
    // Held in 64 bits so that (count - 1) * step does not overflow for int arguments.
    const long long rows = x.GetRows();
    const long long start = IntegerOr(call, 1, 0);
    const long long step = IntegerOr(call, 2, 1);
    const long long count = IntegerOr(call, 3, x.GetRows());
    // The indices change evenly, so checking the first and the last covers those between. The
    // fallback count is the full length, so a start above 0 with step 1 needs a count of its own.
    if (count < 1 || start < 0 || start >= rows || start + (count - 1) * step < 0
        || start + (count - 1) * step >= rows)
        return false;
    // Straight into the result, whose allocation asks whether the machine holds the count.
    qorNumber result;
    if (!result.Allocate(static_cast<int>(count), 1))
        return false;
    double* out = result.GetColumnData(0);
    for (long long k = 0; k < count; ++k)
        out[k] = x.GetColumnData(0)[start + k * step];
    call.result = std::move(result);
    return true;
}

// The counterpart of GetStrided: returns a copy of x in which the addressed elements are replaced
// by v.
bool SetStrided(const SBuiltinCall& call)
{
    const qorNumber& x = call.Arg(0);
    const qorNumber& v = call.Arg(1);
    if (!x.IsColumnVector() || !(v.IsScalar() || v.IsColumnVector()))
        return false;
    const long long rows = x.GetRows();
    const long long start = IntegerOr(call, 2, 0);
    const long long step = IntegerOr(call, 3, 1);
    // A column of values sets the count by its own length, and the count argument is then not
    // read.
    const long long count = v.IsColumnVector() ? v.GetRows() : IntegerOr(call, 4, x.GetRows());
    if (count < 1 || start < 0 || start >= rows || start + (count - 1) * step < 0
        || start + (count - 1) * step >= rows)
        return false;
    qorNumber result(x);
    for (long long k = 0; k < count; ++k)
        result.GetColumnData(0)[start + k * step] = v.IsScalar() ? v.GetValue(0, 0) : v.GetColumnData(0)[k];
    call.result = std::move(result);
    return true;
}

// Takes rows, columns and fill value; the last two fall back to 1 and 0.
bool InitMatrix(const SBuiltinCall& call)
{
    double n = 0;
    double c = 1;
    if (!GetScalarArgument(call, 0, n) || (call.count > 1 && !GetScalarArgument(call, 1, c)))
        return false;
    const int rows = TruncateToInt(n);
    const int cols = TruncateToInt(c);
    if (rows < 1 || cols < 1)
        return false;
    return call.result.SetFilled(ScalarOr(call, 2, 0), rows, cols);
}

// Writes a running sum that begins at start. With n = 4, start 1 and the steps {1, 2, 3} the
// result is {1, 2, 4, 7}. The first argument gives n directly as a scalar or through its length as
// a column; another shape leaves n at 0 and is refused.
bool FillRamp(const SBuiltinCall& call)
{
    const qorNumber& first = call.Arg(0);
    int n = 0;
    if (first.IsScalar())
        n = TruncateToInt(first.GetValue(0, 0));
    else if (first.IsColumnVector())
        n = first.GetRows();
    double start = 0;
    if (n < 1 || (call.count > 1 && !GetScalarArgument(call, 1, start)))
        return false;
    const qorNumber* steps = nullptr;
    double step = 0;
    if (call.count > 2) {
        const qorNumber& s = call.Arg(2);
        if (s.IsScalar())
            step = s.GetValue(0, 0);
        else if (s.IsColumnVector() && s.GetRows() >= n - 1)
            steps = &s;
        else
            return false;
    }
    qorNumber result;
    if (!result.Allocate(n, 1))
        return false;
    double* out = result.GetColumnData(0);
    double value = start;
    for (int i = 0; i < n; ++i) {
        out[i] = value;
        // No step follows the last element; without this test a vector of n - 1 steps would be
        // read past its end.
        if (i + 1 < n)
            value += steps ? steps->GetColumnData(0)[i] : step;
    }
    call.result = std::move(result);
    return true;
}

bool JoinVectors(const SBuiltinCall& call)
{
    std::vector<double> out;
    const bool ok = Concatenate(
        call, [](const qorNumber& v) { return v.IsScalar() || v.IsColumnVector(); }, out);
    // The length is tested before the cast, so the int passed on cannot overflow.
    return ok && out.size() <= static_cast<std::size_t>(qorNumber::kMaxRows)
        && call.result.SetVector(out.data(), static_cast<int>(out.size()));
}

// Takes one element from each argument in turn: {1, 2} and {3, 4} give {1, 3, 2, 4}. The lengths
// must match, because element k of argument i goes to position k * count + i.
bool InterleaveVectors(const SBuiltinCall& call)
{
    const int m = call.Arg(0).GetRows();
    for (int i = 0; i < call.count; ++i)
        if (!call.Arg(i).IsColumnVector() || call.Arg(i).GetRows() != m)
            return false;
    std::vector<double> out(static_cast<std::size_t>(m) * call.count);
    for (int i = 0; i < call.count; ++i)
        for (int k = 0; k < m; ++k)
            out[static_cast<std::size_t>(k) * call.count + i] = call.Arg(i).GetColumnData(0)[k];
    return out.size() <= static_cast<std::size_t>(qorNumber::kMaxRows)
        && call.result.SetVector(out.data(), static_cast<int>(out.size()));
}

bool JoinColumns(const SBuiltinCall& call)
{
    return ColumnsSideBySide(call, false);
}

// The columns of the arguments become the rows of the result.
bool JoinRows(const SBuiltinCall& call)
{
    return ColumnsSideBySide(call, true);
}

} // namespace qor
