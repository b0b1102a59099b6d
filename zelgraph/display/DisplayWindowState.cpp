// Placement, show commands, centring, full screen and top-most of a display window, and the
// fit to its dialog's size.
#include <QCursor>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPToolBar.h"

namespace qor {

namespace {

constexpr int SW_HIDE = 0;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

constexpr Qt::WindowStates kNotNormal = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

SDisplayPlacement CSPDisplayFrame::GetPlacement() const
{
    QRect normal = geometry();
    if (m_pendingNormal)
        normal = *m_pendingNormal;
    else if (windowState() & kNotNormal)
        normal = normalGeometry();
    return SDisplayPlacement { normal.x(), normal.y(), normal.width(), normal.height() };
}

void CSPDisplayFrame::SetPlacement(const SDisplayPlacement& placement)
{
    const QRect normal(placement.x, placement.y, placement.width, placement.height);
    // A window that is not in its normal state takes its normal position when it returns to it.
    if (windowState() & kNotNormal) {
        m_pendingNormal = normal;
    } else {
        m_pendingNormal.reset();
        setGeometry(normal);
    }
    RefreshSnapshot();
}

void CSPDisplayFrame::ShowWithCommand(int command)
{
    switch (command) {
    case SW_HIDE:
        hide();
        break;
    case SW_MAXIMIZE:
        showMaximized();
        break;
    case SW_SHOW:
        show();
        break;
    case SW_MINIMIZE:
        showMinimized();
        break;
    case SW_RESTORE:
        showNormal();
        break;
    default:
        break;
    }
}

void CSPDisplayFrame::Center()
{
    m_bCentered = true;
    QRect area;
    if (m_owner) {
        area = m_owner->geometry();
    } else {
        // The screen under the mouse; none contains it: an empty rectangle at the origin.
        if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
            area = screen->geometry();
    }
    QRect frame = geometry();
    const int x = area.left() + (area.width() - frame.width()) / 2;
    const int y = area.top() + (area.height() - frame.height()) / 2;
    frame.moveTo(x, y);
    SetPlacement(SDisplayPlacement { frame.x(), frame.y(), frame.width(), frame.height() });
}

void CSPDisplayFrame::SetFullScreen(bool on)
{
    if (on && !m_bInFullScreen)
        EnterFullScreen();
    else if (!on && m_bInFullScreen)
        LeaveFullScreen();
}

// The desktop hides its own panels for a full-screen window; the visibility stays as it is.
void CSPDisplayFrame::EnterFullScreen()
{
    if (m_bInFullScreen)
        return;
    m_bInFullScreen = true;
    // The place the window goes back to.
    if (!m_pendingNormal && !(windowState() & kNotNormal))
        m_pendingNormal = geometry();
    setWindowState(windowState() | Qt::WindowFullScreen);
}

void CSPDisplayFrame::LeaveFullScreen()
{
    if (!m_bInFullScreen)
        return;
    m_bInFullScreen = false;
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    if (m_pendingNormal && !(windowState() & kNotNormal)) {
        setGeometry(*m_pendingNormal);
        m_pendingNormal.reset();
    }
}

void CSPDisplayFrame::ApplyTopMost(bool on)
{
    if (on == m_bTopMost)
        return;
    m_bTopMost = on;
    // Changing the flags hides the window; it comes back without taking the activation.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void CSPDisplayFrame::OnFitToDialog(int width, int height)
{
    if (m_rcDialog.width() == width && m_rcDialog.height() == height)
        return;
    m_rcDialog = QRect(0, 0, width, height);
    const SDisplayPlacement normal = GetPlacement();
    QRect target;
    if (HasGraphCells()) {
        target = QRect(normal.x, normal.y, normal.width, normal.height);
    } else {
        // The dialog's size, enlarged by the tool bars: a horizontal one's height to the
        // height, a vertical one's width to the width; and by the menu bar.
        target = QRect(normal.x, normal.y, width, height);
        for (const CSPToolBar* bar : m_toolBars) {
            if (bar->isHidden())
                continue;
            if (bar->orientation() == Qt::Vertical)
                target.adjust(0, 0, bar->sizeHint().width(), 0);
            else
                target.adjust(0, 0, 0, bar->sizeHint().height());
        }
        if (m_menuBar && !m_menuBar->isHidden() && menuWidget() == m_menuBar)
            target.adjust(0, 0, 0, m_menuBar->sizeHint().height());
    }
    if (!isMaximized()) {
        if (m_bCentered) {
            const QPoint centre = geometry().center();
            target.moveCenter(centre);
        }
        SetPlacement(SDisplayPlacement { target.x(), target.y(), target.width(), target.height() });
    }
    if (HasGraphCells())
        ArrangeDialog(true);
}

} // namespace qor
