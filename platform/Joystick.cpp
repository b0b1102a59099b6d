/*
 * Runs SDL's joystick events on a background thread and turns button presses into a bit mask that
 * other threads read without a lock. That thread alone opens and closes the device and publishes
 * its state through two atomics, m_present and m_mask. GetJoystickSource creates this reader on
 * the first call that finds no replacement set, and hands out shared pointers, so a caller keeps
 * its source even after SetJoystickSource has changed it.
 */
#include "platform/Joystick.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <mutex>

#include "platform/Sync.h"
#include "platform/Thread.h"

namespace qor {

namespace {

// Reads the first joystick that opens on its own thread, from SDL's events; the mask is
// kept in an atomic that displays read.
class CSdlJoystickSource final : public IJoystickSource {
public:
    CSdlJoystickSource()
        : m_thread([this](Thread&) { return Run(); }, false)
    {
        // The first scan of the devices is done before a display asks.
        m_ready.Wait(5000);
    }
    ~CSdlJoystickSource() override
    {
        m_quit.store(true);
        m_thread.Join();
    }

    bool IsPresent() const override { return m_present.load(); }
    bool ReadButtons(int& mask) const override
    {
        if (!m_present.load())
            return false;
        mask = m_mask.load();
        return true;
    }

private:
    int Run()
    {
        // SDL must leave the program's signals alone.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_JOYSTICK) != 0) {
            // Set on failure too, so that the constructor does not sit out its whole wait;
            // m_present stays false.
            m_ready.Set();
            return 1;
        }
        if (SDL_NumJoysticks() > 0)
            Open(0);
        m_ready.Set();
        SDL_Event event;
        while (!m_quit.load()) {
            if (!SDL_WaitEventTimeout(&event, 100))
                continue;
            switch (event.type) {
            case SDL_JOYDEVICEADDED:
                // For an added device, which is a device index; for removals and buttons it is an
                // instance id. The test also passes over the event of a device that the first scan
                // has already opened.
                if (!m_joystick)
                    Open(event.jdevice.which);
                break;
            case SDL_JOYDEVICEREMOVED:
                if (m_joystick && event.jdevice.which == SDL_JoystickInstanceID(m_joystick))
                    Close();
                break;
            case SDL_JOYBUTTONDOWN:
            case SDL_JOYBUTTONUP:
                if (m_joystick && event.jbutton.which == SDL_JoystickInstanceID(m_joystick)
                    && event.jbutton.button < 31) {
                    // Button 2 gives 1 << 2 = 4. Buttons from 31 on are dropped, since bit 31 is
                    // the sign bit of a 32-bit int.
                    const int bit = 1 << event.jbutton.button;
                    if (event.type == SDL_JOYBUTTONDOWN)
                        m_mask.fetch_or(bit);
                    else
                        m_mask.fetch_and(~bit);
                }
                break;
            default:
                break;
            }
        }
        Close();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        SDL_Quit();
        return 0;
    }

    void Open(int index)
    {
        m_joystick = SDL_JoystickOpen(index);
        m_mask.store(0);
        m_present.store(m_joystick != nullptr);
    }

    void Close()
    {
        if (m_joystick)
            SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        m_present.store(false);
        m_mask.store(0);
    }

    std::atomic<bool> m_quit { false };
    std::atomic<bool> m_present { false };
    std::atomic<int> m_mask { 0 };
    SDL_Joystick* m_joystick = nullptr;
    Event m_ready { true, false };
    // Declared last, so the flags and the event exist before the thread's function can use them.
    Thread m_thread;
};

std::mutex g_sourceLock;
std::shared_ptr<IJoystickSource> g_source;
std::shared_ptr<IJoystickSource> g_systemSource;

} // namespace

std::shared_ptr<IJoystickSource> GetJoystickSource()
{
    std::lock_guard lock(g_sourceLock);
    if (g_source)
        return g_source;
    // Made under the lock, so two first calls at once cannot start two readers.
    if (!g_systemSource)
        g_systemSource = std::make_shared<CSdlJoystickSource>();
    return g_systemSource;
}

void SetJoystickSource(std::shared_ptr<IJoystickSource> source)
{
    std::lock_guard lock(g_sourceLock);
    g_source = std::move(source);
}

} // namespace qor
