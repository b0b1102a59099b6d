// The window built-ins: "Window" (window by number), the nine named windows ("WHanning" ...
// "WGauss") and "WConvert". The shapes are those of the window generator (WindowShapes.h).
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// (x[, normalise, parameter]) with the window type in rule.constant: the window of
// trunc(x) > 2 values, or every column of x (3 rows or more) multiplied by it.
bool NamedWindow(const SBuiltinCall& call);
// "Window"(number, x[, normalise, parameter])
bool NumberedWindow(const SBuiltinCall& call);
// "WConvert"(w, mode[, sections])
bool ConvertWindow(const SBuiltinCall& call);

} // namespace qor
