#include "platform/stacktrace/StackTrace.h"

namespace qor {

// This build has no symbol reader: no frame can be captured.
bool CaptureStackTrace(std::string&)
{
    return false;
}

} // namespace qor
