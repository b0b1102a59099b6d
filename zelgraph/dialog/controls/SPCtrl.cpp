// The control mix-in: bound variable, signal input and the widget part's registration.
#include "zelgraph/dialog/controls/SPCtrl.h"

#include <QColor>
#include <QPalette>

#include "base/shell/ShellMessages.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "zelgraph/window/WindowMessage.h"

namespace qor {

namespace {
// The parent widget's count of the controls made on it (GetCreationIndex).
constexpr const char* kCreationCountProperty = "qorControlCount";
} // namespace

CSPCtrl::CSPCtrl(CCtrlHost& host, std::wstring variable)
    : m_host(host)
    , m_strVariable(std::move(variable))
{
}

CSPCtrl::~CSPCtrl() = default;

void CSPCtrl::CreateWindowPart(QWidget& widget)
{
    if (QWidget* parent = widget.parentWidget()) {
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
    m_bAlive = false;
    DetachBoundInputs();
    m_pInput.reset();
    UnregisterMessageWindow(&widget);
}

int CSPCtrl::GetControlId()
{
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
        if (!m_pInput->Disconnect())
            return false;
        m_pInput.reset();
    }
    if (!source)
        return true;
    auto input = std::make_unique<CSPIn>();
    if (!input->AttachToWindow(this) || !input->Connect(source))
        return false;
    m_pInput = std::move(input);
    return true;
}

bool CSPCtrl::PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Any thread: the registry refuses a widget that has gone.
    return m_bAlive && PostWindowMessage(m_pWidget, message, wParam, lParam);
}

bool CSPCtrl::OnWindowMessage(QEvent* event)
{
    if (event->type() != CWindowMessageEvent::EventType())
        return false;
    auto* m = static_cast<CWindowMessageEvent*>(event);
    if (m->message.message != UWM_INPUT_DATA)
        return false;
    auto* input = reinterpret_cast<CSPIn*>(m->message.wParam);
    // Notifications of an input that has gone since are dropped.
    if (input && input == m_pInput.get() && input->IsAttached() && input->IsConnected())
        OnInputData(*input, m->message.lParam);
    m->result = 1;
    return true;
}

void CSPCtrl::OnInputData(CSPIn& input, LPARAM lParam)
{
    if (lParam != 0)
        input.ReleaseData();
}

bool CSPCtrl::ReadInputNumber(CSPIn& input, LPARAM lParam, double& value)
{
    bool found = false;
    if (lParam != 0) {
        const CSPData* data = input.GetData();
        if (data && data->GetType() == SPDATA_NUMBER) {
            value = data->GetNumber();
            found = true;
        }
        input.ReleaseData();
        return found;
    }
    if (const CSPData* data = input.LockSource()) {
        if (data->GetType() == SPDATA_NUMBER) {
            value = data->GetNumber();
            found = true;
        }
        input.UnlockSource(true);
    }
    return found;
}

bool CSPCtrl::ReadVariable(std::wstring& value)
{
    return IsBound() && ReadVariable(m_strVariable, value);
}

bool CSPCtrl::ReadVariable(const std::wstring& name, std::wstring& value)
{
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
    QPalette palette = widget->palette();
    if (text) {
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
