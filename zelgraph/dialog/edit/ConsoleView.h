// ConsoleView: the editor as the console model (ConsoleModel.h) sees it. The edit control
// implements it over its hosted Scintilla editor; the tests implement it over a vector of
// lines. Everything is counted in characters, never in bytes: a position is a line and a
// column of characters within it, and the implementation converts to the editor's own
// positions. GUI thread only.
#pragma once

#include <string>
#include <string_view>

namespace qor {

// Style numbers of the editor that the console writes.
inline constexpr int kConsoleStylePrompt = 0;
inline constexpr int kConsoleStyleOutput = 1;
inline constexpr int kConsoleStyleError = 2;
inline constexpr int kConsoleStyleCaretUnfocused = 4;
inline constexpr int kConsoleStyleCaretFocused = 7;
inline constexpr int kConsoleStyleInput = 21;
inline constexpr int kConsoleStyleCompletion = 22;

// A place in the text: a line (from 0) and a column of characters within it. The column may
// equal the line's length: the line's end, where its line-end characters begin (a line-end
// pair CR LF counts as one break). Position (line + 1, 0) follows that break.
struct ConsolePosition {
    int line = 0;
    int column = 0;
    friend bool operator==(const ConsolePosition&, const ConsolePosition&) = default;
};

class ConsoleView {
public:
    virtual ~ConsoleView() = default;

    // Number of lines; an empty text has one (empty) line.
    virtual int LineCount() const = 0;
    // The text of a line without its line end.
    virtual std::wstring LineText(int line) const = 0;
    // Replaces the characters from `from` up to `to` (not included; to == from inserts) by
    // text, which may hold line ends (CR LF, CR or LF, each one break, as the editor splits
    // them). The change is made even though the editor is read-only for typing: the
    // implementation lifts the read-only state around it. Inserted text has style 0 until
    // styled. Positions are within the text.
    virtual void ReplaceRange(ConsolePosition from, ConsolePosition to, std::wstring_view text) = 0;
    // Gives the characters from `from` up to `to` (not included) the style; line ends in the
    // range are styled too.
    virtual void SetStyle(ConsolePosition from, ConsolePosition to, int style) = 0;
    // Style of the character at a position; at a line's end the style of its first line-end
    // character; at the end of the text 0.
    virtual int StyleAt(ConsolePosition at) const = 0;
    // Puts the editor's caret there and scrolls it into view.
    virtual void SetCaret(ConsolePosition at) = 0;
    // Copies the editor's selection to the clipboard.
    virtual void CopySelection() = 0;
    // Cuts the editor's selection as the editor's own cut command does (the console's editor
    // is read-only, so its text stays as it is).
    virtual void CutSelection() = 0;
};

} // namespace qor
