/*
 * Holds a DDE conversation's state as an item and turns two shell messages into changes of that
 * state and into event texts. OnItemMessage updates the flag or the matching loop's last data, and
 * MakeEventText reports the same message with the loop's index. Both find the loop through
 * FindAdviseLoop, so they agree on which one is meant.
 */
#include "ipc/ShellDDEConv.h"

#include "platform/WideFormat.h"
#include "zellib/base/ErrorCodes.h"
#include "zellib/core/IdList.h"
#include "zellib/core/ShellMessages.h"

namespace qor {

CShellDDEConv::CShellDDEConv(CItemOwner* shell)
    : CShellItem(shell)
{
}

CShellDDEConv::~CShellDDEConv() = default;

bool CShellDDEConv::Connect(const std::wstring&, const std::wstring&)
{
    // No DDE transport is part of this build: no conversation can be started.
    return false;
}

bool CShellDDEConv::Disconnect()
{
    m_connected = false;
    return true;
}

void CShellDDEConv::OnDisconnected()
{
    m_connected = false;
}

void CShellDDEConv::OnAdviseData(const std::wstring& item, const std::vector<std::uint8_t>& data)
{
    // Data for an item without an advise loop is dropped; no loop is created for it.
    const int i = FindAdviseLoop(item);
    if (i >= 0)
        m_adviseLoops[static_cast<std::size_t>(i)].lastData = data;
}

int CShellDDEConv::FindAdviseLoop(const std::wstring& item) const
{
    for (std::size_t i = 0; i < m_adviseLoops.size(); ++i) {
        if (EqualIdNames(m_adviseLoops[i].item, item))
            return static_cast<int>(i);
    }
    return -1;
}

void CShellDDEConv::OnItemMessage(Message& msg)
{
    if (msg.message == UWM_SHELL_DDECONVDISCONNECTED) {
        OnDisconnected();
    } else if (msg.message == UWM_SHELL_DDEADVISEDATA) {
        // A message whose payload is not an advise record changes nothing, and MakeEventText gives
        // an empty text for it.
        if (const auto* record = msg.PayloadAs<SDdeAdviseRecord>())
            OnAdviseData(record->item, record->data);
    }
}

std::wstring CShellDDEConv::MakeEventText(std::wstring_view name, const Message& msg) const
{
    const std::wstring itemName(name);
    if (msg.message == UWM_SHELL_DDECONVDISCONNECTED)
        return FormatW(L"DDECONV %s EXIT", itemName.c_str());
    if (msg.message == UWM_SHELL_DDEADVISEDATA) {
        const auto* record = msg.PayloadAs<SDdeAdviseRecord>();
        if (!record)
            return {};
        // The index is -1 when no loop matches, so the event then ends in "-1".
        return FormatW(
            L"DDECONV %s ADVISEDATA %s %d", itemName.c_str(), record->item.c_str(), FindAdviseLoop(record->item));
    }
    return {};
}

int CShellDDEConv::PrepareRelease()
{
    // "unable to disconnect" keeps the item.
    return Disconnect() ? 0 : kCannotDisconnect;
}

const SDdeAdviseLoop* CShellDDEConv::GetAdviseLoop(int i) const
{
    // Callers may pass any index and must expect null outside 0 to count - 1.
    if (i < 0 || i >= GetAdviseCount())
        return nullptr;
    return &m_adviseLoops[static_cast<std::size_t>(i)];
}

} // namespace qor
