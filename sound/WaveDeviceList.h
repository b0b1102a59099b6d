// The audio devices of one direction: the default device first, then the wave devices, then
// the JACK ports. Device access comes with the sound subsystem; until then a list holds no
// devices, no device is selected and no engine can be created.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qor {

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
    // direction 0 output, 1 input; probe is passed to the driver list when it is first built.
    CWaveDeviceList(int direction, bool probe);
    ~CWaveDeviceList();
    CWaveDeviceList(const CWaveDeviceList&) = delete;
    CWaveDeviceList& operator=(const CWaveDeviceList&) = delete;

    int GetDirection() const { return m_direction; }
    int GetDeviceCount() const;
    bool GetDeviceName(int index, std::wstring& name) const;
    // The index when it names a device, else the selected device (-1 when none).
    int CheckDeviceIndex(int index) const;
    int GetSelectedDevice() const { return m_selected; }
    // Selects a valid index; false (the selection unchanged) otherwise.
    bool SelectDevice(int index);
    bool GetDeviceCaps(int index, std::wstring& name, std::uint32_t& flags, int& channels,
        double& defaultRate, double& maximumRate) const;
    // Creates the engine of the selected device and starts its thread; null when no device is
    // selected or the engine cannot start. The caller owns the engine.
    std::unique_ptr<CQORWaveEngine> CreateEngine();

private:
    int m_direction;
    bool m_probe;
    int m_selected = -1;
};

} // namespace qor
