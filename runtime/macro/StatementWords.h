// The compiler's word splitter for code lines and its inverse. Unlike SplitArguments it works
// on raw source text: quoted words keep their content without the apostrophes, backquotes
// and "$(...)" parts stay in the word as written, so that joining and marking the words
// again gives the marked text the line stands for. Free functions; any thread.
#pragma once

#include "base/text/TextUtils.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Splits a code line into at most kMaxArguments words (marker kPlainWord or
// kCompiledQuotedWord). On failure appends "[line %d] error: ..." (lineNumber is 1-based) to
// error and returns false.
bool SplitStatementWords(
    std::wstring_view line, std::vector<tARGV_EX>& words, int lineNumber, std::wstring& error);

// Rebuilds the marked text of words: a plain word after a plain word gets one blank before
// it, a quoted word is written in apostrophes without blanks around it; the result is marked
// with MarkQuotes (full mode).
std::wstring JoinStatementWords(std::span<const tARGV_EX> words);

} // namespace qor
