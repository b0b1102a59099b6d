// The console's lines and its command protocol: prompt, output, submitting a line and the
// Put and Get of the script.
#include "zelgraph/dialog/edit/ConsoleModel.h"

#include <algorithm>
#include <utility>

#include "base/text/TextUtils.h"
#include "zelgraph/dialog/edit/ConsoleText.h"

namespace qor {

ConsoleModel::ConsoleModel(ConsoleView& view, CommandAnnouncer announcer)
    : m_view(view)
    , m_announcer(std::move(announcer))
{
}

void ConsoleModel::OpenConsole()
{
    m_strPrompt = L"> ";
    m_outputMode = ConsoleOutputMode::NewLine;
    OpenPromptIfClosed();
}

void ConsoleModel::LeaveConsole()
{
    m_bInputActive = false;
    ResetCompletion();
}

// An open line keeps the prompt it was written with, remembered in m_strLinePrompt; the new one
// shows from the next prompt on.
void ConsoleModel::SetPrompt(std::wstring prompt)
{
    m_strPrompt = std::move(prompt);
}

void ConsoleModel::SetOutputMode(std::wstring_view mode)
{
    if (EqualNoCase(mode, L"newLine"))
        m_outputMode = ConsoleOutputMode::NewLine;
    else if (EqualNoCase(mode, L"append"))
        m_outputMode = ConsoleOutputMode::Append;
    else if (EqualNoCase(mode, L"overwriteLastLine"))
        m_outputMode = ConsoleOutputMode::OverwriteLastLine;
    else
        m_outputMode = ConsoleOutputMode::Overwrite;
}

void ConsoleModel::Execute(std::wstring_view command)
{
    std::wstring text = TrimmedConsoleText(command);
    if (!text.empty())
        m_commandQueue.push_back(std::move(text));
    if (!m_commandQueue.empty())
        SubmitLine(std::nullopt);
}

void ConsoleModel::Clear()
{
    // Read before the flag is cleared below: a console without an open line, such as one running a
    // command, gets no prompt from Clear.
    const bool wasOpen = m_bInputActive;
    m_view.ReplaceRange({ 0, 0 }, EndOfText(), L"");
    m_bInputActive = false;
    ResetCompletion();
    if (wasOpen)
        NewPrompt();
}

void ConsoleModel::PutVariable(std::wstring_view text)
{
    if (!text.empty())
        AppendOutput(text);
    if (m_bCommandPending) {
        if (m_bMultiline)
            return;
        // Cleared before SubmitLine, which returns at once while a command is pending. With "b"
        // still queued, the new prompt opens, "b" is shown after it and announced, and
        // m_bMultiline is on again.
        m_bCommandPending = false;
        OpenPromptIfClosed();
        if (!m_commandQueue.empty())
            SubmitLine(std::nullopt);
    } else if (!text.empty() && !m_bMultiline) {
        OpenPromptIfClosed();
    }
}

// Neither m_bCommandPending nor m_bMultiline is looked at: a pending command stays pending, and
// the queue does not move on.
void ConsoleModel::PutTable(std::wstring_view text)
{
    if (!text.empty())
        AppendOutput(text);
    OpenPromptIfClosed();
}

// Taking the command does not end it: m_bCommandPending stays set until PutVariable clears it.
std::optional<std::wstring> ConsoleModel::TakeCommand()
{
    if (m_commandQueue.empty())
        return std::nullopt;
    std::wstring command = std::move(m_commandQueue.front());
    m_commandQueue.pop_front();
    return command;
}

// Worked out afresh from the last line, so the result holds only until the text changes. With ">
// dir" and two kept blanks the length is 7, start 2 and end 5. The clamps keep the columns inside
// a line shorter than expected.
ConsoleModel::InputLine ConsoleModel::CurrentInput() const
{
    InputLine input;
    input.line = m_view.LineCount() - 1;
    input.text = m_view.LineText(input.line);
    const int length = static_cast<int>(input.text.size());
    const int keptBlanks = static_cast<int>(kConsoleInputEnd.size());
    input.start = std::clamp(m_nInputStart, 0, length);
    input.end = std::max(input.start, length - keptBlanks);
    input.caret = std::clamp(m_nInputPos, input.start, input.end);
    return input;
}

std::wstring ConsoleModel::GetInputLine() const
{
    const InputLine input = CurrentInput();
    return input.text.substr(input.start, input.end - input.start);
}

ConsolePosition ConsoleModel::EndOfText() const
{
    const int line = m_view.LineCount() - 1;
    return { line, static_cast<int>(m_view.LineText(line).size()) };
}

ConsolePosition ConsoleModel::InsertAt(ConsolePosition at, std::wstring_view text)
{
    m_view.ReplaceRange(at, at, text);
    return PositionAfter(at, text);
}

void ConsoleModel::NewPrompt()
{
    const ConsolePosition promptEnd = InsertAt(EndOfText(), m_strPrompt);
    m_view.SetStyle({ promptEnd.line, 0 }, promptEnd, kConsoleStylePrompt);
    m_strLinePrompt = m_strPrompt;
    // A slot is added only when the front one is in use, so empty lines do not pile up empty
    // entries.
    if (!m_history.front().empty())
        m_history.insert(m_history.begin(), std::wstring());
    m_nHistoryIndex = 0;
    m_bInputActive = true;
    m_nInputStart = promptEnd.column;
    // The kept blanks go in before RestyleInput, so the caret cell has a character to colour even
    // when the input is empty.
    InsertAt(promptEnd, kConsoleInputEnd);
    ResetCompletion();
    RestyleInput(promptEnd.column);
}

void ConsoleModel::OpenPromptIfClosed()
{
    // An open input line stays as it is: a second prompt would land after its kept blanks.
    if (!m_bInputActive)
        NewPrompt();
}

void ConsoleModel::AppendOutput(std::wstring_view text)
{
    std::wstring output(text);
    output += kConsoleLineEnd;
    const int last = m_view.LineCount() - 1;
    const std::wstring lastText = m_view.LineText(last);
    // Output that arrives while the user is typing goes before the input line, which stays
    // open as it is: appended after it, it would swallow the typed text.
    const bool keepInput = m_bInputActive && !TrimmedConsoleText(GetInputLine()).empty();
    const ConsolePosition end = keepInput ? ConsolePosition { last, 0 }
                                          : ConsolePosition { last, static_cast<int>(lastText.size()) };
    ConsolePosition start = end;
    // The line that holds only a prompt gives its place to the output: the current prompt, or
    // the one the open line was written with before the prompt changed.
    const std::wstring trimmedLast = TrimmedConsoleText(lastText);
    const bool promptLine = !keepInput
        && (trimmedLast == TrimmedConsoleText(m_strPrompt)
            || (m_bInputActive && trimmedLast == TrimmedConsoleText(m_strLinePrompt)));
    if (promptLine)
        start = { last, 0 };
    // Overwriting and appending join this output to the output line before it, and only to
    // output: neither the echoed command nor a line the user is typing is taken.
    if ((promptLine || keepInput || lastText.empty()) && last >= 1) {
        const ConsolePosition previousEnd { last - 1, static_cast<int>(m_view.LineText(last - 1).size()) };
        if (m_view.StyleAt(previousEnd) == m_nOutputStyle) {
            if (m_outputMode == ConsoleOutputMode::OverwriteLastLine)
                start = { last - 1, 0 };
            else if (m_outputMode == ConsoleOutputMode::Append)
                start = previousEnd;
        }
    }
    m_view.ReplaceRange(start, end, output);
    const ConsolePosition outputEnd = PositionAfter(start, output);
    m_view.SetStyle(start, outputEnd, m_nOutputStyle);
    // The input line moved as a whole, so its caret column still holds. RestyleInput paints over
    // the suggestion, hence StyleCompletion after it.
    if (keepInput) {
        RestyleInput(m_nInputPos);
        StyleCompletion();
        return;
    }
    m_view.SetCaret(outputEnd);
    m_bInputActive = false;
    ResetCompletion();
}

// A given text is a line already on screen; nullopt asks for the first queued command to be shown
// in place of the input. While a command is pending the call only queues, and PutVariable picks
// the queue up later.
void ConsoleModel::SubmitLine(std::optional<std::wstring> text)
{
    if (text && !TrimmedConsoleText(*text).empty())
        m_commandQueue.push_back(std::move(*text));
    if (m_bCommandPending)
        return;
    bool shown = m_bInputActive;
    if (!text && !m_commandQueue.empty()) {
        // The command is shown after the prompt, as if it had been typed.
        shown = true;
        const std::wstring& command = m_commandQueue.front();
        if (m_bInputActive) {
            const InputLine input = CurrentInput();
            m_view.ReplaceRange({ input.line, input.start }, { input.line, input.end }, command);
        } else {
            // Written without NewPrompt, which would also add the kept blanks. CurrentInput below
            // relies on m_nInputStart being set here.
            const ConsolePosition promptEnd = InsertAt(EndOfText(), m_strPrompt);
            m_view.SetStyle({ promptEnd.line, 0 }, promptEnd, kConsoleStylePrompt);
            m_nInputStart = promptEnd.column;
            InsertAt(promptEnd, command);
        }
    }
    if (shown) {
        // The line keeps its input without the caret cell.
        const InputLine input = CurrentInput();
        // Styled to the end of the text because CurrentInput subtracts the kept blanks even from a
        // command written without them, and input.end would then fall short.
        m_view.SetStyle({ input.line, input.start }, { input.line, static_cast<int>(input.text.size()) },
            kConsoleStyleInput);
    }
    m_bInputActive = false;
    const ConsolePosition end = InsertAt(EndOfText(), kConsoleLineEnd);
    ResetCompletion();
    if (!m_commandQueue.empty() && !m_commandQueue.front().empty()) {
        // Set before the announcer runs, so that a Get or Put made from within the call finds the
        // command pending.
        m_bCommandPending = true;
        m_bMultiline = true;
        m_view.SetCaret(end);
        if (m_announcer)
            m_announcer();
    } else {
        NewPrompt();
    }
}

// The caret column is stored here. With "> dir", two kept blanks and column 4, the input style
// covers 2 to 4, the caret cell 4 to 5 and the input style 5 to 7.
void ConsoleModel::RestyleInput(int column)
{
    if (!m_bInputActive)
        return;
    const InputLine input = CurrentInput();
    const int line = input.line;
    const int length = static_cast<int>(input.text.size());
    m_nInputPos = std::clamp(column, input.start, input.end);
    const int caret = m_nInputPos;
    m_view.SetCaret({ line, caret });
    m_view.SetStyle({ line, input.start }, { line, caret }, kConsoleStyleInput);
    if (caret < length) {
        const int cell = m_bFocused ? kConsoleStyleCaretFocused : kConsoleStyleCaretUnfocused;
        m_view.SetStyle({ line, caret }, { line, caret + 1 }, cell);
    }
    m_view.SetStyle({ line, std::min(caret + 1, length) }, { line, length }, kConsoleStyleInput);
}

// The range is in columns before the change, caret in columns after it; RestyleInput rereads the
// line and clamps caret to the new length.
void ConsoleModel::ReplaceInput(int from, int to, std::wstring_view text, int caret)
{
    const int line = m_view.LineCount() - 1;
    m_view.ReplaceRange({ line, from }, { line, to }, text);
    RestyleInput(caret);
}

void ConsoleModel::SetFocused(bool focused)
{
    // Kept even with no open line, so that the next prompt draws the right caret cell.
    m_bFocused = focused;
    if (!m_bInputActive)
        return;
    RestyleInput(m_nInputPos);
    StyleCompletion();
}

} // namespace qor
