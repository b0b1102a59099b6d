#include "platform/stacktrace/StackTrace.h"

// libbacktrace reads the symbol tables and debug sections of the running program itself,
// so stack traces need neither a helper process nor a symbol server.
#define BOOST_STACKTRACE_USE_BACKTRACE
#include <boost/stacktrace.hpp>

namespace qor {

namespace {
constexpr std::size_t kMaxStackFrames = 25;
}

// Kept out of line so that skipping one frame skips exactly this function.
[[gnu::noinline]] bool CaptureStackTrace(std::string& text)
{
    const boost::stacktrace::stacktrace trace(1, kMaxStackFrames);
    if (trace.empty())
        return false;
    for (const boost::stacktrace::frame& frame : trace) {
        const std::string name = frame.name();
        if (name.empty())
            continue;
        text += name;
        text += '\n';
    }
    return true;
}

} // namespace qor
