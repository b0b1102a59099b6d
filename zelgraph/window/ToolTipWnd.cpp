#include "zelgraph/window/ToolTipWnd.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "zelgraph/draw/GdiDC.h"

namespace qor {

// The pointer passes through to the window below, as through a system tool tip: a tip
// opened at the mouse must not take the mouse from the window it describes, which would
// then lose the mouse and close it again at once. Stay-on-top is asked for from the start
// because the X11 platform gives it to every tool tip: added only when the tip is shown, it
// makes the window anew, and the new window takes the pointer again.
CToolTipWnd::CToolTipWnd(bool wordBreakBalanced)
    : QWidget(nullptr,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
    , m_wordBreak(wordBreakBalanced)
    , m_balanced(wordBreakBalanced)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    MakeLogFont(m_font, 100, L"Arial Unicode MS", false, false, false);
}

bool CToolTipWnd::Create(const std::wstring& text, QWidget* owner, const LogFont* font)
{
    if (font)
        m_font = *font;
    m_text = text;
    if (owner)
        setParent(owner, windowFlags());
    hide();
    return true;
}

void CToolTipWnd::SetText(const std::wstring& text)
{
    m_text = text;
}

void CToolTipWnd::SelectTipFont(CGdiDC& dc) const
{
    if (m_font.height > 0)
        dc.SelectPointFont(m_font);
    else
        dc.SelectFont(m_font);
}

SIZE CToolTipWnd::BalancedSize(int width, int height)
{
    const double area = static_cast<double>(width) * height;
    const double root = std::sqrt(area);
    if (root <= 0)
        return SIZE { width, height };
    return SIZE { static_cast<int>(area / (0.75 * root) + 0.5), static_cast<int>(0.75 * root + 0.5) };
}

SIZE CToolTipWnd::CalcWindowSize(const RECT* bounds)
{
    // Measured on a context of the screen's resolution.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CGdiDC dc(scratch);
    SelectTipFont(dc);
    RECT r = bounds ? *bounds : RECT {};
    if (m_wordBreak) {
        if (!bounds) {
            QSize screen(1920, 1080);
            if (QScreen* s = QGuiApplication::primaryScreen())
                screen = s->size();
            r = RECT { 0, 0, screen.width() * 3 / 4, screen.height() * 3 / 4 };
        }
        dc.DrawText(m_text, r, DT_CALCRECT | DT_WORDBREAK);
        if (m_balanced) {
            const SIZE balanced = BalancedSize(r.Width(), r.Height());
            r.right = r.left + balanced.cx;
            r.bottom = r.top + balanced.cy;
            dc.DrawText(m_text, r, DT_CALCRECT | DT_WORDBREAK);
        }
    } else {
        dc.DrawText(m_text, r, DT_CALCRECT);
    }
    return SIZE { r.Width() + 2 * m_cxMargin, r.Height() + 2 * m_cyMargin };
}

LogFont CToolTipWnd::LogFontOf(const QFont& font)
{
    LogFont description;
    MakeLogFont(description, -QFontInfo(font).pixelSize(), font.family().toStdWString(), false, font.italic(),
        font.underline());
    description.weight = font.weight();
    description.strikeOut = font.strikeOut();
    return description;
}

QRect CToolTipWnd::PlaceOnScreen(QPoint globalPoint, QSize size)
{
    QRect tip(globalPoint, size);
    QScreen* screen = QGuiApplication::screenAt(tip.center());
    if (!screen)
        screen = QGuiApplication::screenAt(globalPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return tip;
    const QRect monitor = screen->geometry();
    const QRect work = screen->availableGeometry();
    const QRect desktop = screen->virtualGeometry();
    // Beyond the right edge of the rightmost screen nothing shows it: it moves left.
    if (monitor.right() == desktop.right() && work.right() == monitor.right() && tip.right() > work.right())
        tip.moveRight(work.right());
    if (tip.bottom() > work.bottom())
        tip.moveBottom(work.bottom());
    if (tip.left() < monitor.left())
        tip.moveLeft(monitor.left());
    if (tip.top() < monitor.top())
        tip.moveTop(monitor.top());
    return tip;
}

void CToolTipWnd::ShowAt(const QRect& rect)
{
    const QPoint topLeft = parentWidget() ? parentWidget()->mapFromGlobal(rect.topLeft()) : rect.topLeft();
    setGeometry(QRect(isWindow() ? rect.topLeft() : topLeft, rect.size()));
    show();
    repaint();
}

void CToolTipWnd::paintEvent(QPaintEvent*)
{
    CGdiDC dc(*this);
    dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, 0 });
    SelectTipFont(dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0);
    RECT r { 0, 0, width(), height() };
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
    r.left += m_cxMargin;
    r.right -= m_cxMargin;
    r.top += m_cyMargin;
    r.bottom -= m_cyMargin;
    dc.DrawText(m_text, r, m_wordBreak ? DT_WORDBREAK : 0);
}

} // namespace qor
