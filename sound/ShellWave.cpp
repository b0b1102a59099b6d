#include "sound/ShellWave.h"

#include "zellib/core/ShellMessages.h"

namespace qor {

CShellWave::CShellWave(CItemOwner* shell, std::unique_ptr<CSFIO> stream)
    : CShellItem(shell)
    , m_stream(std::move(stream))
{
}

CShellWave::~CShellWave() = default;

void CShellWave::OnItemMessage(Message& msg)
{
    if (msg.message == UWM_UNIT_EXIT || msg.message == UWM_UNIT_STOP)
        ClearEngine();
}

} // namespace qor
