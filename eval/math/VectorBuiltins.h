// Sorting, selection and vector building: "Sort", "VSubC", "Select", "VSubN", "VVGet",
// "VVSet", "Init", "Fill", "VV", "VVCat", "VMCol" and "VMRow". Each returns a new value and
// leaves its arguments as they are.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

bool SortValues(const SBuiltinCall& call); // "Sort" (mode, x[, key])
bool SelectRowsByCondition(const SBuiltinCall& call); // "VSubC" (x, code, a[, b][, data])
bool SelectByThreshold(const SBuiltinCall& call); // "Select" (x, t, low, high)
bool SubRows(const SBuiltinCall& call); // "VSubN" (x[, start][, count])
bool GetStrided(const SBuiltinCall& call); // "VVGet" (x[, start][, step][, count])
bool SetStrided(const SBuiltinCall& call); // "VVSet" (x, v[, start][, step][, count])
bool InitMatrix(const SBuiltinCall& call); // "Init" (n[, c][, v])
bool FillRamp(const SBuiltinCall& call); // "Fill" (n[, start][, step])
bool JoinVectors(const SBuiltinCall& call); // "VV"
bool InterleaveVectors(const SBuiltinCall& call); // "VVCat"
bool JoinColumns(const SBuiltinCall& call); // "VMCol"
bool JoinRows(const SBuiltinCall& call); // "VMRow"

} // namespace qor
