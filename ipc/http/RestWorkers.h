// The HTTP request workers behind the REST command: a GET that delivers the response body as
// text or into a file, and a multipart/form-data upload (sent with POST, as such servers
// expect). Each request runs on a thread of its own and posts exactly one event to its shell:
// RESTRESULT with the result text, or RESTEXCEPTION with "Exception thrown: " and the failure.
// Response bodies are data, never expanded: a file receives a GET's body byte for byte, and
// a body wanted as text (a GET's without a file, an upload's answer) arrives whole or fails
// with the reason. A body is never held whole on its way into a file: it is written as it
// arrives, and the connection is read no faster than the file takes it. A body wanted as text
// grows only while the memory the machine can give allows (FitsInMemory); past that the
// request fails and nothing of the body is kept. A request whose owner ends is cancelled and
// posts nothing. The workers run in the
// HTTP module (HttpModule.h): these functions load it on first use, and fail (false, or no
// event) when it cannot be loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/shell/RestEvent.h"
#include "ipc/http/RestOwner.h"

namespace qor {

// Where a worker's event goes (message UWM_SHELL_RESTRESULT or UWM_SHELL_RESTEXCEPTION with
// its texts); called on the worker's thread. Empty: the event goes nowhere.
using SRestTarget = std::function<void(std::uint32_t message, SRestEventTexts texts)>;

struct SRestGetRequest {
    SRestTarget target;
    std::shared_ptr<CRestOwner> owner; // null: only the program's end cancels the request
    std::wstring tag;
    std::wstring url; // validated by IsValidRestUrl
    std::string outputFile; // UTF-8; empty: the body comes back as text
};

struct SRestPostRequest {
    SRestTarget target;
    std::shared_ptr<CRestOwner> owner;
    std::wstring tag;
    std::wstring url;
    std::wstring contentType; // "multipart/form-data"
    std::vector<std::pair<std::string, std::string>> fields; // (name, value), UTF-8
    std::vector<std::pair<std::string, std::string>> files; // (name, path), UTF-8
};

// An absolute http or https URL with a host that the HTTP library accepts.
bool IsValidRestUrl(const std::wstring& url);

// The workers' bodies; they run on the calling thread and post their event before returning.
// A GET into a file writes a temporary file beside it and renames it over the file only when
// the whole body has arrived, so a failed request leaves an existing file as it was; a file
// that another program or item holds locked (CReplaceLock) is not replaced either. HTTP
// statuses of 400 and above are failures that name the status.
void RestGetThread(std::unique_ptr<SRestGetRequest> request);
void RestPostThread(std::unique_ptr<SRestPostRequest> request);

// Starts a worker thread: with wait the call returns after the worker has posted its event,
// otherwise at once. False when no thread can be started (the request is then dropped).
bool StartRestGet(std::unique_ptr<SRestGetRequest> request, bool wait);
bool StartRestPost(std::unique_ptr<SRestPostRequest> request, bool wait);

// Cancels the requests under way and waits until every worker thread has ended; called before
// the environment the workers post to goes away. A worker that does not end within a few
// seconds of its cancellation is left to the process's end, and no worker posts any more.
void CancelRestWorkers();

} // namespace qor
