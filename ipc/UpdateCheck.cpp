/*
 * Fetches two small key=value texts from a configurable server and stores the recognised keys as
 * shell variables. RunUpdateCheck asks first for the release that ReleasePath derives from the
 * version, then for the latest one, and hands each successful reply to ApplyUpdateReply with its
 * own variable prefix. An empty server address skips everything, and a failure leaves the
 * variables already set in place.
 */
#include "ipc/UpdateCheck.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <sstream>

#include <cpprest/http_client.h>

#include "ipc/HttpThreads.h"
#include "platform/Text.h"
#include "zellib/core/ShellVar.h"

namespace qor {

namespace {

constexpr std::size_t kMaxLineLength = 1024;
constexpr auto kTimeout = std::chrono::milliseconds(1000);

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

// "/pub/qor/<first>.<second>" of the version's first two numbers.
std::string ReleasePath(const std::wstring& version)
{
    const std::string text = ToUtf8(version);
    const std::size_t first = text.find('.');
    const std::size_t second = first == std::string::npos ? std::string::npos : text.find('.', first + 1);
    // "3.2.1" is cut before its second dot and gives "/pub/qor/3.2"; "3.2" has no second dot and
    // is used whole.
    const std::string release = second == std::string::npos ? text : text.substr(0, second);
    return "/pub/qor/" + release;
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
        if (line.size() > kMaxLineLength)
            line.resize(kMaxLineLength);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=');
        // With prefix LATEST, "version=1.4" sets LATESTVERSION to "1.4". A line without "=" is a
        // key as a whole and gets an empty value.
        const SUpdateKey* key = FindUpdateKey(line.substr(0, equals));
        // The first unknown key, a blank line included, ends the reply, so a page of some other
        // kind sets nothing from there on.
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
    try {
        PrepareHttpThreads();
        web::http::client::http_client_config config;
        config.set_timeout(kTimeout);
        web::http::client::http_client client(web::uri(ToUtf8(server)), config);
        const std::array<std::pair<std::string, const wchar_t*>, 2> requests = { {
            { ReleasePath(version), L"BUGFIX" },
            { "/pub/qor/latest", L"LATEST" },
        } };
        for (const auto& [path, prefix] : requests) {
            // get() waits for the answer and throws when the request fails, which also gives up
            // the remaining request; a status other than OK skips just this one.
            const web::http::http_response response = client.request(web::http::methods::GET, path).get();
            if (response.status_code() != web::http::status_codes::OK)
                continue;
            // Raw bytes are taken so that the content type the server declares plays no part.
            const std::vector<unsigned char> bytes = response.extract_vector().get();
            ApplyUpdateReply(globals, std::string(bytes.begin(), bytes.end()), prefix);
        }
    } catch (const std::exception&) {
        // Silent by design: the variables set so far stay.
    }
}

} // namespace qor
