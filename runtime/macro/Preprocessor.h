// The script preprocessor: between the raw lines of a source and the section splitter it
// strips comments and blank lines, checks quoting and escapes, and carries out the lines that
// begin with "!" or "]": file inclusion, symbol definition, conditional inclusion, symbol
// listing and user messages. Symbols have no values; a symbol is defined or not.
//
// Runs on the loading thread; the symbol, code-line and include lists are the caller's and
// are used by one run at a time.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace qor {

class CIdList;
class CMsgString;

// Conditional levels of one file, level 0 (the file level) included.
inline constexpr int kPreprocessorLevels = 12;
// A file included this many levels below the top file includes nothing further.
inline constexpr int kMaxIncludeDepth = 43;
// Characters of the line buffer that included files are read into.
inline constexpr int kIncludeLineBuffer = 16384;

// A letter or "_" followed by letters, digits and "_".
bool IsIdentifier(std::wstring_view text);

// The folder for include fallbacks: the path cut at its last separator ("\" or "/") or
// colon; a path without either is used whole.
std::wstring GetSourceFolder(std::wstring_view path);

// The syntax error of a preprocessor condition; Text() is the message.
class PreprocessorConditionError : public std::exception {
public:
    explicit PreprocessorConditionError(std::wstring text)
        : m_text(std::move(text))
    {
    }
    const char* what() const noexcept override { return "preprocessor condition error"; }
    const std::wstring& Text() const { return m_text; }

private:
    std::wstring m_text;
};

// Evaluates a condition of !if or !elif against the symbols; every operand is evaluated.
// Throws PreprocessorConditionError on a syntax error.
bool ParsePreprocessorCondition(std::wstring_view text, CIdList& symbols);

// Processes the raw lines of one file (nodes named by the line) and appends the code lines
// it keeps to codeLines (name = the line, value = its 0-based line in this file). depth is 0
// for the top file, whose name joins the include list for the run so that a file including
// it is refused; folder (may be empty) is where included files are looked for when their
// names do not open. Every problem is posted and counted; true when none was found and at
// least two code lines have been gathered.
bool ScanSourceLines(std::wstring_view fileName, const CIdList& rawLines, CIdList& codeLines,
    CIdList& symbols, CIdList& includes, int depth, std::wstring_view folder, CMsgString& log,
    bool quoteCheck);

// Reads a text file for file items: decoded as ReadSourceFileText does (decodeMode 0 by
// mark, 1 UTF-8; no messages). With preprocess the text is run through the preprocessor
// (QORRELEASE defined, no quote check) and the code lines, each followed by CR LF, form the
// result; a preprocessor failure gives 462. Otherwise the text as read, and with join every
// backquote directly before a line end is removed with the line end. False with *code set
// on failure.
bool PreprocessTextFile(int fd, std::wstring& text, bool join, bool preprocess, int decodeMode, int* code);

} // namespace qor
