#include "ipc/ShellDDEConv.h"

#include "zellib/shell/IdList.h"

namespace qor {

CShellDDEConv::CShellDDEConv(CShell* shell)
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

const SDdeAdviseLoop* CShellDDEConv::GetAdviseLoop(int i) const
{
    if (i < 0 || i >= GetAdviseCount())
        return nullptr;
    return &m_adviseLoops[static_cast<std::size_t>(i)];
}

} // namespace qor
