#include "ipc/http/HttpThreads.h"

#include <exception>
#include <mutex>
#include <utility> // before the pool header, whose Boost.Asio headers need std::exchange

#include <pplx/threadpool.h>

namespace qor {

namespace {

constexpr std::size_t kHttpThreads = 4;

} // namespace

void PrepareHttpThreads()
{
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            crossplat::threadpool::initialize_with_threads(kHttpThreads);
        } catch (const std::exception&) {
            // Already made by an earlier user of the library: that size stays.
        }
    });
}

} // namespace qor
