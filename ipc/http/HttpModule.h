// The HTTP client (cpprestsdk with Boost.Asio and OpenSSL) lives in a module of its own,
// libqorhttp.so beside the program, loaded by the first request that needs it: loading and
// relocating those libraries took a good part of every start-up, while most runs never send
// a request. The module's functions are the REST workers (RestWorkers.h) and the update
// check's requests; the program reaches them through the table below.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qor {

struct SRestGetRequest;
struct SRestPostRequest;

// One document the update check received: its body and the prefix of its variables.
struct SUpdateReply {
    std::string body;
    const wchar_t* prefix;
};

// The module's entry points, with the meanings of the functions of the same names.
struct SHttpModule {
    bool (*IsValidRestUrl)(const std::wstring& url);
    void (*RestGetThread)(std::unique_ptr<SRestGetRequest> request);
    void (*RestPostThread)(std::unique_ptr<SRestPostRequest> request);
    bool (*StartRestGet)(std::unique_ptr<SRestGetRequest> request, bool wait);
    bool (*StartRestPost)(std::unique_ptr<SRestPostRequest> request, bool wait);
    void (*CancelRestWorkers)();
    // The documents of the update check that arrived (with status 200), in request order;
    // a failure ends the list.
    std::vector<SUpdateReply> (*FetchUpdateReplies)(const std::wstring& server, const std::wstring& version);
};

// The module's file name and the name of the function it exports, which returns its table.
inline constexpr const char* kHttpModuleFile = "libqorhttp.so";
inline constexpr const char* kHttpModuleEntry = "QorHttpModule";

// The module's table, loading the module on the first call (any thread); null when it cannot
// be loaded (a message on standard error says why, once).
const SHttpModule* HttpModule();

// The table when the module has been loaded, else null (nothing is loaded).
const SHttpModule* LoadedHttpModule();

} // namespace qor
