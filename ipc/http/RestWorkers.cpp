#include "ipc/http/RestWorkers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fstream>
#include <list>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <cpprest/containerstream.h>
#include <cpprest/http_client.h>
#include <cpprest/uri.h>

#include "base/shell/ShellMessages.h"
#include "ipc/http/BodySink.h"
#include "ipc/http/HttpThreads.h"
#include "ipc/http/MultipartFormData.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Text.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

using web::http::client::http_client;

constexpr const wchar_t* kExceptionPrefix = L"Exception thrown: ";

// The worker threads under way with the cancellation of their requests, so that the program
// can end them before the environment they post to goes away.
class CRestWorkerSet {
public:
    struct SWorker {
        pplx::cancellation_token_source cancel;
    };

    std::list<SWorker>::iterator Add()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_workers.emplace_back();
        return std::prev(m_workers.end());
    }
    void Remove(std::list<SWorker>::iterator worker)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_workers.erase(worker);
        m_changed.notify_all();
    }
    // Cancels every request and waits for the workers. A request that does not end within the
    // bound is left running, and from then on no worker posts (their targets are going away).
    void CancelAll()
    {
        bool ended;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            for (SWorker& worker : m_workers)
                worker.cancel.cancel();
            ended = m_changed.wait_for(hold, kEndBound, [this] { return m_workers.empty(); });
        }
        if (!ended) {
            std::lock_guard<std::mutex> hold(m_postLock);
            m_closed = true;
        }
    }
    // Calls post unless the program has stopped waiting for the workers. The posts of the
    // workers take turns, so that none is under way once CancelAll has returned.
    template <class Call> void Post(Call&& post)
    {
        std::lock_guard<std::mutex> hold(m_postLock);
        if (!m_closed)
            post();
    }

private:
    static constexpr std::chrono::seconds kEndBound { 5 };

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::list<SWorker> m_workers;
    std::mutex m_postLock; // never held with m_lock; a post takes its target's locks
    bool m_closed = false;
};

// Made once and never destroyed: a worker left running at the program's end still finds it.
CRestWorkerSet& Workers()
{
    static CRestWorkerSet* const workers = new CRestWorkerSet;
    return *workers;
}

// HTTP clients by base address, kept so that requests to one server reuse its connections
// (the library keeps them alive between requests). A client serves any number of threads.
class CClientCache {
public:
    std::shared_ptr<http_client> Get(const web::uri& base)
    {
        const std::string key = base.to_string();
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (it->first == key) {
                m_clients.splice(m_clients.begin(), m_clients, it);
                return it->second;
            }
        }
        PrepareHttpThreads();
        auto client = std::make_shared<http_client>(base);
        m_clients.emplace_front(key, client);
        if (m_clients.size() > kMaxClients)
            m_clients.pop_back();
        return client;
    }

private:
    static constexpr std::size_t kMaxClients = 16;
    std::mutex m_lock;
    std::list<std::pair<std::string, std::shared_ptr<http_client>>> m_clients; // most recent first
};

CClientCache& Clients()
{
    static CClientCache clients;
    return clients;
}

// The request's event, unless its owner has ended (it gets nothing more).
template <class Request>
void PostRestEvent(const Request& request, std::uint32_t message, std::wstring result)
{
    if (!request.target || (request.owner && request.owner->HasEnded()))
        return;
    Workers().Post([&] { request.target(message, SRestEventTexts { request.tag, std::move(result) }); });
}

template <class Request> void PostFailure(const Request& request, const std::string& what)
{
    PostRestEvent(request, UWM_SHELL_RESTEXCEPTION, kExceptionPrefix + FromUtf8(what));
}

// The client for the URL's scheme, host and port, and the request for its path and query.
struct SAddress {
    web::uri base;
    web::uri resource;
};

SAddress SplitUrl(const std::wstring& url)
{
    const web::uri uri(ToUtf8(url));
    web::uri_builder base;
    base.set_scheme(uri.scheme()).set_host(uri.host()).set_port(uri.port());
    web::uri_builder resource;
    resource.set_path(uri.path()).set_query(uri.query());
    return { base.to_uri(), resource.to_uri() };
}

void CheckStatus(const web::http::http_response& response)
{
    const auto status = response.status_code();
    if (status >= 400)
        throw std::runtime_error("HTTP status " + std::to_string(status) + " " + response.reason_phrase());
}

// A temporary file beside the output file that replaces it once complete.
class CTempOutput {
public:
    explicit CTempOutput(const std::string& target)
        : m_target(target)
    {
        m_path = target + ".qor-XXXXXX";
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0)
            throw std::runtime_error("cannot create a file beside " + target + ": " + std::strerror(errno));
        struct stat info { };
        if (::stat(target.c_str(), &info) == 0)
            ::fchmod(m_fd, info.st_mode & 07777);
        else
            ::fchmod(m_fd, 0666 & ~CurrentUmask());
    }
    ~CTempOutput()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlink(m_path.c_str());
    }
    CTempOutput(const CTempOutput&) = delete;
    CTempOutput& operator=(const CTempOutput&) = delete;

    void Write(const unsigned char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw std::runtime_error("cannot write " + m_target + ": " + std::strerror(errno));
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    void Commit()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            throw std::runtime_error("cannot write " + m_target + ": " + std::strerror(errno));
        CReplaceLock replace;
        if (replace.Take(m_target) != 0)
            throw std::runtime_error(
                "cannot replace " + m_target + ": another program or item holds it locked");
        if (::rename(m_path.c_str(), m_target.c_str()) != 0)
            throw std::runtime_error("cannot replace " + m_target + ": " + std::strerror(errno));
        m_committed = true;
    }

private:
    // The process's file-creation mask, read without changing it (other threads may be
    // creating files).
    static mode_t CurrentUmask()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Umask:", 0) == 0)
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
        return 022;
    }

    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    bool m_committed = false;
};

// A body wanted as text, gathered in memory as it arrives. It grows only by what the machine
// can give now: past that the request fails, and what had arrived goes with it.
class CTextBody {
public:
    void Append(const std::uint8_t* data, std::size_t size)
    {
        const std::uint64_t needed = std::uint64_t(m_bytes.size()) + size;
        if (needed > m_bytes.capacity()) {
            const std::uint64_t grown
                = std::max<std::uint64_t>(needed, std::uint64_t(m_bytes.capacity()) * 2);
            if (!FitsInMemory(grown))
                throw TooLarge(needed);
            m_bytes.reserve(grown);
        }
        m_bytes.insert(m_bytes.end(), data, data + size);
    }
    std::vector<unsigned char> Take() { return std::move(m_bytes); }

    static std::runtime_error TooLarge(std::uint64_t bytes)
    {
        return std::runtime_error("the response body does not fit in the memory available ("
            + std::to_string(bytes) + " bytes and more)");
    }

private:
    std::vector<unsigned char> m_bytes;
};

// Gives the request a sink for its body and detaches the sink when the worker is done with it,
// whether or not the library still holds it.
class CSinkGuard {
public:
    CSinkGuard(web::http::http_request& request, CBodySink::Consumer consumer)
        : m_sink(CBodySink::Make(std::move(consumer)))
    {
        request.set_response_stream(concurrency::streams::streambuf<std::uint8_t>(m_sink).create_ostream());
    }
    ~CSinkGuard() { m_sink->Detach(); }
    CSinkGuard(const CSinkGuard&) = delete;
    CSinkGuard& operator=(const CSinkGuard&) = delete;

private:
    std::shared_ptr<CBodySink> m_sink;
};

void ThrowIfCancelled(const pplx::cancellation_token& cancel)
{
    if (cancel.is_canceled())
        throw std::runtime_error("request cancelled");
}

// A response once its status has been checked and its whole body has gone to the request's
// sink.
web::http::http_response RequestComplete(
    http_client& client, web::http::http_request& request, const pplx::cancellation_token& cancel)
{
    return client.request(request, cancel)
        .then([](const web::http::http_response& response) {
            CheckStatus(response);
            return response.content_ready();
        })
        .get();
}

// A GET's body written into the temporary file as it arrives, which then replaces the file.
void SaveBody(http_client& client, web::http::http_request& get, const std::string& file,
    const pplx::cancellation_token& cancel)
{
    CTempOutput output(file);
    {
        CSinkGuard sink(get, [&output, cancel](const std::uint8_t* data, std::size_t size) {
            ThrowIfCancelled(cancel);
            output.Write(data, size);
        });
        RequestComplete(client, get, cancel);
    }
    ThrowIfCancelled(cancel);
    output.Commit();
}

// Runs a worker registered with the worker set: on a thread of its own, or, when the caller
// waits for it anyway, on the calling thread (which is the same as starting and joining a
// thread, without the cost of one).
template <class Request>
bool StartWorker(std::unique_ptr<Request> request, bool wait,
    void (*run)(std::unique_ptr<Request>, const pplx::cancellation_token&))
{
    auto worker = Workers().Add();
    const pplx::cancellation_token token = worker->cancel.get_token();
    // The owner's end cancels the request; the worker forgets it when it ends.
    const std::shared_ptr<CRestOwner> owner = request->owner;
    const std::uint64_t registration
        = owner ? owner->Register([cancel = worker->cancel] { cancel.cancel(); }) : 0;
    auto finish = [owner, registration, worker] {
        if (owner)
            owner->Forget(registration);
        Workers().Remove(worker);
    };
    if (wait) {
        run(std::move(request), token);
        finish();
        return true;
    }
    try {
        std::thread([request = std::move(request), token, run, finish]() mutable {
            run(std::move(request), token);
            finish();
        }).detach();
    } catch (const std::system_error&) {
        finish();
        return false;
    }
    return true;
}

// A complete response body as the text a script receives. The library takes it as text only
// under a textual content type, converting the character set that type declares to UTF-8; a
// body without a content type is taken as UTF-8 as it stands. What a script's text cannot
// carry whole (a NUL, bytes that are not UTF-8, a part of a character) is refused rather than
// cut or replaced, so the script hears that it has to ask for the body in a file. body is the
// whole body as it arrived (CTextBody); the conversion's copies must fit in memory as well.
std::wstring ResponseText(const web::http::http_response& response, std::vector<unsigned char> body)
{
    if (!FitsInMemory(body.size(), 1 + sizeof(wchar_t)))
        throw CTextBody::TooLarge(body.size());
    response._get_impl()->set_instream(concurrency::streams::bytestream::open_istream(std::move(body)));
    const std::string type = response.headers().content_type();
    const std::string refused = "the response body is not text: ";
    std::string text;
    try {
        text = response.extract_utf8string(type.empty()).get();
    } catch (const std::exception& failure) {
        throw std::runtime_error(refused + "Content-Type \"" + type + "\" (" + failure.what() + ")");
    }
    if (const std::size_t left = response.body().streambuf().in_avail(); left > 0) {
        throw std::runtime_error(refused + "Content-Type \"" + type + "\" leaves " + std::to_string(left)
            + " of its bytes unconverted");
    }
    if (text.find('\0') != std::string::npos)
        throw std::runtime_error(refused + "it holds a NUL byte");
    if (!IsValidUtf8(text))
        throw std::runtime_error(refused + "it is not valid UTF-8");
    return FromUtf8(text);
}

// A request's response body as text.
std::wstring RequestText(
    http_client& client, web::http::http_request& request, const pplx::cancellation_token& cancel)
{
    CTextBody body;
    web::http::http_response response;
    {
        CSinkGuard sink(request, [&body, cancel](const std::uint8_t* data, std::size_t size) {
            ThrowIfCancelled(cancel);
            body.Append(data, size);
        });
        response = RequestComplete(client, request, cancel);
    }
    return ResponseText(response, body.Take());
}

void RunGet(std::unique_ptr<SRestGetRequest> request, const pplx::cancellation_token& cancel)
{
    try {
        const SAddress address = SplitUrl(request->url);
        const std::shared_ptr<http_client> client = Clients().Get(address.base);
        web::http::http_request get(web::http::methods::GET);
        get.set_request_uri(address.resource);
        std::wstring result;
        if (request->outputFile.empty()) {
            result = RequestText(*client, get, cancel);
        } else {
            SaveBody(*client, get, request->outputFile, cancel);
            result = FromUtf8(request->outputFile);
        }
        PostRestEvent(*request, UWM_SHELL_RESTRESULT, std::move(result));
    } catch (const std::exception& failure) {
        PostFailure(*request, failure.what());
    }
}

void RunPost(std::unique_ptr<SRestPostRequest> request, const pplx::cancellation_token& cancel)
{
    try {
        CMultipartFormData form;
        form.m_fields = std::move(request->fields);
        form.m_files = std::move(request->files);
        const std::string& body = form.BuildBody();
        const SAddress address = SplitUrl(request->url);
        const std::shared_ptr<http_client> client = Clients().Get(address.base);
        web::http::http_request post(web::http::methods::POST);
        post.set_request_uri(address.resource);
        post.set_body(std::vector<unsigned char>(body.begin(), body.end()));
        post.headers().set_content_type(ToUtf8(request->contentType) + "; boundary=" + form.GetBoundary());
        PostRestEvent(*request, UWM_SHELL_RESTRESULT, RequestText(*client, post, cancel));
    } catch (const std::exception& failure) {
        PostFailure(*request, failure.what());
    }
}

} // namespace

bool IsValidRestUrl(const std::wstring& url)
{
    const std::string text = ToUtf8(url);
    if (!web::uri::validate(text))
        return false;
    try {
        const web::uri uri(text);
        return (uri.scheme() == "http" || uri.scheme() == "https") && !uri.host().empty();
    } catch (const std::exception&) {
        return false;
    }
}

void RestGetThread(std::unique_ptr<SRestGetRequest> request)
{
    RunGet(std::move(request), pplx::cancellation_token::none());
}

void RestPostThread(std::unique_ptr<SRestPostRequest> request)
{
    RunPost(std::move(request), pplx::cancellation_token::none());
}

bool StartRestGet(std::unique_ptr<SRestGetRequest> request, bool wait)
{
    return StartWorker(std::move(request), wait, RunGet);
}

bool StartRestPost(std::unique_ptr<SRestPostRequest> request, bool wait)
{
    return StartWorker(std::move(request), wait, RunPost);
}

void CancelRestWorkers()
{
    Workers().CancelAll();
}

} // namespace qor
