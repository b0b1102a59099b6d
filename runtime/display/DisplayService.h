// How NEW reaches the GUI: the application (and the tests' GUI world) installs a display
// service that starts display windows on the GUI thread and ends them again. Without a
// service no display can be made.
#pragma once

#include <atomic>
#include <string>

namespace qor {

class CShell;
class CSPDisplay;

// What the creating shell hands the display before its window exists.
struct SDisplayStartParams {
    std::wstring title;
    // The DISPLAY item's name (the window's object name is "display_" and the name).
    std::wstring name;
    // Display flags (frame kind in bits 0 to 3, joystick 0x10, 0x40 for option R).
    int flags = 0;
    // Dialog placement flags (bit 0 placement given, bit 1 floating, bits 4 to 6 alignment).
    int dialogStyle = 0;
    // Window class 0 to 5.
    int kind = 0;
    // Owner display, or null.
    CSPDisplay* parent = nullptr;
    bool modal = false;
};

class CDisplayService {
public:
    virtual ~CDisplayService() = default;
    // Starts a display with params and waits until its window exists; then sets its title
    // and, under the display's shell lock, its shell. Null when no display can be started
    // (the GUI is closing down). Called on the shell's thread; the GUI thread never waits
    // for the caller.
    virtual CSPDisplay* StartDisplay(const SDisplayStartParams& params, CShell* shell) = 0;
    // Ends a display whose item is gone: its shell is already cleared; the window goes once
    // no background drawing works on its graphs. Any thread; returns at once, but for a modal
    // display only once its owner has been enabled again, so that the owner's state reads so.
    virtual void EndDisplay(CSPDisplay* display) = 0;

    // The service in use, or null when none is installed.
    static CDisplayService* Instance() { return Slot().load(std::memory_order_acquire); }
    // Installs a service (null removes it) and returns the previous one; the caller keeps
    // ownership.
    static CDisplayService* Install(CDisplayService* service)
    {
        return Slot().exchange(service, std::memory_order_acq_rel);
    }

private:
    static std::atomic<CDisplayService*>& Slot()
    {
        static std::atomic<CDisplayService*> slot { nullptr };
        return slot;
    }
};

} // namespace qor
