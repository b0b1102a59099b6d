#include "sound/ShellWave.h"

namespace qor {

CShellWave::CShellWave(CShell* shell, std::unique_ptr<CSFIO> stream)
    : m_shell(shell)
    , m_stream(std::move(stream))
{
}

CShellWave::~CShellWave() = default;

} // namespace qor
