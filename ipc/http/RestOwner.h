// What a REST request reports to (a shell): while it lives its requests run; once it ends,
// Cancel stops every request it has in flight, and their workers post nothing more. Shared by
// the shell's state and the requests it made; the requests' workers run in the HTTP module, so
// everything here is inline.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace qor {

class CRestOwner {
public:
    using Canceller = std::function<void()>;

    CRestOwner() = default;
    CRestOwner(const CRestOwner&) = delete;
    CRestOwner& operator=(const CRestOwner&) = delete;

    // Registers how to cancel one request; an owner that has ended already cancels it at once.
    // The number is the one to pass to Forget. Any thread.
    std::uint64_t Register(Canceller cancel)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_ended) {
                const std::uint64_t number = ++m_last;
                m_requests.emplace(number, std::move(cancel));
                return number;
            }
        }
        cancel();
        return 0;
    }
    // The request has ended: ending the owner no longer touches it. Any thread.
    void Forget(std::uint64_t number)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_requests.erase(number);
    }
    // The owner ends: its requests are cancelled (outside the lock: a canceller may run
    // library code), and requests registered later are cancelled as they come. Any thread.
    void Cancel()
    {
        std::vector<Canceller> cancels;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_ended = true;
            for (auto& [number, cancel] : m_requests)
                cancels.push_back(std::move(cancel));
            m_requests.clear();
        }
        for (const Canceller& cancel : cancels)
            cancel();
    }
    bool HasEnded() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_ended;
    }

private:
    mutable std::mutex m_lock;
    bool m_ended = false;
    std::uint64_t m_last = 0;
    std::map<std::uint64_t, Canceller> m_requests;
};

} // namespace qor
