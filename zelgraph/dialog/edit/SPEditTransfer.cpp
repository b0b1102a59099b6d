// The edit control's transfers: the tables it holds inside one Put or Get, the attribute
// table, the type switch, and Put and Get for the plain box and the editors.
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cwctype>

#include "base/codes/ErrorCode.h"
#include "base/number/SimpleEval.h"
#include "base/text/TextUtils.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayParsers.h"
#include "zelgraph/dialog/edit/ConsoleEditorView.h"
#include "zelgraph/dialog/edit/SPEditTables.h"
#include "zelgraph/dialog/edit/ScintillaCtrl.h"
#include "zelgraph/draw/DrawSupport.h"

namespace qor {

namespace {

// Moves text between the edit control and a shell table or variable, and applies the attribute
// table that configures the control. Put and Get share one frame: AcquireItems locks the tables
// and sets the m_p pointers, the work runs through those pointers, and ReleaseItems drops both.
// Put applies the attributes before it writes, since they may change the type and so where the
// text goes. When the bound name has no table, the transfer falls back to the variable. The mode
// string then decides whether the console model, the editor or the plain box takes part.
bool IsOn(const std::wstring& value)
{
    return EqualNoCase(value, L"on");
}

// Yields 0 for text that does not evaluate, so a caller cannot tell a bad value from a real zero.
int IntegerOf(const std::wstring& value)
{
    int n = 0;
    return EvaluateInteger(value, n) ? n : 0;
}

// A COLORREF keeps red in the low byte and blue in the third, so 0x0080FF gives red 255, green
// 128, blue 0. The caller must test ok before it uses the colour.
QColor ColorOf(const std::wstring& value, bool& ok)
{
    COLORREF c = 0;
    ok = ParseColorValue(value, c);
    return QColor(
        static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Takes the named table with the GUI thread's try-lock; false when it exists and is held
// elsewhere. An empty name or a missing table leave held empty and succeed.
bool Hold(CCtrlHost& host, const std::wstring& name, std::unique_ptr<CSPEdit::SHeldTable>& held)
{
    // The old share goes first, so held is empty on each path that does not reach the final move.
    held.reset();
    if (name.empty())
        return true;
    CItemRef ref = host.FindShellItem(name, ITEM_TABLE);
    if (!ref.Get())
        return true;
    auto h = std::make_unique<CSPEdit::SHeldTable>();
    h->ref = std::move(ref);
    // The lock is built on the item that h already keeps alive. SHeldTable declares ref before
    // lock, so destruction runs the other way round and the lock ends while the share still
    // stands.
    h->lock = std::make_unique<CGuiItemLock>(h->ref.Get());
    if (!h->lock->IsLocked())
        return false;
    held = std::move(h);
    return true;
}

CShellTable* TableOf(const std::unique_ptr<CSPEdit::SHeldTable>& held)
{
    return held ? held->Table() : nullptr;
}

} // namespace

// ---- Tables -----------------------------------------------------------------------------

bool CSPEdit::AcquireItems()
{
    // An unbound control also gives false. Put and Get ask IsBound again to tell this harmless
    // case from a table that is held elsewhere.
    if (!IsBound())
        return false;
    if (!Hold(Host(), m_strBreakpointTable, m_breakpointTable)
        || !Hold(Host(), m_strLineNumberTable, m_lineNumberTable) || !Hold(Host(), GetVariable(), m_table)) {
        // One or two tables may already be held when a later one fails; none may stay locked after
        // a failed start.
        ReleaseItems();
        return false;
    }
    // A null pointer here means an empty name or no such table, not a failed lock. Code further on
    // tests for null to pick its fallback.
    m_pBreakpointTable = TableOf(m_breakpointTable);
    m_pLineNumberTable = TableOf(m_lineNumberTable);
    m_pTable = TableOf(m_table);
    // An attribute table that is the bound table is read under the bound table's lock.
    if (m_pTable && EqualNoCase(m_strAttributeTable, GetVariable())) {
        m_pAttributeTable = m_pTable;
    } else {
        if (!Hold(Host(), m_strAttributeTable, m_attributeTable)) {
            ReleaseItems();
            return false;
        }
        m_pAttributeTable = TableOf(m_attributeTable);
    }
    if (m_pAttributeTable) {
        // The columns are looked up once per transfer, and GetAttribute refuses to read when
        // either index is negative.
        m_nParameterField = m_pAttributeTable->FindField(L"parameter");
        m_nStringField = m_pAttributeTable->FindField(L"string");
    }
    return true;
}

// Ends a transfer, and also cleans up after a partly failed AcquireItems. The raw pointers are
// cleared before the shares they came from, and the shares go in the reverse order of taking. With
// m_bModified cleared, the next GetIntoTable takes the text only if the flag has been set again.
void CSPEdit::ReleaseItems()
{
    m_pTable = m_pBreakpointTable = m_pLineNumberTable = m_pAttributeTable = nullptr;
    m_attributeTable.reset();
    m_table.reset();
    m_lineNumberTable.reset();
    m_breakpointTable.reset();
    m_bModified = false;
}

// ---- Attributes -------------------------------------------------------------------------

bool CSPEdit::GetAttribute(const wchar_t* name, std::wstring& value)
{
    CShellTable* t = m_pAttributeTable;
    if (!t || m_nParameterField < 0 || m_nStringField < 0)
        return false;
    int entry = -1;
    if (!t->FindEntry(entry, true, m_nParameterField, name, false, CShellTable::MATCH_FULL))
        return false;
    if (!t->GetText(entry, m_nStringField, value))
        value.clear();
    // The entry's tag is cleared as part of the reading, so even a lookup whose value is ignored
    // changes the table.
    t->SetTag(entry, 0);
    return true;
}

// Inside a transfer the table is already held and is used as it is. Otherwise it is locked for
// this one reading, and false means that it is missing or held elsewhere.
bool CSPEdit::ReadAttributes()
{
    if (m_pAttributeTable) {
        ApplyAttributes();
        return true;
    }
    // Called from the type switch outside a transfer: the table is held for the reading.
    std::unique_ptr<SHeldTable> held;
    if (!Hold(Host(), m_strAttributeTable, held) || !held)
        return false;
    m_pAttributeTable = held->Table();
    m_nParameterField = m_pAttributeTable->FindField(L"parameter");
    m_nStringField = m_pAttributeTable->FindField(L"string");
    ApplyAttributes();
    // The share ends with this function, so the member must not keep pointing at the table.
    m_pAttributeTable = nullptr;
    return true;
}

// Runs through the known names in a fixed order, whatever their order in the table. The type comes
// first because SetEditType sets defaults for caret, prompt, margins and output mode, which the
// later attributes may then override.
void CSPEdit::ApplyAttributes()
{
    std::wstring v;
    if (GetAttribute(L"type", v))
        SetEditType(v);
    // Fetched after the type switch, which may have created or removed the console.
    CConsoleEditorView* console = Console();
    if (GetAttribute(L"execute", v) && console)
        console->Model().Execute(v);
    if (GetAttribute(L"stackio", v) && console)
        console->ExchangeHistory(
            EqualNoCase(v, L"write"), *m_pAttributeTable, m_nParameterField, m_nStringField);
    if (GetAttribute(L"waitforinput", v) && console)
        console->Model().SetWaitForInput(IsOn(v));
    if (GetAttribute(L"multiline", v) && console)
        console->Model().SetMultiline(IsOn(v));
    // The value stack empties the console's history and leaves the text alone. Other values, and
    // stack itself without a console, empty the text.
    if (GetAttribute(L"clear", v)) {
        if (console && EqualNoCase(v, L"stack"))
            console->Model().ClearHistory();
        else
            WriteText(std::wstring());
    }
    if (GetAttribute(L"outputMode", v))
        m_strOutputMode = v;
    if (GetAttribute(L"outputStyle", v))
        m_nOutputStyle = EqualNoCase(v, L"error") ? 2 : 1;
    if (GetAttribute(L"lineNumbers", v))
        ShowLineNumbers(v);
    // The second name switches the same margin.
    if (GetAttribute(L"lineNumbers2", v))
        ShowLineNumbers(v);
    if (GetAttribute(L"prompt", v))
        m_strPrompt = v;
    if (GetAttribute(L"breakpoints", v))
        ShowBreakpoints(v);
    if (GetAttribute(L"readonly", v))
        SetReadOnly(v);
    // The value is not used; the call still clears the tag of the entry.
    GetAttribute(L"append", v);
    if (GetAttribute(L"caret", v))
        SetCaret(v);
    if (GetAttribute(L"currentLine", v) && m_pEditor)
        SetCurrentLine(IntegerOf(v));
    if (GetAttribute(L"showLine", v))
        ShowLine(IntegerOf(v));
    const bool editor = m_strMode != L"edit";
    const struct {
        const wchar_t* name;
        int which;
    } colors[] = { { L"colorOutput", 0 }, { L"colorError", 1 }, { L"colorInput", 2 }, { L"colorPrompt", 3 },
        { L"colorBackground", 4 }, { L"colorCaret", 5 } };
    for (const auto& c : colors) {
        // The order of the tests matters: the plain box leaves the colour entries and their tags
        // untouched, while the other types read the entry before asking for an editor.
        if (!editor || !GetAttribute(c.name, v) || !m_pEditor)
            continue;
        bool ok = false;
        const QColor color = ColorOf(v, ok);
        // A value that is no colour leaves the present style as it is.
        if (!ok)
            continue;
        switch (c.which) {
        case 0:
            m_pEditor->StyleSetFore(kStyleOutput, color);
            break;
        case 1:
            m_pEditor->StyleSetFore(kStyleError, color);
            break;
        case 2:
            m_pEditor->StyleSetFore(kStyleInput, color);
            m_pEditor->StyleSetFore(kStyleCompletion, color);
            break;
        case 3:
            m_pEditor->StyleSetFore(kStylePrompt, color);
            break;
        // The background covers five styles, and the completion style gets a shaded variant so
        // that it stands apart. The focused caret style takes this colour as its foreground and
        // colorCaret as its background, which shows the character under the caret inverted.
        case 4: {
            for (int style : { kStyleDefault, kStyleOutput, kStyleInput, kStyleError, kStylePrompt })
                m_pEditor->StyleSetBack(style, color);
            // Packs the colour back into COLORREF order for ShadeColor: red 255, green 128, blue 0
            // become 0x0080FF.
            const COLORREF shade = ShadeColor(
                static_cast<COLORREF>(color.red() | (color.green() << 8) | (color.blue() << 16)), 20);
            m_pEditor->StyleSetBack(kStyleCompletion,
                QColor(static_cast<int>(shade & 0xFF), static_cast<int>((shade >> 8) & 0xFF),
                    static_cast<int>((shade >> 16) & 0xFF)));
            m_pEditor->StyleSetFore(kStyleCaretFocused, color);
            break;
        }
        default:
            m_pEditor->StyleSetBack(kStyleCaretFocused, color);
            break;
        }
    }
    if (GetAttribute(L"outputLineLimit", v))
        SetOutputLineLimit(IntegerOf(v));
    // Inside a Put the tables are already held when this runs, so a new name here or in the next
    // attribute counts from the next AcquireItems on.
    if (GetAttribute(L"breakpointTable", v))
        m_strBreakpointTable = v;
    if (GetAttribute(L"lineNumberTable", v))
        m_strLineNumberTable = v;
    // Asked for again at the end so that the console gets the final prompt, style and mode, after
    // type defaults and attributes have both been applied.
    if (CConsoleEditorView* now = Console()) {
        now->Model().SetPrompt(m_strPrompt);
        now->Model().SetOutputStyle(m_nOutputStyle == 2 ? kConsoleStyleError : kConsoleStyleOutput);
        now->Model().SetOutputMode(m_strOutputMode);
    }
}

// Switches the control to the type named, in any letter case, and sets that type's defaults. The
// editor is created on leaving edit and destroyed on returning to it; between the other types it
// stays and is only set up anew.
void CSPEdit::SetEditType(const std::wstring& type)
{
    // A console left for another type keeps its history and queue.
    if (CConsoleEditorView* console = Console())
        console->Model().LeaveConsole();
    m_strMode = type;
    std::transform(m_strMode.begin(), m_strMode.end(), m_strMode.begin(),
        [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
    if (m_strMode != L"edit" && !m_pEditor) {
        if (!SetupEditor())
            return;
    } else if (m_strMode == L"edit" && m_pEditor) {
        DestroyEditor();
    }
    if (!m_pEditor)
        return;
    // Switched on for each type first, so that an editor which was a cli or log before can undo
    // again; those two types switch it off below.
    m_pEditor->SetUndoCollection(true);
    if (m_strMode == L"code") {
        m_pEditor->SetHScrollBar(true);
        m_pEditor->SetLexer(0);
        ShowLineNumbers(L"off");
        ShowLineLabels(true);
        ShowBreakpoints(L"on");
        SetReadOnly(L"on");
        SetCaret(L"off");
        m_strOutputMode = L"overwrite";
    } else if (m_strMode == L"cli") {
        m_strPrompt = L"> ";
        m_pEditor->SetHScrollBar(true);
        m_pEditor->SetLayoutCache(0);
        m_pEditor->UsePopUp(false);
        SetCaret(L"off");
        SetReadOnly(L"on");
        m_strOutputMode = L"newLine";
        // The control's own writes are no edits to undo; kept, they would grow without end.
        m_pEditor->SetUndoCollection(false);
        // Comes last, once the prompt and output mode of this type are in place.
        SetupConsole();
    } else if (m_strMode == L"log") {
        m_pEditor->SetHScrollBar(true);
        SetReadOnly(L"on");
        SetCaret(L"off");
        m_strOutputMode = L"newLine";
        m_pEditor->SetUndoCollection(false);
        // A positive limit set earlier survives the switch; the default fills in only where none
        // was set.
        if (m_nOutputLineLimit <= 0)
            m_nOutputLineLimit = 1000;
    }
}

// ---- Put --------------------------------------------------------------------------------

int CSPEdit::Put()
{
    if (!AcquireItems())
        return IsBound() ? kGuiTransferFailed : 0;
    ApplyAttributes();
    if (m_pTable)
        PutFromTable();
    else
        PutFromVariable();
    ReleaseItems();
    return 0;
}

// Builds the whole text and one label per row first, hands the text to the console, editor or box,
// and then sets margin labels and breakpoint markers. Rows are display positions; MapIndex turns
// each into the entry of the table, and the two numbers may differ.
void CSPEdit::PutFromTable()
{
    CShellTable& t = *m_pTable;
    const int count = t.GetNumEntries();
    std::wstring text;
    std::vector<std::wstring> labels;
    labels.reserve(static_cast<std::size_t>(count));
    int labelEntry = -1;
    for (int i = 0; i < count; ++i) {
        int entry = 0;
        if (!t.MapIndex(entry, i))
            continue;
        std::wstring line;
        t.GetEntryText(entry, line);
        text += line;
        // The line end stands between rows, not after the last: rows a, b and c give two line
        // ends, so no empty fourth line appears.
        if (i + 1 < count)
            text += m_strLineEnd;
        const int n = i + 1;
        std::wstring label;
        if (m_pLineNumberTable) {
            // labelEntry starts at -1 and moves through the label table one entry per row. When no
            // label can be read, the row number is used and also stored at row i, and the walk
            // goes on from there.
            bool read = m_pLineNumberTable->NextEntry(labelEntry)
                && m_pLineNumberTable->GetText(labelEntry, 0, label);
            if (!read) {
                int code = 0;
                label = FormatW(L"%d", n);
                if (m_pLineNumberTable->ExtendTo(i, &code)) {
                    labelEntry = i;
                    m_pLineNumberTable->SetCell(i, 0, label);
                }
            }
        }
        // An empty label, read or missing, is shown as the row number counted from 1.
        if (label.empty())
            label = FormatW(L"%d", n);
        labels.push_back(std::move(label));
    }
    if (m_strMode == L"cli") {
        if (CConsoleEditorView* console = Console())
            console->Model().PutTable(text);
    } else if (m_pEditor) {
        WriteText(text);
    } else {
        SetBoxText(text);
    }
    if (!m_pEditor)
        return;
    // Margin text and markers belong to lines, so they wait until the new text has created those
    // lines.
    for (std::size_t i = 0; i < labels.size(); ++i)
        m_pEditor->SetMarginText(static_cast<int>(i), labels[i]);
    if (BreakpointsShown()) {
        // Both markers are cleared from all lines before the table's state is drawn, or old ones
        // would remain.
        m_pEditor->MarkerDeleteAll(kMarkerBreakpoint);
        m_pEditor->MarkerDeleteAll(kMarkerDisabledBreakpoint);
        for (int i = 0; i < count; ++i) {
            int entry = 0;
            if (!t.MapIndex(entry, i))
                continue;
            int value = 0;
            std::wstring cell;
            // The breakpoint table is read by row i, while the tag is set on the mapped entry. A
            // cell holds a number or a word: on and enabled count as 0x30000, disabled as 0x20000,
            // other words as 0.
            if (m_pBreakpointTable && m_pBreakpointTable->GetText(i, 0, cell)) {
                if (!EvaluateInteger(cell, value))
                    value = EqualNoCase(cell, L"on") || EqualNoCase(cell, L"enabled") ? 0x30000
                        : EqualNoCase(cell, L"disabled")                              ? 0x20000
                                                                                      : 0;
                if (value & 0x30000) {
                    t.SetTag(entry, 1);
                    // Bit 0x10000 chooses the marker: 0x30000 has it and shows as a breakpoint,
                    // 0x20000 lacks it and shows as disabled.
                    m_pEditor->MarkerAdd(
                        i, (value & 0x10000) ? kMarkerBreakpoint : kMarkerDisabledBreakpoint);
                } else {
                    t.SetTag(entry, 0);
                }
            } else if (m_pBreakpointTable) {
                int code = 0;
                // No cell for this row yet, so the entry's tag supplies the state and is written
                // into the breakpoint table. Without such a table, the branch below uses the tag
                // alone.
                const bool tagged = t.IsTagged(entry);
                if (m_pBreakpointTable->ExtendTo(i, &code))
                    m_pBreakpointTable->SetCell(i, 0, tagged ? L"0x30000" : L"0");
                if (tagged)
                    m_pEditor->MarkerAdd(i, kMarkerBreakpoint);
            } else if (t.IsTagged(entry)) {
                m_pEditor->MarkerAdd(i, kMarkerBreakpoint);
            }
        }
    }
    // Applied again because the text it referred to has just been replaced.
    SetCurrentLine(m_nCurrentLine);
}

// Shows the variable's value. The console takes it as input, an editor of a type other than edit
// or log ignores it, and the rest show it after the number check.
void CSPEdit::PutFromVariable()
{
    std::wstring text;
    ReadVariable(text);
    if (m_strMode == L"cli") {
        if (CConsoleEditorView* console = Console()) {
            console->Model().PutVariable(text);
            // The text has been handed over, so the variable is emptied; otherwise the next Put
            // would hand it over again.
            if (!text.empty())
                WriteVariable(std::wstring());
        }
        return;
    }
    if (m_strMode != L"edit" && m_strMode != L"log") {
        if (m_pEditor)
            return;
    }
    std::wstring shown = text;
    double d = 0;
    int n = 0;
    // Text that does not evaluate shows as 0. A float is rewritten only when decimals are set: 1.5
    // with two decimals shows as 1.50. A valid integer keeps its own spelling.
    switch (m_nEditFlags & EDIT_NUMBER_MASK) {
    case EDIT_NUMBER_FLOAT:
        if (EvaluateDouble(text, d))
            shown = m_nDecimals > 0 ? FormatW(L"%.*f", m_nDecimals, d) : text;
        else
            shown = L"0";
        break;
    case EDIT_NUMBER_INTEGER:
        shown = EvaluateInteger(text, n) ? text : L"0";
        break;
    default:
        break;
    }
    if (m_pEditor)
        WriteText(shown);
    else
        SetBoxText(shown);
}

// ---- Get --------------------------------------------------------------------------------

int CSPEdit::Get()
{
    if (!AcquireItems())
        return IsBound() ? kGuiTransferFailed : 0;
    int result = 0;
    if (m_pTable) {
        if (m_strMode != L"cli")
            result = GetIntoTable();
    } else {
        GetIntoVariable();
    }
    ReleaseItems();
    return result;
}

// Stores the markers of one editor line as a code in the breakpoint table and as a tag on the
// entry. MarkerGet returns one bit per marker number, and the enabled marker wins if both are set.
// It uses m_pEditor and m_pTable directly, so both must be set.
void CSPEdit::WriteBreakpointCode(int entry, int line)
{
    const int markers = m_pEditor->MarkerGet(line);
    const wchar_t* code = (markers & (1 << kMarkerBreakpoint)) ? L"0x30000"
        : (markers & (1 << kMarkerDisabledBreakpoint))         ? L"0x20000"
                                                               : L"0";
    if (m_pBreakpointTable) {
        int result = 0;
        if (m_pBreakpointTable->ExtendTo(line, &result))
            m_pBreakpointTable->SetCell(line, 0, code);
        m_pTable->SetTag(
            entry, (markers & ((1 << kMarkerBreakpoint) | (1 << kMarkerDisabledBreakpoint))) ? 1 : 0);
    } else {
        // Without a breakpoint table the tag is the one place to store the state, and it cannot
        // express disabled, so only an enabled breakpoint sets it.
        m_pTable->SetTag(entry, (markers & (1 << kMarkerBreakpoint)) ? 1 : 0);
    }
}

// Rewrites all entries from the text if it was modified. Otherwise the entries stay and at most
// the breakpoints are brought up to date.
int CSPEdit::GetIntoTable()
{
    CShellTable& t = *m_pTable;
    const bool breakpoints = BreakpointsShown();
    if (m_bModified) {
        std::vector<std::wstring> lines;
        if (m_pEditor) {
            const int count = m_pEditor->GetLineCount();
            for (int i = 0; i < count; ++i)
                lines.push_back(m_pEditor->GetLine(i));
        } else {
            std::wstring text = GetEditText();
            std::size_t start = 0;
            for (;;) {
                // Accepts CR, LF and the pair CR LF as one line end each. For a, CR LF, b, CR, c
                // the starts are 0, 3 and 5, giving three lines. A line end at the very end adds
                // an empty last line.
                const std::size_t end = text.find_first_of(L"\r\n", start);
                lines.push_back(
                    text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
                if (end == std::wstring::npos)
                    break;
                start = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
            }
        }
        // The table must be able to take the new entries before the old ones go: a saved view
        // refuses appending and deleting, and growth may fail; either keeps the entries.
        const int n = static_cast<int>(lines.size());
        if (t.HasSavedView())
            return kGuiTransferFailed;
        int first = 0;
        if (n > 0) {
            // A trial run: n entries are appended and then deleted again from the last down, so
            // that no deletion shifts an entry still to be deleted.
            if (!t.AppendEntries(&first, n))
                return kGuiTransferFailed;
            for (int i = first + n - 1; i >= first; --i)
                t.DeleteEntry(i);
        }
        t.TagEntries(-1);
        // The append sets first anew, and the loop below counts from this value, not from the one
        // of the trial run.
        if (n > 0 && !t.AppendEntries(&first, n))
            return kGuiTransferFailed;
        for (int i = 0; i < n; ++i) {
            int code = 0;
            t.SetEntryFromText(first + i, lines[static_cast<std::size_t>(i)], code);
            if (breakpoints)
                WriteBreakpointCode(first + i, i);
        }
    } else if (breakpoints) {
        const int count = t.GetNumEntries();
        for (int i = 0; i < count; ++i) {
            int entry = 0;
            if (t.MapIndex(entry, i))
                WriteBreakpointCode(entry, i);
        }
    }
    return 0;
}

void CSPEdit::GetIntoVariable()
{
    // The variable is written only when a command is waiting, so a Get with none leaves its value
    // alone.
    if (m_strMode == L"cli") {
        if (CConsoleEditorView* console = Console())
            if (std::optional<std::wstring> command = console->Model().TakeCommand())
                WriteVariable(*command);
        return;
    }
    if (m_strMode != L"edit")
        return;
    std::wstring text = GetEditText();
    // Control characters become spaces one for one, so a CR LF pair turns into two spaces.
    for (wchar_t& c : text)
        if (std::iswcntrl(static_cast<wint_t>(c)))
            c = L' ';
    double d = 0;
    int n = 0;
    // Input that is no valid number leaves the variable unchanged. A float is stored as typed, an
    // integer as the decimal digits of its evaluated result.
    switch (m_nEditFlags & EDIT_NUMBER_MASK) {
    case EDIT_NUMBER_FLOAT:
        if (EvaluateDouble(text, d))
            WriteVariable(text);
        return;
    case EDIT_NUMBER_INTEGER:
        if (EvaluateInteger(text, n))
            WriteVariable(FormatW(L"%d", n));
        return;
    default:
        WriteVariable(text);
        return;
    }
}

} // namespace qor
