/*
 * Builds one numbered list of audio devices for a direction from two sources: the PortAudio
 * entries first, then the drivers that offer channels in that direction. The constructor fixes
 * this order, and Driver tells the two sources apart for the name, capability and engine methods.
 * The selected index, changed by SelectDevice, decides which engine CreateEngine makes.
 */
#include "sound/devices/WaveDeviceList.h"

#include "sound/devices/AsioDriverList.h"
#include "sound/devices/AsioEngine.h"
#include "sound/devices/DeviceWaveEngine.h"

namespace qor {

CWaveDeviceList::CWaveDeviceList(int direction, bool probe)
    : m_direction(direction)
    , m_devices(ListPortAudioDevices(direction == 1))
{
    // Without a probe m_drivers stays null and m_driverIndex empty; Driver then returns null
    // before it would touch the list.
    if (probe) {
        m_drivers = AsioDriverList::Get(true);
        for (int i = 0; i < m_drivers->GetCount(); ++i) {
            const SAsioDriverNode* node = m_drivers->GetNode(i);
            if ((direction == 1 ? node->inputs : node->outputs) > 0)
                m_driverIndex.push_back(i);
        }
    }
    m_selected = GetDeviceCount() > 0 ? 0 : -1;
}

CWaveDeviceList::~CWaveDeviceList() = default;

// With 3 PortAudio devices and m_driverIndex {0, 2}, index 4 gives 4 - 3 = 1 and so driver node 2.
// Testing index < first before the subtraction keeps the unsigned result from wrapping.
const SAsioDriverNode* CWaveDeviceList::Driver(int index) const
{
    const std::size_t first = m_devices.size();
    if (index < 0 || static_cast<std::size_t>(index) < first
        || static_cast<std::size_t>(index) - first >= m_driverIndex.size())
        return nullptr;
    return m_drivers->GetNode(m_driverIndex[static_cast<std::size_t>(index) - first]);
}

bool CWaveDeviceList::GetDeviceName(int index, std::wstring& name) const
{
    // An index out of range falls back to the selected device, whereas GetDeviceCaps refuses it;
    // -1 is left only when the list is empty.
    index = CheckDeviceIndex(index);
    if (index < 0)
        return false;
    if (const SAsioDriverNode* node = Driver(index))
        name = node->name;
    else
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
    if (index < 0 || index >= GetDeviceCount())
        return false;
    if (const SAsioDriverNode* node = Driver(index)) {
        name = node->name;
        flags = node->caps;
        channels = m_direction == 1 ? node->inputs : node->outputs;
        defaultRate = node->highestRate;
        maximumRate = node->highestRate;
        return true;
    }
    const SPortAudioEntry& entry = m_devices[static_cast<std::size_t>(index)];
    name = entry.name;
    flags = DEVCAPS_CHANNELS | DEVCAPS_DEFAULT_RATE;
    channels = entry.channels;
    defaultRate = entry.defaultRate;
    // Probed when asked: opening every device at list time would be slow.
    maximumRate = GetPortAudioMaximumRate(entry.index, m_direction == 1);
    // A result of 0 or less is still stored in maximumRate; the missing flag tells the caller not
    // to rely on it.
    if (maximumRate > 0)
        flags |= DEVCAPS_MAXIMUM_RATE;
    return true;
}

std::unique_ptr<CQORWaveEngine> CWaveDeviceList::CreateEngine()
{
    if (m_selected < 0 || m_selected >= GetDeviceCount())
        return nullptr;
    if (const SAsioDriverNode* node = Driver(m_selected))
        return std::make_unique<CQORASIOEngine>(m_drivers, node->index, m_direction == 1);
    return std::make_unique<CDeviceWaveEngine>(
        std::make_unique<CPortAudioDevice>(m_devices[static_cast<std::size_t>(m_selected)].index),
        m_direction == 1);
}

} // namespace qor
