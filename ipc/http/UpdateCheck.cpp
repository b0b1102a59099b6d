/*
 * Turns the update server's replies into global shell variables. RunUpdateCheck gets the replies
 * through the HTTP module and hands each body, with its prefix, to ApplyUpdateReply, which accepts
 * just the keys of kUpdateKeys. An empty server address or an unavailable module ends the check
 * before any request.
 */
#include "ipc/http/UpdateCheck.h"

#include <array>
#include <cstdlib>
#include <sstream>

#include "base/shell/ShellVar.h"
#include "ipc/http/HttpModule.h"
#include "platform/Text.h"

namespace qor {

namespace {

constexpr std::size_t kMaxLineLength = 1024;

struct SUpdateKey {
    const char* key;
    const wchar_t* variable; // appended to the request's prefix
};

constexpr std::array<SUpdateKey, 6> kUpdateKeys = { {
    { "date", L"DATE" },
    { "notes", L"NOTES" },
    { "revision", L"REVISION" },
    { "url", L"URL" },
    { "version", L"VERSION" },
    { "description", L"DESCRIPTION" },
} };

const SUpdateKey* FindUpdateKey(const std::string& key)
{
    for (const SUpdateKey& row : kUpdateKeys) {
        if (key == row.key)
            return &row;
    }
    return nullptr;
}

} // namespace

std::wstring GetUpdateServerUrl()
{
    const char* url = std::getenv("QOR_UPDATE_URL");
    return url ? FromUtf8(url) : std::wstring();
}

void ApplyUpdateReply(CShellVar& globals, const std::string& body, const wchar_t* prefix)
{
    std::istringstream lines(body);
    std::string line;
    while (std::getline(lines, line)) {
        // A longer line is cut, not refused, so its key and the start of its value still count.
        if (line.size() > kMaxLineLength)
            line.resize(kMaxLineLength);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=');
        // Without "=" equals is npos: substr then yields the whole line as the key, and the value
        // below is empty. An empty line gives an empty key, which matches no row and so ends the
        // reading. With prefix LATEST, "version=5=1" sets LATESTVERSION to "5=1".
        const SUpdateKey* key = FindUpdateKey(line.substr(0, equals));
        if (!key)
            return;
        const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        globals.Set(std::wstring(prefix) + key->variable, FromUtf8(value));
    }
}

void RunUpdateCheck(CShellVar& globals, const std::wstring& server, const std::wstring& version)
{
    if (server.empty())
        return;
    const SHttpModule* http = HttpModule();
    if (!http)
        return;
    for (const SUpdateReply& reply : http->FetchUpdateReplies(server, version))
        ApplyUpdateReply(globals, reply.body, reply.prefix);
}

} // namespace qor
