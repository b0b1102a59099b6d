// A script item's lock held by a thread of its own for the holder's life, as a shell busy with
// the item holds it: the GUI thread's bounded try-lock fails meanwhile.
#pragma once

#include <future>
#include <thread>

#include "runtime/items/ShellItem.h"

namespace qor::test {

class CItemHeldElsewhere {
public:
    explicit CItemHeldElsewhere(CShellItem& item)
    {
        std::promise<void> held;
        std::future<void> isHeld = held.get_future();
        std::future<void> release = m_release.get_future();
        m_thread = std::thread([&item, held = std::move(held), release = std::move(release)]() mutable {
            item.Lock();
            held.set_value();
            release.wait();
            item.Unlock();
        });
        isHeld.wait();
    }
    ~CItemHeldElsewhere()
    {
        m_release.set_value();
        m_thread.join();
    }
    CItemHeldElsewhere(const CItemHeldElsewhere&) = delete;
    CItemHeldElsewhere& operator=(const CItemHeldElsewhere&) = delete;

private:
    std::promise<void> m_release;
    std::thread m_thread;
};

} // namespace qor::test
