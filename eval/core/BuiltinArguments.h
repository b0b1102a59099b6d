// Reading the parameters of a built-in call: scalar parameters are taken only from 1 x 1
// arguments, integers truncated toward zero.
#pragma once

#include <climits>
#include <cmath>
#include <utility>

#include "eval/core/BuiltinTable.h"

namespace qor {

// v truncated toward zero into int; NaN and values beyond the range give INT_MIN, which every
// range check refuses.
inline int TruncateToInt(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(v);
}

// true with the value when argument index is given and 1 x 1.
inline bool GetScalarArgument(const SBuiltinCall& call, int index, double& value)
{
    if (index >= call.count || !call.Arg(index).IsScalar())
        return false;
    value = call.Arg(index).GetValue(0, 0);
    return true;
}

// The argument's value when given and 1 x 1, else fallback.
inline double ScalarOr(const SBuiltinCall& call, int index, double fallback)
{
    double value = fallback;
    GetScalarArgument(call, index, value);
    return value;
}

// The truncated argument when given and 1 x 1, else fallback.
inline int IntegerOr(const SBuiltinCall& call, int index, int fallback)
{
    double value = 0;
    return GetScalarArgument(call, index, value) ? TruncateToInt(value) : fallback;
}

// true when argument index is given and is a column vector (rows > 1, one column).
inline bool IsColumnArgument(const SBuiltinCall& call, int index)
{
    return index < call.count && call.Arg(index).IsColumnVector();
}

// Element (row, col) of a value requested as rows x cols: a one-row request is stored as a
// column (1 x n is n x 1), so its element col sits in row col.
inline double* RequestedElement(qorNumber& value, int rows, int row, int col)
{
    return rows == 1 ? value.GetElementPtr(col, 0) : value.GetElementPtr(row, col);
}

inline double RequestedValue(const qorNumber& value, int rows, int row, int col)
{
    return rows == 1 ? value.GetValue(col, 0) : value.GetValue(row, col);
}

// A write-back argument takes value (and is marked for storing into its TABLE item) only
// when it is given and holds a value already; otherwise value is dropped.
inline void HandBackArgument(const SBuiltinCall& call, int index, qorNumber&& value)
{
    if (index >= call.count || !call.Arg(index).IsValid())
        return;
    qorNumber& target = call.ChangeArg(index);
    target = std::move(value);
    target.SetMark(true);
}

} // namespace qor
