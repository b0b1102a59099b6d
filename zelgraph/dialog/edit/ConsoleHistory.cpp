// The console's history: entered lines, stepping through them, completion from them, and
// their exchange with the "stack" rows of the attribute table.
#include <utility>

#include "base/text/TextUtils.h"
#include "zelgraph/dialog/edit/ConsoleModel.h"
#include "zelgraph/dialog/edit/ConsoleText.h"

namespace qor {

namespace {

// Entries of this many characters or fewer are not worth keeping.
constexpr std::size_t kShortestKept = 3;

} // namespace

void ConsoleModel::AddToHistory(std::wstring text)
{
    TrimBlanks(text);
    if (text.size() <= kShortestKept)
        return;
    // The current slot itself is not searched: it is overwritten just below, and removing it
    // would make the newest older entry take its place and be lost.
    for (std::size_t i = 1; i < m_history.size(); ++i) {
        if (m_history[i] == text) {
            m_history.erase(m_history.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    m_history.front() = std::move(text);
    m_nHistoryIndex = 0;
}

void ConsoleModel::ShowHistory(bool older)
{
    const std::wstring input = GetInputLine();
    if (!input.empty() && input != m_history[m_nHistoryIndex])
        m_history[m_nHistoryIndex] = input;
    if (older) {
        if (m_nHistoryIndex < static_cast<int>(m_history.size()) - 1)
            ++m_nHistoryIndex;
    } else if (m_nHistoryIndex > 0) {
        --m_nHistoryIndex;
    }
    const std::wstring& entry = m_history[m_nHistoryIndex];
    const InputLine line = CurrentInput();
    std::wstring shown = entry;
    shown += kConsoleInputEnd;
    m_view.ReplaceRange({ line.line, line.start }, { line.line, static_cast<int>(line.text.size()) }, shown);
    ResetCompletion();
    RestyleInput(line.start + static_cast<int>(entry.size()));
}

void ConsoleModel::CompleteFromHistory()
{
    std::size_t from = 0;
    if (!m_bCompleting) {
        m_strCompletionPrefix = GetInputLine();
        if (m_strCompletionPrefix.empty())
            return;
        // The suggestion follows the whole input, so the caret goes to its end: text after a
        // caret inside the input would otherwise be overwritten.
        RestyleInput(CurrentInput().end);
    } else {
        from = static_cast<std::size_t>(m_nCompletionEntry) + 1;
    }
    for (std::size_t i = from; i < m_history.size(); ++i) {
        if (StartsWithNoCase(m_history[i], m_strCompletionPrefix)) {
            m_bCompleting = true;
            m_nCompletionEntry = static_cast<int>(i);
            InsertCompletion(m_history[i].substr(m_strCompletionPrefix.size()));
            return;
        }
    }
}

void ConsoleModel::InsertCompletion(const std::wstring& rest)
{
    const InputLine input = CurrentInput();
    std::wstring shown = rest;
    shown += kConsoleInputEnd;
    m_view.ReplaceRange(
        { input.line, input.caret }, { input.line, static_cast<int>(input.text.size()) }, shown);
    m_nCompletionLength = static_cast<int>(rest.size());
    RestyleInput(input.caret);
    StyleCompletion();
}

void ConsoleModel::StyleCompletion()
{
    // The suggestion's first character is the caret cell; the rest shows as a suggestion.
    if (!m_bCompleting || m_nCompletionLength <= 1)
        return;
    const int line = m_view.LineCount() - 1;
    m_view.SetStyle(
        { line, m_nInputPos + 1 }, { line, m_nInputPos + m_nCompletionLength }, kConsoleStyleCompletion);
}

void ConsoleModel::RemoveCompletion()
{
    if (!m_bCompleting)
        return;
    const InputLine input = CurrentInput();
    if (input.caret < input.end)
        ReplaceInput(input.caret, input.end, L"", input.caret);
}

void ConsoleModel::ResetCompletion()
{
    m_bCompleting = false;
    m_strCompletionPrefix.clear();
    m_nCompletionEntry = -1;
    m_nCompletionLength = 0;
}

void ConsoleModel::ClearHistory()
{
    m_history.assign(1, std::wstring());
    m_nHistoryIndex = 0;
    ResetCompletion();
}

std::vector<std::wstring> ConsoleModel::ExportHistory() const
{
    std::vector<std::wstring> rows;
    for (const std::wstring& entry : m_history) {
        if (entry.size() > kShortestKept)
            rows.push_back(entry);
    }
    return rows;
}

void ConsoleModel::ImportHistory(std::span<const std::wstring> values)
{
    ClearHistory();
    for (const std::wstring& value : values) {
        std::wstring entry = TrimmedConsoleText(value);
        if (entry.size() > kShortestKept)
            m_history.push_back(std::move(entry));
    }
}

} // namespace qor
