// What the MSG command asks of the desktop: the monitors with the virtual screen around them,
// and the two kinds of beep. The program installs an implementation that asks its screens and
// beeps through the GUI toolkit; without one (a process without a GUI) there is no monitor and
// no beep is accepted.
#pragma once

#include <functional>
#include <vector>

namespace qor {

struct SMonitorRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

// The bounding rectangle of all monitors.
struct SVirtualScreen {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Message-beep types.
inline constexpr unsigned kBeepAsterisk = 0x40;
inline constexpr unsigned kBeepExclamation = 0x30;
inline constexpr unsigned kBeepHand = 0x10;
inline constexpr unsigned kBeepQuestion = 0x20;
inline constexpr unsigned kBeepOk = 0;
inline constexpr unsigned kBeepSimple = 0xFFFFFFFF;

class CDesktopServices {
public:
    virtual ~CDesktopServices() = default;

    // Any thread.
    virtual int GetMonitorCount() = 0;
    virtual SVirtualScreen GetVirtualScreen() = 0;
    // Calls visit for each monitor in the desktop's order until it returns false; false when
    // the monitors cannot be enumerated.
    virtual bool EnumerateMonitors(const std::function<bool(const SMonitorRect&)>& visit) = 0;
    // The system sound of a message-beep type; kBeepSimple is the plain beep. False when the
    // platform did not accept the request.
    virtual bool MessageBeep(unsigned type) = 0;
    // A tone; returns when it has been played. False when the platform did not accept it.
    virtual bool Beep(int frequency, int durationMs) = 0;

    // The service in use (the headless one until another is installed).
    static CDesktopServices& Instance();
    // Installs a service (null restores the headless one) and returns the previous one (null
    // for the headless one). The caller keeps ownership and installs before shells run.
    static CDesktopServices* Install(CDesktopServices* services);
};

// Collects monitor rectangles into a fixed number of slots.
struct SMonitorCollector {
    std::vector<SMonitorRect> rects; // the slots
    int count = 0; // slots filled
};

// The enumeration callback: stores the rectangle in the next slot and returns true; returns
// false (stop) without a collector or a free slot, so a monitor attached after the monitors
// were counted is left out.
bool CollectMonitorRect(const SMonitorRect& rect, SMonitorCollector* collector);

} // namespace qor
