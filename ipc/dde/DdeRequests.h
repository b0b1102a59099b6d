// How a DDECONV item has the GUI thread make its calls: the item fills a request record and
// hands it over with a blocking queued call; the GUI thread's handler makes the call on the
// program's server and fills in the results. Shell threads never touch the bus themselves.
#pragma once

#include <cstdint>
#include <string>

#include "ipc/dde/DdeText.h"

namespace qor {

class CShellItem;

enum class DdeCall { Connect, Disconnect, Poke, Execute, Request, Advise };

inline constexpr std::size_t kDdeErrorTextLength = 255;

struct SDdeRequest {
    CShellItem* key = nullptr; // the DDECONV item that asks
    std::wstring errorText; // the server's status text after a failure (at most 255 characters)
    int result = 0; // 1 success, 0 failure
    std::uint32_t conversation = 0; // in; for Connect the new conversation out
    std::wstring service; // Connect
    std::wstring topic; // Connect
    std::wstring formats; // Connect: out, "TEXT"
    std::wstring item; // Poke, Request, Advise; Execute: the command text
    int format = 0; // format index
    DdeBytes data; // Poke: in; Request: out
    int timeoutMs = 0; // Request
    int mode = 0; // Advise: 1 hot start, 0 warm start, -1 stop
};

// Shell thread: makes the call on the GUI thread and waits for it. False (result 0) when no
// GUI thread or no DDE server takes it, or when the GUI thread closes DDE meanwhile.
bool SendDdeRequest(DdeCall call, SDdeRequest& record);

// GUI thread, at shut-down before it waits for the shells: every waiting request fails at
// once and later ones fail without waiting.
void CloseDdeRequests();

// GUI thread: the handler of one call (what SendDdeRequest runs there).
void HandleDdeRequest(DdeCall call, SDdeRequest& record);

} // namespace qor
