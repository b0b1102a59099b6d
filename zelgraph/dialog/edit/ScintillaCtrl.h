// CScintillaCtrl: the Scintilla editor an edit control of a script dialog hosts. A thin
// wrapper over QsciScintillaBase (the base class, so no lexer, auto-indent, brace matching or
// popup of QScintilla's own editor class interferes): each operation sends one Scintilla
// message. Texts cross its edge as wide strings and are UTF-8 inside; positions are Scintilla's
// byte positions, and the control steps characters with PositionBefore and PositionAfter so
// that a character of several bytes is one character everywhere.
//
// The notifications (style needed, character added, modify attempt on read-only text,
// modified, margin click) are the base class's signals. GUI thread only.
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <string>

class QColor;

namespace qor {

class CScintillaCtrl final : public QsciScintillaBase {
public:
    explicit CScintillaCtrl(QWidget* parent);

    long Send(unsigned message, unsigned long wParam = 0, long lParam = 0) const
    {
        return SendScintilla(message, wParam, lParam);
    }

    // ---- Text ----------------------------------------------------------------------------
    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    // Bytes of the text.
    int GetLength() const;
    int GetLineCount() const;
    // Line n's text without its line end; empty for a line that does not exist.
    std::wstring GetLine(int line) const;
    std::wstring GetTextRange(int start, int end) const;
    // The UTF-8 bytes from start to end.
    std::string GetBytes(int start, int end) const;
    void AppendText(const std::wstring& text);
    void InsertText(int position, const std::wstring& text);
    // Replaces the bytes from start to end; returns the bytes inserted.
    int ReplaceRange(int start, int end, const std::wstring& text);
    void DeleteRange(int start, int length);
    // The UTF-8 bytes of a text.
    static int ByteLength(const std::wstring& text);

    // ---- Positions and lines -------------------------------------------------------------
    int LineFromPosition(int position) const;
    int PositionFromLine(int line) const;
    int GetLineEndPosition(int line) const;
    int PositionBefore(int position) const;
    int PositionAfter(int position) const;
    // The position count characters after (or before, when negative) position, kept inside
    // the text.
    int PositionRelative(int position, int count) const;
    // Characters between two positions.
    int CountCharacters(int start, int end) const;
    int GetCharAt(int position) const;
    int GetCurrentPos() const;
    void GotoPos(int position);
    void GotoLine(int line);
    void SetEmptySelection(int position);
    void ScrollCaret();
    int GetFirstVisibleLine() const;
    void SetFirstVisibleLine(int line);
    int LinesOnScreen() const;

    // ---- Styles --------------------------------------------------------------------------
    void StartStyling(int position);
    void SetStyling(int length, int style);
    int GetStyleAt(int position) const;
    int GetEndStyled() const;
    void StyleClearAll();
    void StyleSetFore(int style, const QColor& color);
    void StyleSetBack(int style, const QColor& color);
    void StyleSetFont(int style, const std::wstring& face);
    void StyleSetSize(int style, int points);
    QColor StyleGetFore(int style) const;
    QColor StyleGetBack(int style) const;
    // Pixels of the text drawn in the style.
    int TextWidth(int style, const std::wstring& text) const;
    void SetLexer(int lexer);

    // ---- Margins -------------------------------------------------------------------------
    void SetMarginType(int margin, int type);
    void SetMarginWidth(int margin, int pixels);
    int GetMarginWidth(int margin) const;
    void SetMarginSensitive(int margin, bool sensitive);
    void SetMarginMask(int margin, int mask);
    void SetMarginText(int line, const std::wstring& text);
    std::wstring GetMarginText(int line) const;
    void SetMarginStyle(int line, int style);

    // ---- Markers -------------------------------------------------------------------------
    void MarkerDefine(int marker, int symbol);
    void MarkerSetFore(int marker, const QColor& color);
    void MarkerSetBack(int marker, const QColor& color);
    void MarkerAdd(int line, int marker);
    void MarkerDelete(int line, int marker);
    void MarkerDeleteAll(int marker);
    // The marker bits of a line.
    int MarkerGet(int line) const;

    // ---- Behaviour -----------------------------------------------------------------------
    void SetReadOnly(bool readOnly);
    bool GetReadOnly() const;
    void SetCaretStyle(int style);
    void SetHScrollBar(bool on);
    void SetLayoutCache(int mode);
    void UsePopUp(bool on);
    void SetSelectionColors(const QColor& back, const QColor& fore);
    void EmptyUndoBuffer();
    void SetUndoCollection(bool on);
    void Cut();
    void Copy();
    void PasteClipboard();
    bool IsEmpty() const { return GetLength() == 0; }
};

} // namespace qor
