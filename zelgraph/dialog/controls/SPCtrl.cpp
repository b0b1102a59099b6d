// The control mix-in: bound variable, signal input and the widget part's registration.
#include "zelgraph/dialog/controls/SPCtrl.h"

#include <QColor>
#include <QPalette>

#include <utility>

#include "base/shell/ShellMessages.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

namespace {
// The parent widget's count of the controls made on it (GetCreationIndex).
constexpr const char* kCreationCountProperty = "qorControlCount";
} // namespace

// The host is kept by reference and must outlive the control. Until CreateWindowPart sets
// m_bAlive, variables are neither read nor written and no message is posted.
CSPCtrl::CSPCtrl(CCtrlHost& host, std::wstring variable)
    : m_host(host)
    , m_strVariable(std::move(variable))
{
}

// Defined here because destroying the unique_ptr needs the complete CSPIn, which the header only
// declares.
CSPCtrl::~CSPCtrl() = default;

// Runs in the constructor body of CSPCtrlWindow, when both the widget and the control base exist.
// m_bAlive is set last, once a message can really be posted to the widget.
void CSPCtrl::CreateWindowPart(QWidget& widget)
{
    if (QWidget* parent = widget.parentWidget()) {
        // A property not yet set reads as 0, so the first control gets 1. Destroying a control
        // does not lower the count, so no number is given twice under one parent.
        m_nCreationIndex = parent->property(kCreationCountProperty).toInt() + 1;
        parent->setProperty(kCreationCountProperty, m_nCreationIndex);
    }
    m_pWidget = &widget;
    RegisterMessageWindow(&widget);
    m_bAlive = true;
}

void CSPCtrl::DestroyWindowPart(QWidget& widget)
{
    // The input goes first; a synchronised source that keeps it leaves it detached below.
    ConnectInput(nullptr);
    // Cleared before the inputs are detached, so that a late notification is refused instead of
    // posted to a widget about to go.
    m_bAlive = false;
    DetachBoundInputs();
    m_pInput.reset();
    UnregisterMessageWindow(&widget);
}

int CSPCtrl::GetControlId()
{
    // A name that is no number is not cached, so a control named after its construction still gets
    // its id on a later call; "1010" then stays 1010 even if the name changes.
    if (m_nControlId < 0) {
        bool ok = false;
        const int id = GetWnd()->objectName().toInt(&ok);
        if (!ok)
            return 0;
        m_nControlId = id;
    }
    return m_nControlId;
}

bool CSPCtrl::ConnectInput(CSPOut* source)
{
    if (m_pInput) {
        // A refusal returns before anything has changed, with the old input still connected.
        if (!m_pInput->Disconnect())
            return false;
        m_pInput.reset();
    }
    {
        // A message of the old input still on its way is dropped on arrival.
        std::lock_guard hold(m_pending.lock);
        // OnWindowMessage drops the old input's message without clearing this flag; left set, it
        // would keep the new input from ever posting.
        m_pending.posted = false;
        m_pending.value.reset();
        m_pending.readSource = false;
    }
    if (!source)
        return true;
    // The input stays local until it is both attached and connected, so a failure destroys it and
    // leaves the control without one.
    auto input = std::make_unique<CSPIn>();
    if (!input->AttachToWindow(this) || !input->Connect(source))
        return false;
    m_pInput = std::move(input);
    return true;
}

// Input notifications are merged: the state is stored under the lock and a message is posted only
// if none is on its way. If 1, 2 and 3 arrive before the control's thread looks, one message is
// posted and 3 is shown.
bool CSPCtrl::PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message != UWM_INPUT_DATA || wParam == 0)
        return m_bAlive && PostWindowMessage(m_pWidget, message, wParam, lParam);
    // The producer's thread, inside the input's notification.
    auto* input = reinterpret_cast<CSPIn*>(wParam);
    std::optional<double> number;
    if (lParam != 0) {
        // The producer waits in its release of this value, which stays as it is meanwhile.
        if (const CSPData* data = input->GetNotifiedData(); data && data->GetType() == SPDATA_NUMBER)
            number = data->GetNumber();
        // Released whatever the type of the data, since the producer waits for it, and before the
        // lock is taken, so that it never waits with the lock held.
        input->ReleaseData();
    }
    bool post = false;
    {
        std::lock_guard hold(m_pending.lock);
        if (lParam != 0) {
            // The latest notification wins: a number cancels an earlier request to read the
            // source, and such a request discards an earlier number. A synchronised value that is
            // no number changes neither.
            if (number) {
                m_pending.value = number;
                m_pending.readSource = false;
            }
        } else {
            m_pending.value.reset();
            m_pending.readSource = true;
        }
        post = !m_pending.posted;
        m_pending.posted = true;
    }
    // The message on its way will pick up what was just stored, because OnInputNotified takes the
    // state and clears the flag in one hold of the lock.
    if (!post)
        return true;
    // Any thread: the registry refuses a widget that has gone.
    if (m_bAlive && PostWindowMessage(m_pWidget, UWM_INPUT_DATA, wParam, 0))
        return true;
    std::lock_guard hold(m_pending.lock);
    // With no message on its way the flag must fall, or no later notification would try to post
    // again.
    m_pending.posted = false;
    return false;
}

bool CSPCtrl::OnWindowMessage(QEvent* event)
{
    if (event->type() != CWindowMessageEvent::EventType())
        return false;
    auto* m = static_cast<CWindowMessageEvent*>(event);
    if (m->message.message != UWM_INPUT_DATA)
        return false;
    // Only an address so far: the input may have been deleted since the posting, so it is compared
    // with m_pInput before anything is read through it.
    auto* input = reinterpret_cast<CSPIn*>(m->message.wParam);
    // Notifications of an input that has gone since are dropped.
    if (input && input == m_pInput.get() && input->IsAttached() && input->IsConnected())
        OnInputNotified(*input);
    m->result = 1;
    return true;
}

void CSPCtrl::OnInputNotified(CSPIn& input)
{
    std::optional<double> number;
    bool readSource = false;
    {
        std::lock_guard hold(m_pending.lock);
        // Swapping with the empty number takes the value and leaves none behind. A notification
        // that comes after this hold posts a new message.
        number.swap(m_pending.value);
        readSource = std::exchange(m_pending.readSource, false);
        m_pending.posted = false;
    }
    if (readSource) {
        // The source is locked only after the pending lock is released, which keeps that lock
        // innermost. Data that is no number shows nothing.
        if (const CSPData* data = input.LockSource()) {
            if (data->GetType() == SPDATA_NUMBER)
                number = data->GetNumber();
            input.UnlockSource(true);
        }
    }
    if (number)
        OnInputNumber(*number);
}

bool CSPCtrl::ReadVariable(std::wstring& value)
{
    return IsBound() && ReadVariable(m_strVariable, value);
}

bool CSPCtrl::ReadVariable(const std::wstring& name, std::wstring& value)
{
    // The host is not asked once the widget part is being destroyed; on false the caller's value
    // keeps what it held.
    return m_bAlive && !name.empty() && m_host.GetShellVariable(name, value);
}

void CSPCtrl::WriteVariable(const std::wstring& value)
{
    if (IsBound() && m_bAlive)
        m_host.SetShellVariable(m_strVariable, value);
}

void CSPCtrl::NotifySelChange()
{
    m_host.OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr);
}

void CSPCtrl::SetColors(std::optional<QColor> text, std::optional<QColor> back)
{
    QWidget* widget = GetWnd();
    // Starting from the widget's present palette keeps a colour that is not given, including one
    // set by an earlier call.
    QPalette palette = widget->palette();
    if (text) {
        // Qt widgets draw their text with different roles, so all three get the colour.
        palette.setColor(QPalette::WindowText, *text);
        palette.setColor(QPalette::ButtonText, *text);
        palette.setColor(QPalette::Text, *text);
    }
    if (back) {
        palette.setColor(QPalette::Window, *back);
        palette.setColor(QPalette::Button, *back);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
    widget->update();
}

} // namespace qor
