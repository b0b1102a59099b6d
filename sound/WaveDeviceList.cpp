/*
 * Lists the PortAudio devices of one direction and tracks which is selected, starting with the
 * first, or -1 for an empty list. Name queries fall back to the selection, capability queries do
 * not, and CreateEngine builds on the selected device.
 */
#include "sound/WaveDeviceList.h"

#include "sound/DeviceWaveEngine.h"

namespace qor {

CWaveDeviceList::CWaveDeviceList(int direction, bool)
    : m_direction(direction)
    , m_devices(ListPortAudioDevices(direction == 1))
    , m_selected(m_devices.empty() ? -1 : 0)
{
}

CWaveDeviceList::~CWaveDeviceList() = default;

bool CWaveDeviceList::GetDeviceName(int index, std::wstring& name) const
{
    // An index out of range, such as -1, asks for the selected device; the result stays negative
    // only when nothing is selected.
    index = CheckDeviceIndex(index);
    if (index < 0)
        return false;
    name = m_devices[static_cast<std::size_t>(index)].name;
    return true;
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

bool CWaveDeviceList::GetDeviceCaps(int index, std::wstring& name, std::uint32_t& flags, int& channels,
    double& defaultRate, double& maximumRate) const
{
    // A bad index fails here and leaves the outputs untouched.
    if (index < 0 || index >= GetDeviceCount())
        return false;
    const SPortAudioEntry& entry = m_devices[static_cast<std::size_t>(index)];
    name = entry.name;
    flags = DEVCAPS_CHANNELS | DEVCAPS_DEFAULT_RATE;
    channels = entry.channels;
    defaultRate = entry.defaultRate;
    // Probed when asked: opening every device at list time would be slow.
    maximumRate = GetPortAudioMaximumRate(entry.index, m_direction == 1);
    // Flags are 3 without a known maximum rate and 7 with one, so callers should test the flag
    // before using maximumRate.
    if (maximumRate > 0)
        flags |= DEVCAPS_MAXIMUM_RATE;
    return true;
}

std::unique_ptr<CQORWaveEngine> CWaveDeviceList::CreateEngine()
{
    if (m_selected < 0 || m_selected >= GetDeviceCount())
        return nullptr;
    // The device is opened by its PortAudio index, not its list position.
    return std::make_unique<CDeviceWaveEngine>(
        std::make_unique<CPortAudioDevice>(m_devices[static_cast<std::size_t>(m_selected)].index), m_direction == 1);
}

} // namespace qor
