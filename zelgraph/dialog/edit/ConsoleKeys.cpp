// The console's keys: editing of its own input line, typed characters and paste.
#include <string>

#include "base/text/TextUtils.h"
#include "platform/Clipboard.h"
#include "zelgraph/dialog/edit/ConsoleModel.h"
#include "zelgraph/dialog/edit/ConsoleText.h"

namespace qor {

namespace {

bool IsLineBreak(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}

} // namespace

// The checks run in order of strength: m_bWaitForInput refuses even copying, Right Alt goes on
// unseen, and a closed line leaves only Ctrl+C.
ConsoleKeyRoute ConsoleModel::HandleConsoleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_bWaitForInput)
        return ConsoleKeyRoute::Consumed;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Tested before the Ctrl keys: where Right Alt arrives with Ctrl set as well, a composed
    // character would otherwise act as a shortcut.
    if (modifiers.testFlag(Qt::GroupSwitchModifier)) {
        // Right Alt composes characters; they go on to be typed.
        if (key != Qt::Key_Tab)
            ResetCompletion();
        return ConsoleKeyRoute::PassOn;
    }
    if (!m_bInputActive) {
        // While a command runs there is no input line to edit; copying still works.
        if (ctrl && key == Qt::Key_C)
            m_view.CopySelection();
        return ConsoleKeyRoute::Consumed;
    }

    ConsoleKeyRoute route = ConsoleKeyRoute::Consumed;
    const InputLine input = CurrentInput();
    switch (key) {
    case Qt::Key_Backspace:
        DeleteBackward(ctrl);
        break;
    // The next Tab needs the completion state left by this one, so Tab is exempt from the reset at
    // the end.
    case Qt::Key_Tab:
        CompleteFromHistory();
        route = ConsoleKeyRoute::PassOn;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The line includes a suggestion still on show, so Enter accepts it. It enters the history
        // before SubmitLine, whose NewPrompt adds a fresh slot once the front one is filled.
        const std::wstring line = GetInputLine();
        AddToHistory(line);
        SubmitLine(TrimmedConsoleText(line));
        break;
    }
    case Qt::Key_Escape:
        ReplaceInput(input.start, input.end, L"", input.start);
        route = ConsoleKeyRoute::PassOn;
        break;
    case Qt::Key_End:
        if (ctrl)
            ReplaceInput(input.caret, input.end, L"", input.caret);
        else
            RestyleInput(input.end);
        break;
    case Qt::Key_Home:
        RestyleInput(input.start);
        break;
    case Qt::Key_Left:
        MoveLeft(ctrl);
        break;
    case Qt::Key_Right:
        MoveRight(ctrl);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        ShowHistory(key == Qt::Key_Up);
        break;
    // At input.end nothing is removed, so the kept blanks that carry the caret cell survive.
    case Qt::Key_Delete:
        if (input.caret < input.end)
            ReplaceInput(input.caret, input.caret + 1, L"", input.caret);
        break;
    default:
        if (ctrl) {
            if (key == Qt::Key_C)
                m_view.CopySelection();
            else if (key == Qt::Key_V)
                Paste();
            else if (key == Qt::Key_X)
                m_view.CutSelection();
        } else {
            // The typed character arrives later through OnCharAdded, so the suggestion is taken
            // out first. This needs m_bCompleting, which the reset below clears.
            RemoveCompletion();
            route = ConsoleKeyRoute::PassOn;
        }
        break;
    }
    // Suggested text still in the line becomes plain input here: End, for example, moves the caret
    // behind it and so accepts it.
    if (key != Qt::Key_Tab)
        ResetCompletion();
    return route;
}

void ConsoleModel::OnCharAdded(wchar_t c)
{
    // Control characters (a line break above all) would break the one-line input apart.
    if (!m_bInputActive || m_bWaitForInput || c < 0x20 || c == 0x7F)
        return;
    const InputLine input = CurrentInput();
    ReplaceInput(input.caret, input.caret, std::wstring(1, c), input.caret + 1);
}

// By word, blanks before the caret go first, then the word: in "> cd temp " with the caret at 10,
// from moves to 9, then to 5, leaving "cd ". Stopping at input.start protects the prompt.
void ConsoleModel::DeleteBackward(bool word)
{
    const InputLine input = CurrentInput();
    int from = input.caret;
    if (!word) {
        if (from > input.start)
            --from;
    } else {
        while (from > input.start && IsBlankChar(input.text[from - 1]))
            --from;
        while (from > input.start && !IsBlankChar(input.text[from - 1]))
            --from;
    }
    if (from < input.caret)
        ReplaceInput(from, input.caret, L"", from);
}

void ConsoleModel::MoveLeft(bool word)
{
    const InputLine input = CurrentInput();
    int to = input.caret;
    if (!word) {
        if (to > input.start)
            --to;
    } else {
        while (to > input.start && IsBlankChar(input.text[to - 1]))
            --to;
        while (to > input.start && !IsBlankChar(input.text[to - 1]))
            --to;
    }
    RestyleInput(to);
}

// By word, the word is passed before the blanks, so the caret lands on the next word: in "> cd
// temp" it goes from 2 to 4, then to 5.
void ConsoleModel::MoveRight(bool word)
{
    const InputLine input = CurrentInput();
    int to = input.caret;
    if (!word) {
        if (to < input.end)
            ++to;
    } else {
        while (to < input.end && !IsBlankChar(input.text[to]))
            ++to;
        while (to < input.end && IsBlankChar(input.text[to]))
            ++to;
    }
    RestyleInput(to);
}

void ConsoleModel::Paste()
{
    std::wstring text;
    if (ClipboardService::Instance().GetText(text))
        PasteText(text);
}

void ConsoleModel::PasteText(std::wstring_view text)
{
    // Any line break splits the text into commands, CR LF as well as the LF of this
    // platform's clipboards: a break must never reach the input line.
    bool severalLines = false;
    std::size_t begin = 0;
    // The pass at text.size() closes the last part. In "dir\r\ncd x" parts end at 3, 4 and 9; the
    // empty one between CR and LF is dropped.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsLineBreak(text[i]))
            continue;
        if (i < text.size())
            severalLines = true;
        std::wstring part = TrimmedConsoleText(text.substr(begin, i - begin));
        if (severalLines && !part.empty())
            m_commandQueue.push_back(std::move(part));
        begin = i + 1;
    }
    if (!m_commandQueue.empty()) {
        SubmitLine(std::nullopt);
    } else if (!severalLines && m_bInputActive) {
        const InputLine input = CurrentInput();
        ReplaceInput(input.caret, input.caret, text, input.caret + static_cast<int>(text.size()));
    }
}

} // namespace qor
