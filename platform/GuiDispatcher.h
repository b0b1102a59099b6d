// How the core hands work to the GUI thread. The program installs a Qt implementation
// (queued calls to the main thread); unit tests use ThreadGuiDispatcher, a plain thread.
// Nothing on the GUI thread ever waits for a shell.
#pragma once

#include <functional>
#include <memory>

namespace qor {

class GuiDispatcher {
public:
    virtual ~GuiDispatcher() = default;
    // Queues task for the GUI thread and returns at once.
    virtual void Post(std::function<void()> task) = 0;
    // Runs task on the GUI thread and waits for it; runs it directly when called there.
    virtual void Invoke(std::function<void()> task) = 0;
    virtual bool IsGuiThread() const = 0;

    // The dispatcher in use, or null before one is installed.
    static GuiDispatcher* Instance();
    // Installs one (null removes it); returns the previous. The caller keeps ownership.
    static GuiDispatcher* Install(GuiDispatcher* dispatcher);
};

// A GUI thread stand-in: one worker thread that runs posted tasks in order.
class ThreadGuiDispatcher final : public GuiDispatcher {
public:
    ThreadGuiDispatcher();
    ~ThreadGuiDispatcher() override; // runs what is queued, then ends the thread
    void Post(std::function<void()> task) override;
    void Invoke(std::function<void()> task) override;
    bool IsGuiThread() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qor
