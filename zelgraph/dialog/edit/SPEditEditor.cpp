// The edit control's hosted editor: set-up with its styles, margins and markers, the code
// type's colouring, breakpoint clicks and current line, and the writing of output texts.
#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

#include "base/shell/ShellMessages.h"
#include "base/text/TextUtils.h"
#include "zelgraph/dialog/edit/CodeStyler.h"
#include "zelgraph/dialog/edit/ConsoleEditorView.h"
#include "zelgraph/dialog/edit/SPEdit.h"
#include "zelgraph/dialog/edit/ScintillaCtrl.h"

namespace qor {

namespace {

// Puts a Scintilla editor in the place of the plain box, dresses it, and serves the code, log and
// console types with it. SetupEditor creates the editor, sets styles, margins and markers and
// connects its notifications; DestroyEditor undoes this and brings the box back. Script output
// enters through WriteText, which lifts the read-only state around its change, while the
// notifications drive colouring, breakpoint clicks and the modified flag. Console work goes to the
// console view, which Console() gives out only while the type is "cli". m_pEditor is null while
// the plain box is in use, so the methods test it first.
bool IsOn(const std::wstring& value)
{
    return EqualNoCase(value, L"on");
}

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kSlate(119, 136, 153);

} // namespace

bool CSPEdit::SetupEditor()
{
    auto* editor = new CScintillaCtrl(this);
    // The member must be set before the calls below: ShowLineNumbers, ShowLineLabels,
    // ShowBreakpoints, SetCaret and SetEditorFont do nothing while it is null.
    m_pEditor = editor;
    editor->setGeometry(rect());
    editor->SetLexer(1);
    editor->SetMarginWidth(kMarginLineLabels, 0);
    editor->SetMarginType(kMarginLineNumbers, QsciScintillaBase::SC_MARGIN_NUMBER);
    editor->SetMarginType(kMarginLineLabels, QsciScintillaBase::SC_MARGIN_RTEXT);
    editor->SetMarginStyle(0, kStyleLineLabel);
    ShowLineNumbers(L"off");
    ShowLineLabels(false);
    editor->SetMarginType(kMarginBreakpoints, QsciScintillaBase::SC_MARGIN_SYMBOL);
    editor->SetMarginSensitive(kMarginBreakpoints, true);
    editor->MarkerDefine(kMarkerBreakpoint, QsciScintillaBase::SC_MARK_CIRCLE);
    editor->MarkerSetFore(kMarkerBreakpoint, kRed);
    editor->MarkerSetBack(kMarkerBreakpoint, kRed);
    editor->MarkerDefine(kMarkerDisabledBreakpoint, QsciScintillaBase::SC_MARK_CIRCLEMINUS);
    editor->MarkerSetFore(kMarkerDisabledBreakpoint, kBlack);
    editor->MarkerSetBack(kMarkerDisabledBreakpoint, kYellow);
    editor->MarkerDefine(kMarkerCurrentLine, QsciScintillaBase::SC_MARK_ARROW);
    editor->MarkerSetFore(kMarkerCurrentLine, kBlack);
    editor->MarkerSetBack(kMarkerCurrentLine, kYellow);
    // The mask has one bit per marker number: 14 is 2 + 4 + 8, the bits of markers 1, 2 and 3. The
    // current-line arrow therefore shares the margin with both kinds of breakpoint, and a new
    // marker needs its bit added here to show there. The other two margins show no markers.
    editor->SetMarginMask(kMarginBreakpoints, 14);
    editor->SetMarginMask(kMarginLineNumbers, 0);
    editor->SetMarginMask(kMarginLineLabels, 0);
    ShowBreakpoints(L"off");
    editor->SetHScrollBar(false);
    const QPalette palette = QApplication::palette();
    editor->SetSelectionColors(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText));
    SetCaret(L"on");
    // This copies the default style over every other style, so it has to come before the colours
    // below, which it would otherwise wipe out. Styles without a back colour in the table keep the
    // default's.
    editor->StyleClearAll();
    const struct {
        int style;
        QColor fore;
        std::optional<QColor> back;
    } styles[] = {
        { kStylePrompt, kBlack, {} },
        { kStyleOutput, kBlue, {} },
        { kStyleError, kRed, {} },
        { kStyleCaretUnfocused, kWhite, kSlate },
        { kStyleCode, kBlack, {} },
        { kStyleCaretFocused, kWhite, kBlack },
        { kStyleLineComment, kGreen, {} },
        { kStyleSection, kRed, {} },
        { kStyleLabel, kRed, {} },
        { kStyleBlockComment, kGreen, {} },
        { kStyleDisabledLog, palette.color(QPalette::Disabled, QPalette::Text),
            palette.color(QPalette::Button) },
        { kStyleInput, kBlack, {} },
        { kStyleCompletion, kBlack, {} },
    };
    for (const auto& s : styles) {
        editor->StyleSetFore(s.style, s.fore);
        if (s.back)
            editor->StyleSetBack(s.style, *s.back);
    }

    connect(
        editor, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) { OnStyleNeeded(position); });
    connect(editor, &QsciScintillaBase::SCN_CHARADDED, this, [this](int c) { OnCharAdded(c); });
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
        [this](int, int type, const char*, int, int, int, int, int, int, int) { OnModified(type); });
    connect(editor, &QsciScintillaBase::SCN_MARGINCLICK, this,
        [this](int position, int, int margin) { OnMarginClick(position, margin); });
    // The editor is a scroll area: keys and focus reach the editor itself, while mouse and menu
    // events go to its viewport. Both need the filter for eventFilter to see them all.
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);

    // The editor takes the place of the edit box.
    if (QWidget* box = GetEditBox()) {
        // The box is kept, hidden and disabled, so that it cannot take the focus and DestroyEditor
        // can bring it back with its text.
        box->hide();
        box->setEnabled(false);
    }
    setFocusProxy(editor);
    editor->show();
    SetEditorFont(font());
    if (hasFocus() || isAncestorOf(QApplication::focusWidget()))
        editor->setFocus();
    // The attributes still tagged are read under the new type: a console must be there to
    // take an "execute" of the batch that switched to it.
    if (m_strMode == L"cli")
        MakeConsoleView();
    ReadAttributes();
    return true;
}

void CSPEdit::DestroyEditor()
{
    // The console view was built over *m_pEditor, so it has to go before the editor does.
    m_pConsoleView.reset();
    setFocusProxy(GetEditBox());
    if (QWidget* box = GetEditBox()) {
        box->setEnabled(true);
        box->show();
    }
    // The member is already null when the deletion runs, so an event that arrives during it finds
    // no editor rather than a half-destroyed one.
    delete std::exchange(m_pEditor, nullptr);
    // These describe the deleted editor; left as they were, the next one would start with a
    // current line and a pending scroll that it never had.
    m_bLineLabels = false;
    m_nCurrentLine = -1;
    m_bScrollPending = false;
}

void CSPEdit::ApplyFont(const QFont& font)
{
    setFont(font);
    if (QWidget* box = GetEditBox())
        box->setFont(font);
    SetEditorFont(font);
}

void CSPEdit::SetEditorFont(const QFont& font)
{
    if (!m_pEditor)
        return;
    // QFontInfo tells the font really in use, which can differ from the one asked for. The size is
    // rounded to whole points and kept at 1 or more: 8.25 becomes 8 and 0.4 becomes 1.
    const std::wstring face = QFontInfo(font).family().toStdWString();
    const int points = std::max(1, static_cast<int>(std::lround(QFontInfo(font).pointSizeF())));
    for (int style = 0; style <= kStyleCompletion; ++style) {
        m_pEditor->StyleSetFont(style, face);
        m_pEditor->StyleSetSize(style, points);
    }
    // The default style is number 32, outside the loop's range of 0 to 22, so it is set on its
    // own.
    m_pEditor->StyleSetFont(kStyleDefault, face);
    m_pEditor->StyleSetSize(kStyleDefault, points);
    if (m_bLineLabels)
        ShowLineLabels(true);
    m_pEditor->viewport()->update();
}

// ---- Margins, caret and read-only -------------------------------------------------------

void CSPEdit::ShowLineNumbers(const std::wstring& on)
{
    if (!m_pEditor)
        return;
    // The margin is made wide enough for a five-digit number with some room before it; width 0
    // hides it.
    m_pEditor->SetMarginWidth(
        kMarginLineNumbers, IsOn(on) ? m_pEditor->TextWidth(kStyleLineNumber, L"_99999") : 0);
}

void CSPEdit::ShowLineLabels(bool on)
{
    if (!m_pEditor)
        return;
    m_bLineLabels = on;
    m_pEditor->SetMarginWidth(kMarginLineLabels, on ? m_pEditor->TextWidth(kStyleLineLabel, L"_99999") : 0);
}

void CSPEdit::ShowBreakpoints(const std::wstring& on)
{
    if (m_pEditor)
        m_pEditor->SetMarginWidth(kMarginBreakpoints, IsOn(on) ? kBreakpointMarginWidth : 0);
}

bool CSPEdit::BreakpointsShown() const
{
    // The margin's width is itself the record of whether breakpoints are shown; no separate flag
    // has to be kept in step.
    return m_pEditor && m_pEditor->GetMarginWidth(kMarginBreakpoints) != 0;
}

void CSPEdit::SetCaret(const std::wstring& on)
{
    if (!m_pEditor)
        return;
    // For a console "on" changes nothing, while "off" hides the editor's caret in every type.
    if (!IsOn(on))
        m_pEditor->SetCaretStyle(QsciScintillaBase::CARETSTYLE_INVISIBLE);
    else if (m_strMode != L"cli")
        m_pEditor->SetCaretStyle(QsciScintillaBase::CARETSTYLE_LINE);
}

void CSPEdit::SetReadOnly(const std::wstring& on)
{
    if (m_pEditor)
        m_pEditor->SetReadOnly(IsOn(on));
}

// ---- Lines --------------------------------------------------------------------------------

void CSPEdit::ShowLine(int line)
{
    if (!m_pEditor || line <= 0)
        return;
    const int first = m_pEditor->GetFirstVisibleLine();
    const int visible = m_pEditor->LinesOnScreen();
    if (line < first)
        m_pEditor->GotoLine(line - visible / 2);
    else if (line > first + visible)
        m_pEditor->GotoLine(line + visible / 2);
    else
        m_pEditor->GotoLine(line);
}

void CSPEdit::SetCurrentLine(int line)
{
    if (!m_pEditor)
        return;
    // The old arrow is removed first, so at most one line carries it. A negative line just removes
    // it.
    if (m_nCurrentLine >= 0)
        m_pEditor->MarkerDelete(m_nCurrentLine, kMarkerCurrentLine);
    if (line >= 0)
        m_pEditor->MarkerAdd(line, kMarkerCurrentLine);
    if (m_bScrollPending) {
        // Half a screen past the line in the direction of travel, so that the line ends up in
        // the middle: going on past it when it lies below the view, before it when above
        // (past it there, the view would stop with the line still above it).
        const int half = m_pEditor->LinesOnScreen() / 2;
        const bool above = m_nCurrentLine < m_pEditor->GetFirstVisibleLine();
        m_pEditor->GotoLine(above ? m_nCurrentLine - half : m_nCurrentLine + half);
        m_bScrollPending = false;
    }
    if (line != m_nCurrentLine) {
        m_bScrollPending = true;
        m_nCurrentLine = line;
    }
}

// ---- Output --------------------------------------------------------------------------------

void CSPEdit::WriteText(const std::wstring& text)
{
    if (!m_pEditor)
        return;
    // The console is emptied by an empty text and takes its output through Put.
    if (CConsoleEditorView* console = Console()) {
        if (text.empty())
            console->Model().Clear();
        return;
    }
    // A read-only Scintilla document refuses changes made by the program too. The state is put
    // back at the end, so a return added in between would leave the editor open for typing.
    const bool readOnly = m_pEditor->GetReadOnly();
    m_pEditor->SetReadOnly(false);
    // In a log with "newLine" an empty text clears everything. Otherwise "newLine" puts the line
    // end before the text, not after it, and leaves it out in an empty editor: writing "a" and
    // then "b" gives a, CR LF, b with no break at the end.
    if (text.empty() && m_strMode == L"log" && EqualNoCase(m_strOutputMode, L"newLine")) {
        m_pEditor->SetText(std::wstring());
    } else if (EqualNoCase(m_strOutputMode, L"newLine") || EqualNoCase(m_strOutputMode, L"append")) {
        // One insertion: the editor's work per change is the larger part of a log's cost.
        if (EqualNoCase(m_strOutputMode, L"newLine") && !m_pEditor->IsEmpty())
            m_pEditor->AppendText(m_strLineEnd + text);
        else
            m_pEditor->AppendText(text);
        ApplyLineLimit();
    } else if (EqualNoCase(m_strOutputMode, L"overwriteLastLine")) {
        // Only the last line's characters are replaced. If the text holds line breaks itself, the
        // next overwrite touches just the last of the lines it made.
        const int last = m_pEditor->GetLineCount() - 1;
        m_pEditor->ReplaceRange(m_pEditor->PositionFromLine(last), m_pEditor->GetLineEndPosition(last), text);
        m_pEditor->GotoPos(m_pEditor->GetLength());
        m_pEditor->ScrollCaret();
    } else if (text != m_pEditor->GetText()) {
        // Any other output mode replaces the whole text, but only when it differs, so writing the
        // same text again leaves caret, scrolling and undo alone. The caret is read before SetText
        // and limited to the new length: 500 becomes 300 when only 300 positions remain.
        const int caret = m_pEditor->GetCurrentPos();
        m_pEditor->SetText(text);
        if (m_strMode == L"code") {
            m_pEditor->GotoPos(std::min(caret, m_pEditor->GetLength()));
            m_pEditor->ScrollCaret();
        }
        // The user's undo stops at the text the script wrote.
        m_pEditor->EmptyUndoBuffer();
    }
    m_pEditor->SetReadOnly(readOnly);
}

void CSPEdit::ApplyLineLimit()
{
    if (m_nOutputLineLimit > 0) {
        const int excess = m_pEditor->GetLineCount() - m_nOutputLineLimit;
        if (excess > 0)
            m_pEditor->DeleteRange(0, m_pEditor->PositionFromLine(excess));
    }
    // Going to the start of the last line scrolls the newest line into view with its start:
    // the end of a line wider than the editor would scroll every line's start out of view.
    m_pEditor->GotoPos(m_pEditor->PositionFromLine(m_pEditor->GetLineCount() - 1));
}

bool CSPEdit::SetOutputLineLimit(int n)
{
    // The limit is kept even without an editor and then takes effect at a later write.
    m_nOutputLineLimit = n;
    if (n > 0 && m_pEditor) {
        const bool readOnly = m_pEditor->GetReadOnly();
        m_pEditor->SetReadOnly(false);
        ApplyLineLimit();
        m_pEditor->SetReadOnly(readOnly);
    }
    return true;
}

void CSPEdit::ApplyEnabledLook()
{
    if (!m_pEditor || m_strMode != L"log")
        return;
    const QPalette palette = QApplication::palette();
    const int style = isEnabled() ? kStyleDefault : kStyleDisabledLog;
    if (isEnabled()) {
        m_pEditor->StyleSetBack(kStyleDefault, kWhite);
        m_pEditor->StyleSetFore(kStyleDefault, kBlack);
    } else {
        m_pEditor->StyleSetBack(kStyleDefault, palette.color(QPalette::Button));
        m_pEditor->StyleSetFore(kStyleDefault, palette.color(QPalette::Disabled, QPalette::Text));
    }
    // Changing the default style's colours is not enough, since existing characters keep their own
    // style numbers; the whole text is given the chosen style.
    m_pEditor->StartStyling(0);
    m_pEditor->SetStyling(m_pEditor->GetLength(), style);
}

// ---- Notifications --------------------------------------------------------------------------

void CSPEdit::OnStyleNeeded(int position)
{
    if (!m_pEditor || m_strMode != L"code")
        return;
    // Styling covers whole lines: it steps back to the start of the line where styling stopped and
    // goes on through the line that holds the requested position. The last line has no next line
    // to end at, so the text's length is used.
    const int startLine = m_pEditor->LineFromPosition(m_pEditor->GetEndStyled());
    const int from = m_pEditor->PositionFromLine(startLine);
    const int endLine = m_pEditor->LineFromPosition(position);
    const int to = endLine + 1 < m_pEditor->GetLineCount() ? m_pEditor->PositionFromLine(endLine + 1)
                                                           : m_pEditor->GetLength();
    // A block comment that reaches the line before goes on.
    bool inComment = false;
    if (from > 0 && m_pEditor->GetStyleAt(from - 1) == kStyleBlockComment) {
        const bool closed
            = m_pEditor->GetCharAt(from - 1) == '/' && from >= 2 && m_pEditor->GetCharAt(from - 2) == '*';
        inComment = !closed;
    }
    // Bytes are taken rather than characters because the editor counts positions in bytes. Each
    // SetStyling call starts where the one before ended, so the run lengths must be in bytes as
    // well.
    const std::string bytes = m_pEditor->GetBytes(from, to);
    m_pEditor->StartStyling(from);
    for (const SStyleRun& run : StyleScriptSource(bytes, inComment))
        m_pEditor->SetStyling(run.length, run.style);
}

void CSPEdit::OnMarginClick(int position, int margin)
{
    if (!m_pEditor || margin != kMarginBreakpoints)
        return;
    const int line = m_pEditor->LineFromPosition(position);
    // The markers come as a bit mask: 2 stands for a breakpoint, 8 for a disabled one. A click
    // removes whichever is there and adds one only where there is neither, so a disabled
    // breakpoint is removed, not enabled. The arrow's bit is not looked at: a mask of 12 loses
    // just its disabled breakpoint.
    const int markers = m_pEditor->MarkerGet(line);
    if (markers & (1 << kMarkerBreakpoint))
        m_pEditor->MarkerDelete(line, kMarkerBreakpoint);
    else if (markers & (1 << kMarkerDisabledBreakpoint))
        m_pEditor->MarkerDelete(line, kMarkerDisabledBreakpoint);
    else
        m_pEditor->MarkerAdd(line, kMarkerBreakpoint);
    SendEvent(UWM_SHELL_UPDATE, GetControlId());
}

void CSPEdit::OnModified(int modificationType)
{
    // Markers and styles change the document too; only text changes count as edits.
    if (modificationType & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT))
        m_bModified = true;
}

void CSPEdit::OnCharAdded(int c)
{
    if (CConsoleEditorView* console = Console())
        console->OnCharAdded(c);
}

void CSPEdit::MakeConsoleView()
{
    // SetupEditor and SetupConsole both come here; the second call keeps the existing view, and
    // with it whatever the attributes already handed to its model. An editor must exist.
    if (!m_pConsoleView)
        m_pConsoleView = std::make_unique<CConsoleEditorView>(
            *m_pEditor, [this] { SendEvent(UWM_SHELL_COMMAND, GetControlId()); });
}

void CSPEdit::SetupConsole()
{
    MakeConsoleView();
    // The prompt is set first so that the input line opens with it. The focus is passed on by hand
    // because an editor that already has it gets no further focus event.
    m_pConsoleView->Model().SetPrompt(m_strPrompt);
    m_pConsoleView->Model().OpenConsole();
    m_pConsoleView->Model().SetFocused(m_pEditor->hasFocus());
}

CConsoleEditorView* CSPEdit::Console() const
{
    // The view can outlast the "cli" type, so the type is tested and not just the pointer; a null
    // result tells callers to treat the editor as an ordinary one.
    return m_strMode == L"cli" ? m_pConsoleView.get() : nullptr;
}

ConsoleModel* CSPEdit::GetConsole() const
{
    CConsoleEditorView* console = Console();
    return console ? &console->Model() : nullptr;
}

int CSPEdit::StyleAt(int position) const
{
    // The answer without an editor is -1 because 0 is a real style, that of the prompt.
    return m_pEditor ? m_pEditor->GetStyleAt(position) : -1;
}

int CSPEdit::MarkersOf(int line) const
{
    return m_pEditor ? m_pEditor->MarkerGet(line) : 0;
}

std::wstring CSPEdit::MarginTextOf(int line) const
{
    return m_pEditor ? m_pEditor->GetMarginText(line) : std::wstring();
}

} // namespace qor
