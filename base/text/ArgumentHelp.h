// A reader's help of one row of the language (a command, an item sub-command, a built-in, an
// atom, a graph function type, a dialog item kind): how a call is written, what each argument
// means, and the result codes it gives. The rows carry it beside their code; the reference
// pages and the help viewer show it. Constant data and pure functions; any thread.
//
// Argument lines, one per argument, option or port:
//   NAME[unit]=default: meaning {word: meaning; word: meaning}
// The unit, the default and the braces of accepted words are optional; a NAME that begins
// with / is an option. The meaning ends before a trailing brace group. Error lines:
//   CODE: when the code is given
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct SArgumentHelp {
    const wchar_t* usage = nullptr; // the statement or call as written, arguments by name
    const wchar_t* arguments = nullptr; // argument lines, separated by '\n'
    const wchar_t* errors = nullptr; // error lines, separated by '\n'

    bool IsEmpty() const { return !usage && !arguments && !errors; }
};

// A word of the language (an item sub-command, an attribute, a graph function type) with its
// line of description and its help.
struct SWordHelp {
    const wchar_t* word = nullptr;
    const wchar_t* text = nullptr;
    SArgumentHelp help {};
};

struct SArgumentWord {
    std::wstring word;
    std::wstring meaning;
};

struct SArgumentLine {
    std::wstring name;
    std::wstring unit;
    std::wstring defaultValue;
    bool hasDefault = false;
    std::wstring meaning;
    std::vector<SArgumentWord> words;
};

struct SErrorLine {
    int code = 0;
    std::wstring when;
};

// The argument lines of text; false (with the first bad line in bad) when a line is not of
// the form above.
bool ParseArgumentLines(const wchar_t* text, std::vector<SArgumentLine>& lines, std::wstring* bad = nullptr);
// The error lines of text; false (with the first bad line in bad) when a line has no code.
bool ParseErrorLines(const wchar_t* text, std::vector<SErrorLine>& lines, std::wstring* bad = nullptr);

} // namespace qor
