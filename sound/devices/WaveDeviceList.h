// The audio devices of one direction as PortAudio finds them: the default device first
// (index 0), then every device of every host API with channels in that direction; with
// driver probing, the usable drivers of the driver host with channels in that direction
// follow. The selected device makes the engines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/devices/PortAudioDevice.h"

namespace qor {

class AsioDriverList;
struct SAsioDriverNode;
class CQORWaveEngine;

// Capability flags of GetDeviceCaps.
inline constexpr std::uint32_t DEVCAPS_MME = 0x10;
inline constexpr std::uint32_t DEVCAPS_ASIO = 0x20;
inline constexpr std::uint32_t DEVCAPS_DAQ = 0x40;
inline constexpr std::uint32_t DEVCAPS_CHANNELS = 1;
inline constexpr std::uint32_t DEVCAPS_DEFAULT_RATE = 2;
inline constexpr std::uint32_t DEVCAPS_MAXIMUM_RATE = 4;

class CWaveDeviceList {
public:
    // direction 0 output, 1 input; probe adds the drivers of the driver host.
    CWaveDeviceList(int direction, bool probe);
    ~CWaveDeviceList();
    CWaveDeviceList(const CWaveDeviceList&) = delete;
    CWaveDeviceList& operator=(const CWaveDeviceList&) = delete;

    int GetDirection() const { return m_direction; }
    int GetDeviceCount() const { return static_cast<int>(m_devices.size() + m_driverIndex.size()); }
    bool GetDeviceName(int index, std::wstring& name) const;
    // The index when it names a device, else the selected device (-1 when none).
    int CheckDeviceIndex(int index) const;
    int GetSelectedDevice() const { return m_selected; }
    // Selects a valid index; false (the selection unchanged) otherwise.
    bool SelectDevice(int index);
    bool GetDeviceCaps(int index, std::wstring& name, std::uint32_t& flags, int& channels,
        double& defaultRate, double& maximumRate) const;
    // Creates the engine of the selected device; null when no device is selected. The
    // caller owns the engine.
    std::unique_ptr<CQORWaveEngine> CreateEngine();

private:
    // The driver node of a device index; null for a PortAudio device.
    const SAsioDriverNode* Driver(int index) const;

    int m_direction;
    // The drivers follow the PortAudio devices: index i >= m_devices.size() is driver
    // m_driverIndex[i - m_devices.size()] of m_drivers.
    std::vector<SPortAudioEntry> m_devices;
    std::shared_ptr<AsioDriverList> m_drivers;
    std::vector<int> m_driverIndex;
    int m_selected = -1;
};

} // namespace qor
