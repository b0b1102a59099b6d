/*
 * Sends the update check's two GET requests one after the other through one client, waiting for
 * each answer, and collects the bodies that came with status 200. Each body keeps the prefix its
 * variables will get. A std::exception ends the sequence, and what was collected before it is
 * returned.
 */
#include "ipc/http/UpdateRequests.h"

#include <array>
#include <chrono>
#include <exception>
#include <utility>

#include <cpprest/http_client.h>

#include "ipc/http/HttpThreads.h"
#include "platform/Text.h"

namespace qor {

namespace {

constexpr auto kTimeout = std::chrono::milliseconds(1000);

// "/pub/qor/<first>.<second>" of the version's first two numbers.
std::string ReleasePath(const std::wstring& version)
{
    // For "5.1.1.10096" the first two dots are at 1 and 3, which gives "5.1". A version with fewer
    // than two dots is used whole.
    const std::string text = ToUtf8(version);
    const std::size_t first = text.find('.');
    const std::size_t second = first == std::string::npos ? std::string::npos : text.find('.', first + 1);
    const std::string release = second == std::string::npos ? text : text.substr(0, second);
    return "/pub/qor/" + release;
}

} // namespace

std::vector<SUpdateReply> FetchUpdateReplies(const std::wstring& server, const std::wstring& version)
{
    std::vector<SUpdateReply> replies;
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
            const web::http::http_response response = client.request(web::http::methods::GET, path).get();
            // Another status skips just this reply; the next request is still sent.
            if (response.status_code() != web::http::status_codes::OK)
                continue;
            // Taken as raw bytes because extract_string would throw on a content type that is not
            // text.
            const std::vector<unsigned char> bytes = response.extract_vector().get();
            replies.push_back({ std::string(bytes.begin(), bytes.end()), prefix });
        }
    } catch (const std::exception&) {
        // Silent by design: the replies so far still count.
    }
    return replies;
}

} // namespace qor
