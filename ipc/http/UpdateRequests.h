// The update check's two requests (HTTP module side; see UpdateCheck.h for the check).
#pragma once

#include <string>
#include <vector>

#include "ipc/http/HttpModule.h"

namespace qor {

// Asks server for "/pub/qor/<major>.<minor>" (prefix BUGFIX) and "/pub/qor/latest" (prefix
// LATEST) with time-outs of 1000 ms each; the replies with status 200, until a failure.
std::vector<SUpdateReply> FetchUpdateReplies(const std::wstring& server, const std::wstring& version);

} // namespace qor
