// What a signal input notifies when new data is there: a window, an SPU instance or a shell.
// Inputs reach every target by posting (never by sending, never waiting for it); this file
// holds the small interfaces the targets implement and the map of inputs bound to windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/MessageQueue.h"

namespace qor {

class CSPIn;

// Target kinds of an input.
inline constexpr int SPIN_TARGET_NONE = 0;
inline constexpr int SPIN_TARGET_WINDOW = 1;
inline constexpr int SPIN_TARGET_SPU = 2;
inline constexpr int SPIN_TARGET_SHELL = 3;

// Something an input posts its notifications to. An SPU instance implements it with a post
// to its thread; shells are reached through CShell::PostShellMessage by the input itself.
// Called from any thread (the producer's, the owner's), with the input's section held: a
// synchronised value is read there with CSPIn::GetNotifiedData, never with GetData, whose
// target lock must not be taken under the section.
class CSPInTarget {
public:
    virtual ~CSPInTarget() = default;
    // Posts (message, wParam, lParam); must not block. False when the target takes no more
    // messages; inputs ignore that.
    virtual bool PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
};

// A target that is a thread's message queue (an SPU instance's thread, or any thread that
// pumps a MessageQueue). The queue must outlive the inputs attached to this target.
class CSPInQueueTarget final : public CSPInTarget {
public:
    explicit CSPInQueueTarget(MessageQueue& queue)
        : m_queue(queue)
    {
    }
    bool PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        return m_queue.Post(message, wParam, lParam);
    }

private:
    MessageQueue& m_queue;
};

// A window that inputs can be bound to (graph windows, dialog controls). The window gets
// its notifications as window messages (wParam the input). Binding records the input in
// InputWindowMap; the window must call DetachBoundInputs when it is destroyed, on its own
// thread and before it stops taking posts, so that no input is left pointing at it. The
// destructor repeats it for a window that did not.
class CSPInWindow : public CSPInTarget {
public:
    // Whether the window still exists; a window that is gone when a synchronised value is
    // released makes its input detach itself.
    virtual bool IsWindowAlive() const = 0;
    // Detaches every input bound to this window.
    void DetachBoundInputs();

protected:
    ~CSPInWindow() override;
};

// The inputs bound to each window, in the order of binding. Any thread; one lock guards it,
// and no other lock is taken under it.
class CInputWindowMap {
public:
    // May throw std::bad_alloc; the input is then not recorded.
    void Add(CSPInWindow* window, CSPIn* input);
    // Removes the input from the window's list, and the window's entry once it is empty.
    void Remove(CSPInWindow* window, CSPIn* input);
    // Removes the window's entry and returns its list.
    std::vector<CSPIn*> Take(CSPInWindow* window);
    std::size_t Count(const CSPInWindow* window) const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<const CSPInWindow*, std::vector<CSPIn*>> m_inputs;
};

// The process-wide map.
CInputWindowMap& InputWindowMap();

} // namespace qor
