// CToolTipWnd: the program's own tool tip, a frameless tool window that shows a text in a
// framed box sized to the text. Its owner sizes it with CalcWindowSize, places and shows it.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>
#include <string>

#include "base/drawing/GdiTypes.h"
#include "base/drawing/LogFont.h"

namespace qor {

class CGdiDC;

class CToolTipWnd : public QWidget {
public:
    // Both layout flags: several lines with word breaks, reshaped into a balanced box.
    explicit CToolTipWnd(bool wordBreakBalanced = false);

    // Makes the (hidden) window with the text, owned by the owner's window; with a font its
    // description is taken (a positive height in tenths of a point), else 10-point
    // "Arial Unicode MS".
    virtual bool Create(const std::wstring& text, QWidget* owner, const LogFont* font);
    virtual void GetText(std::wstring& text) const { text = m_text; }
    virtual void SetText(const std::wstring& text);
    void SetLayoutFlags(bool wordBreak, bool balanced)
    {
        m_wordBreak = wordBreak;
        m_balanced = balanced;
    }
    bool IsWordBreak() const { return m_wordBreak; }
    // The margins between frame and text (2 across and 1 down unless set).
    void SetMargins(int cx, int cy)
    {
        m_cxMargin = cx;
        m_cyMargin = cy;
    }
    // The description of a widget's font: a negative height, its character height in pixels.
    static LogFont LogFontOf(const QFont& font);
    // Where a tip of the size that opens at the global point goes: it keeps its size, moves
    // left out of the right edge of the available area of the rightmost screen, up out of the
    // bottom of its screen's available area, and never lies left of or above its screen.
    static QRect PlaceOnScreen(QPoint globalPoint, QSize size);
    // Moves the tip to the (global) rectangle and shows it without activating it.
    void ShowAt(const QRect& rect);
    // The window size for the text, within the bounds (or three quarters of the screen).
    SIZE CalcWindowSize(const RECT* bounds);
    // The size a balanced box of the same area as a measured width × height takes:
    // width trunc(A / (0.75·√A) + 0.5), height trunc(0.75·√A + 0.5).
    static SIZE BalancedSize(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SelectTipFont(CGdiDC& dc) const;

    std::wstring m_text;
    LogFont m_font {};
    bool m_wordBreak;
    bool m_balanced;
    int m_cxMargin = 2;
    int m_cyMargin = 1;
};

} // namespace qor
