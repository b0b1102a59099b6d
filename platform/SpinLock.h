// A lock for data held for a few instructions at a time (a variable store's look-up and
// copy): taking and giving it back is one atomic operation each when nobody else holds it,
// where a mutex costs a call into the thread library. A thread that finds it held spins
// briefly and then yields, so a holder that was preempted gets the processor back.
// Not recursive. Meets the Lockable requirements (std::unique_lock, std::lock_guard).
#pragma once

#include <atomic>
#include <thread>

namespace qor {

class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock()
    {
        if (!m_held.exchange(true, std::memory_order_acquire))
            return;
        for (unsigned spins = 0;; ++spins) {
            // Wait while held without writing, then try again.
            while (m_held.load(std::memory_order_relaxed)) {
                if (spins++ >= kSpinsBeforeYield)
                    std::this_thread::yield();
            }
            if (!m_held.exchange(true, std::memory_order_acquire))
                return;
        }
    }

    bool try_lock()
    {
        return !m_held.load(std::memory_order_relaxed) && !m_held.exchange(true, std::memory_order_acquire);
    }

    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    static constexpr unsigned kSpinsBeforeYield = 64;
    std::atomic<bool> m_held { false };
};

} // namespace qor
