#include "platform/BoundedCall.h"

#include <memory>
#include <system_error>
#include <thread>

#include "platform/Sync.h"

namespace qor {

bool RunWithin(std::function<void()> call, std::uint32_t timeoutMs)
{
    // The event is shared: a call that outlives the wait still sets it.
    auto done = std::make_shared<Event>(true, false);
    try {
        std::thread([call, done] {
            call();
            done->Set();
        }).detach();
    } catch (const std::system_error&) {
        call();
        return true;
    }
    return done->Wait(timeoutMs);
}

} // namespace qor
