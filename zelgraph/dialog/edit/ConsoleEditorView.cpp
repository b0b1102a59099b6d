// The console's view over the Scintilla editor: character places to byte positions, the
// read-only state lifted around each change, and the history's rows in the attribute table.
#include "zelgraph/dialog/edit/ConsoleEditorView.h"

#include <algorithm>
#include <vector>

#include "runtime/items/ShellTable.h"
#include "zelgraph/dialog/edit/ScintillaCtrl.h"

namespace qor {

namespace {

constexpr const wchar_t* kStackRow = L"stack";

// Lifts the editor's read-only state for one change.
class CWritable {
public:
    explicit CWritable(CScintillaCtrl& editor)
        : m_editor(editor)
        , m_readOnly(editor.GetReadOnly())
    {
        m_editor.SetReadOnly(false);
    }
    ~CWritable() { m_editor.SetReadOnly(m_readOnly); }
    CWritable(const CWritable&) = delete;
    CWritable& operator=(const CWritable&) = delete;

private:
    CScintillaCtrl& m_editor;
    bool m_readOnly;
};

} // namespace

CConsoleEditorView::CConsoleEditorView(CScintillaCtrl& editor, ConsoleModel::CommandAnnouncer announcer)
    : m_editor(editor)
    , m_model(std::make_unique<ConsoleModel>(*this, std::move(announcer)))
{
}

CConsoleEditorView::~CConsoleEditorView() = default;

bool CConsoleEditorView::HandleKey(const QKeyEvent& key)
{
    const ConsoleKeyRoute route = m_model->HandleConsoleKey(key.key(), key.modifiers());
    // Tab goes on to the read-only editor, which does nothing with it; the dialog's focus
    // chain must not take it either.
    return route == ConsoleKeyRoute::Consumed || key.key() == Qt::Key_Tab;
}

void CConsoleEditorView::OnCharAdded(int c)
{
    if (c > 0)
        m_model->OnCharAdded(static_cast<wchar_t>(c));
}

void CConsoleEditorView::OnFocusChanged(bool focused)
{
    m_model->SetFocused(focused);
}

void CConsoleEditorView::Paste()
{
    m_model->Paste();
}

void CConsoleEditorView::ExchangeHistory(bool write, CShellTable& table, int parameterField, int stringField)
{
    if (parameterField < 0 || stringField < 0)
        return;
    std::vector<std::wstring> values;
    for (int entry = -1;
         table.FindEntry(entry, false, parameterField, kStackRow, false, CShellTable::MATCH_FULL);) {
        std::wstring value;
        if (!write && table.IsTagged(entry) && table.GetText(entry, stringField, value))
            values.push_back(std::move(value));
        if (table.DeleteEntry(entry))
            --entry;
    }
    if (!write) {
        m_model->ImportHistory(values);
        return;
    }
    for (const std::wstring& text : m_model->ExportHistory()) {
        int entry = 0;
        if (!table.AppendEntries(&entry, 1))
            return;
        table.SetCell(entry, parameterField, kStackRow);
        table.SetCell(entry, stringField, text);
        table.SetTag(entry, 1);
    }
}

int CConsoleEditorView::ToBytes(ConsolePosition at) const
{
    const int lines = m_editor.GetLineCount();
    if (at.line >= lines)
        return m_editor.GetLength();
    const int start = m_editor.PositionFromLine(std::max(0, at.line));
    const int end = m_editor.GetLineEndPosition(std::max(0, at.line));
    if (at.column <= 0)
        return start;
    return std::min(end, m_editor.PositionRelative(start, at.column));
}

int CConsoleEditorView::LineCount() const
{
    return m_editor.GetLineCount();
}

std::wstring CConsoleEditorView::LineText(int line) const
{
    return m_editor.GetLine(line);
}

void CConsoleEditorView::ReplaceRange(ConsolePosition from, ConsolePosition to, std::wstring_view text)
{
    const CWritable writable(m_editor);
    const int start = ToBytes(from);
    const int end = std::max(start, ToBytes(to));
    m_editor.ReplaceRange(start, end, std::wstring(text));
}

void CConsoleEditorView::SetStyle(ConsolePosition from, ConsolePosition to, int style)
{
    const int start = ToBytes(from);
    int end = ToBytes(to);
    // A range that ends at a line's end takes in nothing of the break; one that reaches into
    // the next line takes the whole break.
    if (to.line > from.line && to.column == 0 && to.line < m_editor.GetLineCount())
        end = m_editor.PositionFromLine(to.line);
    if (end <= start)
        return;
    m_editor.StartStyling(start);
    m_editor.SetStyling(end - start, style);
}

int CConsoleEditorView::StyleAt(ConsolePosition at) const
{
    const int position = ToBytes(at);
    return position >= m_editor.GetLength() ? 0 : m_editor.GetStyleAt(position);
}

void CConsoleEditorView::SetCaret(ConsolePosition at)
{
    m_editor.GotoPos(ToBytes(at));
}

void CConsoleEditorView::CopySelection()
{
    m_editor.Copy();
}

void CConsoleEditorView::CutSelection()
{
    m_editor.Cut();
}

} // namespace qor
