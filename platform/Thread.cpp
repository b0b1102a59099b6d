#include "platform/Thread.h"

namespace qor {

Thread::Thread(Procedure proc, bool startSuspended) : m_proc(std::move(proc))
{
    if (!startSuspended) {
        m_resumeCalled = true;
        m_resumed.Set();
    }
    // Started last, when every member it uses is in place.
    m_thread = std::thread([this] {
        m_resumed.Wait();
        if (!m_cancelled) {
            MessageQueue::SetCurrent(&m_queue);
            m_exitCode = m_proc(*this);
            MessageQueue::SetCurrent(nullptr);
        }
        // Nobody reads the queue any more: later posts fail and their payloads stay
        // with the sender instead of piling up unread.
        m_queue.Close();
        m_ended.Set();
    });
}

Thread::~Thread()
{
    if (!m_resumeCalled.exchange(true)) {
        m_cancelled = true;
        m_resumed.Set();
    }
    m_queue.PostQuit(0);
    if (m_thread.joinable())
        m_thread.join();
}

bool Thread::Resume()
{
    if (m_resumeCalled.exchange(true))
        return false;
    m_resumed.Set();
    return true;
}

bool Thread::Join(std::uint32_t timeoutMs)
{
    if (IsCurrent())
        return false;
    return m_ended.Wait(timeoutMs);
}

int PumpMessages(MessageQueue& queue, const std::function<void(Message&)>& handle)
{
    Message msg;
    while (queue.Get(msg))
        handle(msg);
    return static_cast<int>(msg.wParam);
}

}  // namespace qor
