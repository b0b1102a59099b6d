// The stack traces of bug reports: a backend of its own per build (with or without a symbol
// reader), below everything that reports bugs.
#pragma once

#include <string>

namespace qor {

// Appends the names of the callers' stack frames, one per line, to text: at most 25 frames,
// this function's own frame left out, frames without a symbol left out. Names come from the
// program's own symbol and debug sections; nothing is fetched from elsewhere. Returns false
// and leaves text untouched when no frame can be captured.
bool CaptureStackTrace(std::string& text);

} // namespace qor
