/*
 * Runs a procedure on its own pthread, which can be created suspended and has a message queue. The
 * constructor starts the thread and waits for m_started; Run then blocks on m_resumed until the
 * constructor, Resume or the destructor has set it. After the procedure returns, Run closes the
 * queue and sets m_ended, which Join waits for. The destructor does the actual pthread_join. Two
 * free functions pump a queue and measure the stack left.
 */
#include "platform/Thread.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

namespace qor {

namespace {

// Raises size to the least pthreads accepts, then rounds up to whole pages: with 4096-byte pages
// 200000 becomes 200704.
std::size_t RoundedStackSize(std::size_t size)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    if (size < static_cast<std::size_t>(PTHREAD_STACK_MIN))
        size = PTHREAD_STACK_MIN;
    return (size + pageSize - 1) / pageSize * pageSize;
}

// Closes the attribute object on every path.
struct SThreadAttributes {
    pthread_attr_t attr;
    int error;
    SThreadAttributes() { error = pthread_attr_init(&attr); }
    ~SThreadAttributes()
    {
        if (error == 0)
            pthread_attr_destroy(&attr);
    }
};

} // namespace

Thread::Thread(Procedure proc, bool startSuspended, std::size_t stackSize)
    : m_proc(std::move(proc))
{
    if (!startSuspended) {
        // Makes a later Resume return false and keeps the destructor from cancelling the
        // procedure.
        m_resumeCalled = true;
        m_resumed.Set();
    }
    SThreadAttributes attributes;
    int error = attributes.error;
    if (error == 0 && stackSize > 0)
        error = pthread_attr_setstacksize(&attributes.attr, RoundedStackSize(stackSize));
    // Started last, when every member it uses is in place.
    if (error == 0)
        error = pthread_create(&m_handle, &attributes.attr, &Thread::Start, this);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_create");
    m_joinable = true;
    // Id and IsCurrent answer from the moment the constructor returns.
    m_started.Wait();
}

void* Thread::Start(void* self)
{
    static_cast<Thread*>(self)->Run();
    return nullptr;
}

void Thread::Run()
{
    // Written before m_started is set, so the constructor's wait makes it visible to the creator.
    m_id = std::this_thread::get_id();
    m_started.Set();
    m_resumed.Wait();
    if (!m_cancelled) {
        MessageQueue::SetCurrent(&m_queue);
        m_exitCode = m_proc(*this);
        MessageQueue::SetCurrent(nullptr);
    }
    // Nobody reads the queue any more: later posts fail and their payloads stay
    // with the sender instead of piling up unread.
    m_queue.Close();
    // Set last, so whoever Join releases finds the exit code stored.
    m_ended.Set();
}

Thread::~Thread()
{
    if (!m_resumeCalled.exchange(true)) {
        // Must precede the Set, or Run could wake and start the procedure.
        m_cancelled = true;
        m_resumed.Set();
    }
    // The join below has no time-out, so the procedure is asked to finish first.
    m_queue.PostQuit(0);
    if (m_joinable)
        pthread_join(m_handle, nullptr);
}

bool Thread::Resume()
{
    // The exchange lets just one caller win, even against the destructor.
    if (m_resumeCalled.exchange(true))
        return false;
    m_resumed.Set();
    return true;
}

bool Thread::Join(std::uint32_t timeoutMs)
{
    // A thread waiting for its own end would block for the whole time-out.
    if (IsCurrent())
        return false;
    return m_ended.Wait(timeoutMs);
}

int PumpMessages(MessageQueue& queue, const std::function<void(Message&)>& handle)
{
    Message msg;
    while (queue.Get(msg))
        handle(msg);
    // The result comes from the message left by the Get that ended the loop.
    return static_cast<int>(msg.wParam);
}

std::size_t GetRemainingStackSize()
{
    // The lowest usable address of this thread's stack, looked up once per thread.
    thread_local const char* low = [] {
        const char* bottom = nullptr;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* address = nullptr;
            std::size_t size = 0;
            std::size_t guard = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0)
                bottom = static_cast<const char*>(address);
            // The guard pages lie at the low end and cannot be used.
            if (bottom && pthread_attr_getguardsize(&attr, &guard) == 0)
                bottom += guard;
            pthread_attr_destroy(&attr);
        }
        return bottom;
    }();
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // An unknown limit reads as unlimited stack.
    if (!low)
        return SIZE_MAX;
    return here > low ? static_cast<std::size_t>(here - low) : 0;
}

} // namespace qor
