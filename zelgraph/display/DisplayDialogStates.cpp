// The states of a display's script dialog (reset, hidden, shown, shown and enabled) and the
// display's joystick polling.
#include <QDockWidget>
#include <QTimer>

#include "base/shell/ShellMessages.h"
#include "platform/Joystick.h"
#include "zelgraph/dialog/ScriptDialog.h"
#include "zelgraph/display/SPDisplayFrame.h"
#include "zelgraph/display/SPGraphContainerWnd.h"

namespace qor {

namespace {
// About 100 reads a second; a button pressed and released between two reads goes unnoticed.
constexpr int kJoystickPeriodMs = 10;
} // namespace

void CSPDisplayFrame::SetDialogState(int state)
{
    switch (state) {
    case DIALOGSTATE_RESET:
        ResetDialog();
        break;
    case DIALOGSTATE_HIDDEN:
        HideDialog();
        break;
    case DIALOGSTATE_DISABLED:
        ShowDialog();
        break;
    case DIALOGSTATE_ENABLED:
        ShowDialogEnabled();
        break;
    default:
        break;
    }
    // Runs for an unknown state too, which changes nothing else.
    RefreshSnapshot();
}

void CSPDisplayFrame::ResetDialog()
{
    // Has to come before Reset: HideDialog returns early once the window is gone, and the graphs
    // would then not get the area and focus back.
    if (m_bDialogShown)
        HideDialog();
    // The object stays (MENU items hold it); its window, items and popups go.
    m_pDialog->Reset();
    m_bDialogShown = false;
    m_bDialogEnabled = false;
    SetDialogRect(QRect(0, 0, 200, 200));
}

void CSPDisplayFrame::HideDialog()
{
    QWidget* window = m_pDialog->GetWindow();
    if (!window)
        return;
    window->hide();
    m_bDialogShown = false;
    window->setEnabled(false);
    m_bDialogEnabled = false;
    if (m_pDialogPane)
        m_pDialogPane->hide();
    // The graphs get the whole client area back.
    if (m_pContainer && HasGraphCells()) {
        // The dialog itself is the central widget if it was shown while the display had no graph
        // cells. m_bDialogShown is already false here, so the arrangement brings the container
        // back without docking the dialog again.
        if (centralWidget() != m_pContainer)
            ArrangeDialog(false);
        // ApplyLayout hides the container when a layout has no cells, and an arrangement shows it
        // only when it becomes the central widget.
        m_pContainer->show();
    }
    FocusGraphs();
}

void CSPDisplayFrame::ShowDialog()
{
    if (!m_pDialog->HasWindow())
        m_pDialog->CreateFromTemplate(this);
    QWidget* window = m_pDialog->GetWindow();
    if (!window)
        return;
    window->show();
    m_bDialogShown = true;
    window->setEnabled(false);
    m_bDialogEnabled = false;
    // Must follow the setting of m_bDialogShown, which the arrangement reads to decide whether the
    // dialog gets a place.
    ArrangeDialog(false);
}

void CSPDisplayFrame::ShowDialogEnabled()
{
    ShowDialog();
    QWidget* window = m_pDialog->GetWindow();
    // ShowDialog has just cleared the flag if there is a window, so the window is enabled again on
    // each call.
    if (!m_bDialogEnabled && window) {
        window->setEnabled(true);
        m_bDialogEnabled = true;
    }
}

// ---- joystick -------------------------------------------------------------------------------

void CSPDisplayFrame::StartJoystick()
{
    // A display uses a joystick that is there when it is made.
    std::shared_ptr<IJoystickSource> source = GetJoystickSource();
    if (!source || !source->IsPresent())
        return;
    m_joystick = std::move(source);
    // Starting from 0 makes the first poll report buttons that are already held down.
    m_nJoystickButtons = 0;
    m_joystickTimer = new QTimer(this);
    m_joystickTimer->setInterval(kJoystickPeriodMs);
    QObject::connect(m_joystickTimer, &QTimer::timeout, this, [this] { PollJoystick(); });
    m_joystickTimer->start();
}

void CSPDisplayFrame::StopJoystick()
{
    delete m_joystickTimer;
    m_joystickTimer = nullptr;
    m_joystick.reset();
}

void CSPDisplayFrame::PollJoystick()
{
    if (!m_joystick)
        return;
    int mask = 0;
    // Only changes are sent: reads of 0, 1, 1, 0 give two messages, with masks 1 and 0. A failed
    // read keeps the last mask for the next comparison.
    if (!m_joystick->ReadButtons(mask) || mask == m_nJoystickButtons)
        return;
    m_nJoystickButtons = mask;
    NotifyShell(Sender(), UWM_SHELL_JOYSTICKBUTTON, mask, nullptr);
}

} // namespace qor
