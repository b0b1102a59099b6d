// ConsoleModel: the behaviour of the edit control's console type, without widgets. The console
// keeps its own input line at the end of a read-only editor: the prompt, the input, and two
// kept blanks after it, with a caret cell drawn by style (the editor's own caret is off). It
// keeps a history of entered lines with completion from it, and a queue of commands that it
// hands to the script one at a time:
//  1. a line reaches the queue (Enter, Execute, a pasted text of several lines);
//  2. with no command pending, the first queued line is shown, the input line is closed and
//     the command is announced (the announcer given at construction is called);
//  3. the script's Get takes it (TakeCommand);
//  4. each Put shows the script's output (PutVariable);
//  5. the script ends the command by switching "multiline" off and calling Put: a new prompt
//     opens and the next queued command, if any, is announced.
//
// How the edit control drives it (all on the GUI thread; the model calls nothing but its view
// and its announcer):
//  - the type switch to "cli" calls OpenConsole; the attributes call SetPrompt,
//    SetOutputMode, SetOutputStyle, SetMultiline, SetWaitForInput, Execute, Clear,
//    ClearHistory and the stack rows' ExportHistory / ImportHistory;
//  - Put calls PutVariable (no bound table) or PutTable (the bound table's text); Get without
//    a bound table calls TakeCommand;
//  - every key press of the editor goes first to HandleConsoleKey, which says whether the key
//    goes on to the editor; each character the read-only editor then reports as added goes
//    to OnCharAdded (the editor inserts nothing itself);
//  - the editor's focus changes call SetFocused; the context menu's Paste calls Paste.
#pragma once

#include <Qt>

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zelgraph/dialog/edit/ConsoleView.h"

namespace qor {

// What becomes of a key press after the console has seen it.
enum class ConsoleKeyRoute {
    Consumed, // the console handled (or refused) it; the editor must not see it
    PassOn, // the key goes on to the editor; a character it types comes back as OnCharAdded
};

// How output joins the text before it ("outputMode"); the console distinguishes these two
// from the rest.
enum class ConsoleOutputMode { NewLine, Append, OverwriteLastLine, Overwrite };

class ConsoleModel {
public:
    // Called when a command is announced to the script (the control sends COMMAND with its
    // own id). The model's state is complete when it is called.
    using CommandAnnouncer = std::function<void()>;

    ConsoleModel(ConsoleView& view, CommandAnnouncer announcer);
    ConsoleModel(const ConsoleModel&) = delete;
    ConsoleModel& operator=(const ConsoleModel&) = delete;

    // The defaults of the console type: prompt "> ", output mode newLine, and a new prompt at
    // the end of the text (the control sets its own output mode to "newLine" as well).
    void OpenConsole();
    // The control leaves the console type: the input line is closed (the text now belongs to
    // the other type); history, queue and a pending command are kept.
    void LeaveConsole();

    // --- attributes ---
    void SetPrompt(std::wstring prompt);
    const std::wstring& Prompt() const { return m_strPrompt; }
    // "newLine", "append", "overwriteLastLine" (case ignored), anything else overwrites.
    void SetOutputMode(std::wstring_view mode);
    ConsoleOutputMode OutputMode() const { return m_outputMode; }
    // Style of the output: kConsoleStyleOutput or kConsoleStyleError.
    void SetOutputStyle(int style) { m_nOutputStyle = style; }
    void SetMultiline(bool on) { m_bMultiline = on; }
    void SetWaitForInput(bool on) { m_bWaitForInput = on; }
    // "execute": the trimmed command, when not empty, is queued; then the next queued command
    // is announced unless one is pending.
    void Execute(std::wstring_view command);
    // "clear" with any value but "stack": empties the text; an input line that was open is
    // opened again, so the console stays usable.
    void Clear();
    // "clear" with "stack": the history becomes one empty current slot.
    void ClearHistory();
    // "stackio" "write": the texts of the history entries longer than 3 characters, newest
    // first, one "stack" row each.
    std::vector<std::wstring> ExportHistory() const;
    // "stackio" with another value: the "string" values of the tagged "stack" rows in table
    // order. The history becomes an empty current slot followed by each trimmed value longer
    // than 3 characters.
    void ImportHistory(std::span<const std::wstring> values);

    // --- Put and Get ---
    // Put without a bound table: the variable's text (the control empties the variable). A
    // text is shown as output; with a command pending and "multiline" off the command ends;
    // idle, output with "multiline" off opens a new prompt. Output takes the place of a line
    // that holds only the prompt; while the user is typing it goes before the input line,
    // which stays open.
    void PutVariable(std::wstring_view text);
    // Put with a bound table: its text shown as output (when not empty), then a prompt.
    void PutTable(std::wstring_view text);
    // Get without a bound table: the oldest queued command, taken out of the queue.
    std::optional<std::wstring> TakeCommand();

    // --- keys, characters, paste, focus ---
    // A key press (Qt key code and modifiers as the key event gives them). Right Alt is the
    // group-switch modifier. While "waitforinput" is on every key is consumed unseen; while no
    // input line is open only Ctrl+C (copy) acts.
    ConsoleKeyRoute HandleConsoleKey(int key, Qt::KeyboardModifiers modifiers);
    // A character the editor reports as typed: inserted at the console's caret. Ignored while
    // no input line is open or "waitforinput" is on, and for control characters.
    void OnCharAdded(wchar_t c);
    // Ctrl+V and the context menu's Paste: the clipboard's text (platform/Clipboard.h).
    void Paste();
    // A text pasted: one that holds line breaks queues each line that is not blank, and the
    // first queued command is announced unless one is pending; a text on one line is
    // inserted at the caret when nothing is queued.
    void PasteText(std::wstring_view text);
    // The editor gained or lost the focus: the caret cell takes style 7 or 4.
    void SetFocused(bool focused);

    // --- state, for the control and the tests ---
    bool IsInputActive() const { return m_bInputActive; }
    bool IsCommandPending() const { return m_bCommandPending; }
    bool IsMultiline() const { return m_bMultiline; }
    bool IsWaitingForInput() const { return m_bWaitForInput; }
    int OutputStyle() const { return m_nOutputStyle; }
    // The input as typed: the last line after the prompt, without the kept blanks.
    std::wstring GetInputLine() const;
    // The console's caret: a column of the last line.
    int InputPosition() const { return m_nInputPos; }
    // Current slot first, then older entries.
    const std::vector<std::wstring>& History() const { return m_history; }
    const std::deque<std::wstring>& CommandQueue() const { return m_commandQueue; }

private:
    // The open input line as it is now: its line, text and the columns of the input.
    struct InputLine {
        int line = 0;
        std::wstring text;
        int start = 0; // the prompt's end
        int end = 0; // before the kept blanks
        int caret = 0; // the console's caret, within start..end
    };
    InputLine CurrentInput() const;
    ConsolePosition EndOfText() const;
    ConsolePosition InsertAt(ConsolePosition at, std::wstring_view text);

    void NewPrompt();
    void OpenPromptIfClosed();
    void AppendOutput(std::wstring_view text);
    void SubmitLine(std::optional<std::wstring> text);
    void RestyleInput(int column);
    void ReplaceInput(int from, int to, std::wstring_view text, int caret);

    void AddToHistory(std::wstring text);
    void ShowHistory(bool older);
    void CompleteFromHistory();
    void InsertCompletion(const std::wstring& rest);
    void RemoveCompletion();
    void StyleCompletion();
    void ResetCompletion();

    void DeleteBackward(bool word);
    void MoveLeft(bool word);
    void MoveRight(bool word);

    ConsoleView& m_view;
    CommandAnnouncer m_announcer;

    std::wstring m_strPrompt = L"> ";
    ConsoleOutputMode m_outputMode = ConsoleOutputMode::NewLine;
    int m_nOutputStyle = kConsoleStyleOutput;
    bool m_bMultiline = false;
    bool m_bWaitForInput = false;
    bool m_bCommandPending = false;
    bool m_bInputActive = false;
    bool m_bFocused = false;

    std::vector<std::wstring> m_history { std::wstring() };
    int m_nHistoryIndex = 0;
    std::deque<std::wstring> m_commandQueue;

    std::wstring m_strLinePrompt; // the prompt the open input line was written with
    int m_nInputStart = 0; // column of the prompt's end on the last line
    int m_nInputPos = 0; // column of the console's caret on the last line

    bool m_bCompleting = false;
    std::wstring m_strCompletionPrefix;
    int m_nCompletionEntry = -1; // history index of the entry shown
    int m_nCompletionLength = 0; // characters of the suggestion shown
};

} // namespace qor
