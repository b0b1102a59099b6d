// The in-place editors of a table list: a multi-line text box (CInPlaceEdit) for a plain
// column and a combo box (CComboBoxExt) for a column with a value list, each a child of the
// list's data area laid over one cell. An editor ends when it loses the keyboard focus (Enter,
// Tab, Shift+Tab and Escape give the focus back to the list; Escape cancels): it hands its
// end record to the list once and deletes itself later. While open it reports the released
// keys the list's options ask for.
//
// Threads: the display's GUI thread.
#pragma once

#include <QComboBox>
#include <QPlainTextEdit>

#include <optional>
#include <string>

namespace qor {

// The end codes of an edit: Shift+Tab, Tab, any other end.
inline constexpr int LISTEDIT_END_BACKTAB = -42;
inline constexpr int LISTEDIT_END_TAB = -1969;
inline constexpr int LISTEDIT_END_OTHER = 4711;
// The editors' control ids (their objectNames).
inline constexpr int kInPlaceEditId = 4283;
inline constexpr int kComboEditorId = 110;

// What an editor hands its list when it ends: the cell, the text (none when cancelled) and
// the end code.
struct SListEditEnd {
    int nRow = 0;
    int nColumn = 0;
    std::optional<std::wstring> text;
    int nEndCode = LISTEDIT_END_OTHER;
};

// The list as its editors see it.
class CListEditHost {
public:
    virtual ~CListEditHost() = default;
    // The edit ended; called once per editor, before the editor goes.
    virtual void OnEndLabelEdit(const SListEditEnd& end) = 0;
    // A released key the options report (UWM_SHELL_KEY with the code).
    virtual void OnEditorKey(int code) = 0;
    // Gives the keyboard focus back to the list.
    virtual void FocusList() = 0;
};

// The key code an editor reports for a released key (virtual-key code vk) with the list's
// options (bits 0x010 plain characters, 0x020 function keys, 0x040 navigation keys, 0x080
// lock keys, 0x100 chords with Ctrl or Alt); none when the key is not reported.
std::optional<int> EditorKeyReport(int options, int vk, Qt::KeyboardModifiers modifiers);

class CInPlaceEdit final : public QPlainTextEdit {
public:
    CInPlaceEdit(
        QWidget* parent, CListEditHost& host, int row, int column, const std::wstring& text, int options);
    // Cancels the edit: the end record carries no text.
    void CancelEdit();
    // Ends the edit now (once): the end record goes to the list, the editor is deleted later.
    void Finish();
    bool IsFinished() const { return m_bFinished; }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool TakeEndKey(QKeyEvent* event);

    CListEditHost& m_host;
    int m_nRow;
    int m_nColumn;
    int m_nOptions;
    bool m_bCancelled = false;
    bool m_bBackTab = false;
    bool m_bTab = false;
    bool m_bFinished = false;
};

class CComboBoxExt final : public QComboBox {
public:
    // An editable combo box when freeText (a value outside the list may be typed).
    CComboBoxExt(QWidget* parent, CListEditHost& host, int row, int column, bool freeText, int options);
    void CancelEdit();
    void Finish();
    bool IsFinished() const { return m_bFinished; }
    // Widens the box, keeping its left edge, until the text fits (not beyond the list's data
    // area).
    void FitToText(const QString& text);
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The combo box's own key handling, also for the keys of its edit and list parts: true
    // when the key ended the edit.
    bool TakeEndKey(QKeyEvent* event);
    void ReportKey(QKeyEvent* event);
    // Ends the edit unless the focus stayed inside the box (its edit or its list).
    void CheckFocusLeft();

    CListEditHost& m_host;
    int m_nRow;
    int m_nColumn;
    int m_nOptions;
    bool m_bCancelled = false;
    bool m_bBackTab = false;
    bool m_bTab = false;
    bool m_bFinished = false;
};

} // namespace qor
