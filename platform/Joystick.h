// The joystick buttons that displays poll. A source keeps the button mask of one device
// (bit i set while button i + 1 is pressed); displays read it on their own timer.
//
// The system source reads the first joystick that opens through SDL2's joystick subsystem
// on a thread of its own, started by the first call of GetJoystickSource; it lives until the
// program ends. Tests put a fake source in its place with SetJoystickSource.
#pragma once

#include <memory>

namespace qor {

class IJoystickSource {
public:
    virtual ~IJoystickSource() = default;
    // Whether a device is open (a display made now uses it).
    virtual bool IsPresent() const = 0;
    // The current button mask; false when no device answers. Any thread.
    virtual bool ReadButtons(int& mask) const = 0;
};

// The source displays use: the one set by SetJoystickSource, else the SDL2 reader (started
// on first use). Any thread.
std::shared_ptr<IJoystickSource> GetJoystickSource();
// Replaces the source (null: back to the SDL2 reader). Tests only.
void SetJoystickSource(std::shared_ptr<IJoystickSource> source);

} // namespace qor
