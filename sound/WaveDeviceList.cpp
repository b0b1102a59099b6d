#include "sound/WaveDeviceList.h"

#include "sound/WaveEngine.h"

namespace qor {

// No audio device access is part of this build: the lists are empty, nothing is selected
// and no engine starts.

CWaveDeviceList::CWaveDeviceList(int direction, bool probe)
    : m_direction(direction)
    , m_probe(probe)
{
}

CWaveDeviceList::~CWaveDeviceList() = default;

int CWaveDeviceList::GetDeviceCount() const
{
    return 0;
}

bool CWaveDeviceList::GetDeviceName(int, std::wstring&) const
{
    return false;
}

bool CWaveDeviceList::SelectDevice(int index)
{
    if (index < 0 || index >= GetDeviceCount())
        return false;
    m_selected = index;
    return true;
}

int CWaveDeviceList::CheckDeviceIndex(int index) const
{
    return index >= 0 && index < GetDeviceCount() ? index : m_selected;
}

bool CWaveDeviceList::GetDeviceCaps(int, std::wstring&, std::uint32_t&, int&, double&, double&) const
{
    return false;
}

std::unique_ptr<CQORWaveEngine> CWaveDeviceList::CreateEngine()
{
    return nullptr;
}

} // namespace qor
