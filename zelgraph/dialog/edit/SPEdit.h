// CSPEdit: the text item of script dialogs. Four edit types, chosen at run time through the
// item's attribute table (a table with the fields "parameter" and "string" whose tagged rows
// are attributes, untagged when read):
//   "edit"  a plain edit box (QLineEdit, or QPlainTextEdit for /M) bound to a variable or a
//           table, with optional integer or floating-point checking and Up/Down stepping;
//   "code"  a script editor: the bound table's entries are its lines, with a line-label margin,
//           a breakpoint margin, a current-line arrow and the colouring of script source;
//   "log"   an output window to which each Put writes the variable's or table's text;
//   "cli"   a console with a prompt, an input line, a history and a queue of commands handed
//           to the script one at a time.
// The three editor types host a Scintilla editor (CScintillaCtrl) that fills the control.
//
// Tables are found through the dialog and held with a 100 ms try-lock only inside one Put or
// Get; a table another shell holds makes the transfer return 350 and change nothing.
// Everything runs on the display's GUI thread.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "zelgraph/dialog/controls/SPCtrl.h"

class QLineEdit;
class QPlainTextEdit;

namespace qor {

class CGuiItemLock;
class CScintillaCtrl;
class CShellTable;
class ConsoleModel;
class CConsoleEditorView;

// The constructor's flags (m_nEditFlags): bits 0-1 the number kind, then the key reports.
inline constexpr int EDIT_NUMBER_MASK = 0x3;
inline constexpr int EDIT_NUMBER_INTEGER = 1;
inline constexpr int EDIT_NUMBER_FLOAT = 2;
inline constexpr int EDIT_UPDATE_ON_KEY = 0x4;
inline constexpr int EDIT_REPORT_CHARACTERS = 0x8;
inline constexpr int EDIT_REPORT_FUNCTION = 0x10;
inline constexpr int EDIT_REPORT_NAVIGATION = 0x20;
inline constexpr int EDIT_REPORT_LOCK = 0x40;
inline constexpr int EDIT_REPORT_MODIFIED = 0x80;

// The styles, margins and markers of the hosted editor.
inline constexpr int kStylePrompt = 0;
inline constexpr int kStyleOutput = 1;
inline constexpr int kStyleError = 2;
inline constexpr int kStyleCaretUnfocused = 4;
inline constexpr int kStyleCode = 5;
inline constexpr int kStyleCaretFocused = 7;
inline constexpr int kStyleLineComment = 9;
inline constexpr int kStyleSection = 16;
inline constexpr int kStyleLabel = 17;
inline constexpr int kStyleBlockComment = 18;
inline constexpr int kStyleDisabledLog = 19;
inline constexpr int kStyleInput = 21;
inline constexpr int kStyleCompletion = 22;
inline constexpr int kStyleDefault = 32;
inline constexpr int kStyleLineNumber = 33;
inline constexpr int kStyleLineLabel = 40;
inline constexpr int kMarginLineNumbers = 0;
inline constexpr int kMarginLineLabels = 1;
inline constexpr int kMarginBreakpoints = 2;
inline constexpr int kMarkerBreakpoint = 1;
inline constexpr int kMarkerCurrentLine = 2;
inline constexpr int kMarkerDisabledBreakpoint = 3;
inline constexpr int kBreakpointMarginWidth = 16;

// The context menu's commands.
inline constexpr int kEditMenuCut = 768;
inline constexpr int kEditMenuCopy = 769;
inline constexpr int kEditMenuPaste = 770;

class CSPEdit final : public CSPCtrlWindow<QWidget> {
public:
    // flags: EDIT_ bits; decimals shown for floating-point numbers (0: the variable's text);
    // multiLine and password choose the plain edit box.
    CSPEdit(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring attributeTable, int flags,
        int decimals, bool multiLine, bool password);
    ~CSPEdit() override;

    int Put() override;
    int Get() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_EDIT; }

    // A table held during one transfer (SPEditTables.h).
    struct SHeldTable;

    // The output line limit (EDIT_COMMAND 1): n > 0 deletes the first lines while the editor
    // holds more; true.
    bool SetOutputLineLimit(int n);
    // The editor's font: face and point size to the default style and styles 0 to 22.
    void SetEditorFont(const QFont& font);
    // A key of the plain box or the editor, before it gets there: true when taken.
    bool HandleEditKey(QObject* target, QEvent* event);
    // Whether the control keeps Enter and Escape for itself (the editor types).
    bool KeepsDialogKeys() const override { return m_pEditor != nullptr; }
    void ApplyFont(const QFont& font) override;

    // ---- What the tests read ------------------------------------------------------------
    const std::wstring& GetMode() const { return m_strMode; }
    CScintillaCtrl* GetEditor() const { return m_pEditor; }
    QWidget* GetEditBox() const;
    // The plain box's text.
    std::wstring GetEditText() const;
    void SetEditText(const std::wstring& text);
    int GetOutputLineLimit() const { return m_nOutputLineLimit; }
    const std::wstring& GetOutputMode() const { return m_strOutputMode; }
    const std::wstring& GetPrompt() const { return m_strPrompt; }
    bool IsModified() const { return m_bModified; }
    QMenu* GetContextMenu() const { return m_contextMenu; }
    // The hosted editor's style at a position, marker bits of a line, margin text of a line
    // (-1, 0 and empty without an editor).
    int StyleAt(int position) const;
    int MarkersOf(int line) const;
    std::wstring MarginTextOf(int line) const;
    // The console's model while the type is "cli", else null.
    ConsoleModel* GetConsole() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // ---- Tables and attributes ----------------------------------------------------------
    bool AcquireItems();
    void ReleaseItems();
    bool GetAttribute(const wchar_t* name, std::wstring& value);
    bool ReadAttributes();
    void ApplyAttributes();
    void SetEditType(const std::wstring& type);

    // ---- Editor ---------------------------------------------------------------------------
    bool SetupEditor();
    void DestroyEditor();
    void ShowLineNumbers(const std::wstring& on);
    void ShowLineLabels(bool on);
    void ShowBreakpoints(const std::wstring& on);
    void SetCaret(const std::wstring& on);
    void SetReadOnly(const std::wstring& on);
    bool BreakpointsShown() const;
    void ShowLine(int line);
    void SetCurrentLine(int line);
    void WriteText(const std::wstring& text);
    void ApplyLineLimit();
    void ApplyEnabledLook();
    void OnStyleNeeded(int position);
    void OnMarginClick(int position, int margin);
    void OnModified(int modificationType);
    void OnCharAdded(int c);

    // ---- Put and Get by type ---------------------------------------------------------------
    void PutFromTable();
    void PutFromVariable();
    int GetIntoTable();
    void GetIntoVariable();
    void WriteBreakpointCode(int entry, int line);

    // ---- Plain box ------------------------------------------------------------------------
    void SetBoxText(const std::wstring& text);
    void StepNumber(bool up);
    void OnBoxChanged();

    // ---- Events ---------------------------------------------------------------------------
    void SendEvent(std::uint32_t message, long value);
    void ReportKeyRelease(int key, Qt::KeyboardModifiers modifiers, bool plain);
    void ShowContextMenu(QPoint global);
    void OnMenuCommand(int command);

    // ---- Console --------------------------------------------------------------------------
    // The console's view over the editor, made once per editor; it opens no prompt.
    void MakeConsoleView();
    // The console type's defaults: the prompt and a new input line.
    void SetupConsole();
    // The console while the type is "cli", else null.
    CConsoleEditorView* Console() const;

    int m_nOutputLineLimit = 0;
    int m_nEditFlags;
    int m_nDecimals;
    bool m_bMultiLine;
    std::wstring m_strAttributeTable;
    std::wstring m_strBreakpointTable;
    std::wstring m_strLineNumberTable;
    std::unique_ptr<SHeldTable> m_table;
    std::unique_ptr<SHeldTable> m_breakpointTable;
    std::unique_ptr<SHeldTable> m_lineNumberTable;
    std::unique_ptr<SHeldTable> m_attributeTable;
    CShellTable* m_pTable = nullptr;
    CShellTable* m_pBreakpointTable = nullptr;
    CShellTable* m_pLineNumberTable = nullptr;
    CShellTable* m_pAttributeTable = nullptr;
    int m_nParameterField = -1;
    int m_nStringField = -1;

    QLineEdit* m_pLine = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    CScintillaCtrl* m_pEditor = nullptr;
    QPointer<QMenu> m_contextMenu;

    std::wstring m_strPrompt = L"> ";
    std::wstring m_strLineEnd = L"\r\n";
    std::wstring m_strOutputMode = L"overwrite";
    int m_nCurrentLine = -1;
    bool m_bScrollPending = false;
    int m_nOutputStyle = 1;
    std::wstring m_strMode = L"edit";
    bool m_bModified = false;
    bool m_bLineLabels = false;
    // Set while the control itself changes the plain box's text.
    bool m_bSettingText = false;

    std::unique_ptr<CConsoleEditorView> m_pConsoleView;
};

} // namespace qor
