#include "ipc/ip/IPChannel.h"

#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <boost/asio.hpp>
#include <future>
#include <mutex>
#include <thread>

#include "base/shell/ItemOwner.h"
#include "base/shell/ShellMessages.h"
#include "platform/Text.h"

namespace qor {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using boost::system::error_code;

namespace {

// The process's network I/O thread: started by the first channel, stopped at exit.
class CIPService {
public:
    CIPService()
        : m_work(asio::make_work_guard(m_io))
        , m_thread([this] { m_io.run(); })
    {
    }
    ~CIPService()
    {
        m_stopped = true;
        m_work.reset();
        m_io.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    asio::io_context& Io() { return m_io; }
    // After the service has stopped (the process is ending) jobs run on the caller's thread:
    // there is no I/O thread left to race with.
    bool RunsHere() const { return m_stopped || std::this_thread::get_id() == m_thread.get_id(); }

private:
    std::atomic<bool> m_stopped { false };
    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::thread m_thread;
};

CIPService& Service()
{
    static CIPService service;
    return service;
}

std::wstring Wide(const std::string& text)
{
    return FromUtf8(text);
}

SIPFailure Failure(const error_code& error)
{
    return { error.value() ? error.value() : -1, Wide(error.message()) };
}

SIPNotice Notice(EIPNotice kind, const error_code& error = {})
{
    SIPNotice notice;
    notice.kind = kind;
    if (error) {
        notice.error = error.value();
        notice.errorText = Wide(error.message());
    }
    return notice;
}

bool MakeAddress(const std::wstring& text, asio::ip::address_v4& out)
{
    error_code error;
    out = asio::ip::make_address_v4(ToUtf8(text), error);
    return !error;
}

} // namespace

struct CIPChannel::SState {
    mutable std::mutex attachLock;
    CItemOwner* shell = nullptr;
    LPARAM itemKey = 0;
    std::wstring socketId;

    // I/O thread only.
    EKind kind = EKind::None;
    std::unique_ptr<tcp::socket> stream;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<udp::socket> datagram;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(64 * 1024);
    udp::endpoint from;
    std::uint64_t generation = 0; // advanced by every close: older handlers are stale
    // Reading waits for the shell: after bytes are handed over, the next read starts when the
    // shell has taken them (ResumeReading), so a fast peer meets TCP's flow control rather
    // than filling memory.
    bool readArmed = false;
    bool readPaused = false;
};

std::shared_ptr<CIPChannel> CIPChannel::Create()
{
    return std::shared_ptr<CIPChannel>(new CIPChannel());
}

CIPChannel::CIPChannel()
    : m_state(std::make_unique<SState>())
{
    Service();
}

CIPChannel::~CIPChannel() = default;

void CIPChannel::Attach(CItemOwner* shell, LPARAM itemKey, std::wstring socketId)
{
    std::lock_guard hold(m_state->attachLock);
    m_state->shell = shell;
    m_state->itemKey = itemKey;
    m_state->socketId = std::move(socketId);
}

void CIPChannel::Detach()
{
    std::lock_guard hold(m_state->attachLock);
    m_state->shell = nullptr;
}

void CIPChannel::Notify(SIPNotice notice)
{
    // The lock is held while posting, so that Detach returns only after the last post.
    std::lock_guard hold(m_state->attachLock);
    if (!m_state->shell)
        return;
    notice.socketId = m_state->socketId;
    Message msg = MakeMessage(UWM_IP_SOCKET_NOTIFY, 0, m_state->itemKey, std::move(notice));
    m_state->shell->PostShellMessage(std::move(msg));
}

void CIPChannel::RunOnIo(const std::function<void()>& job) const
{
    if (Service().RunsHere()) {
        job();
        return;
    }
    std::promise<void> done;
    asio::post(Service().Io(), [&job, &done] {
        job();
        done.set_value();
    });
    done.get_future().wait();
}

void CIPChannel::Close()
{
    SState& s = *m_state;
    RunOnIo([&s] {
        ++s.generation;
        s.readArmed = false;
        s.readPaused = false;
        error_code ignored;
        if (s.stream) {
            s.stream->shutdown(tcp::socket::shutdown_both, ignored);
            s.stream->close(ignored);
        }
        if (s.acceptor)
            s.acceptor->close(ignored);
        if (s.datagram)
            s.datagram->close(ignored);
        s.stream.reset();
        s.acceptor.reset();
        s.datagram.reset();
        s.kind = EKind::None;
    });
}

CIPChannel::EKind CIPChannel::GetKind() const
{
    EKind kind = EKind::None;
    RunOnIo([this, &kind] { kind = m_state->kind; });
    return kind;
}

SIPFailure CIPChannel::OpenDatagram(const asio::ip::udp::endpoint& endpoint, bool connect)
{
    SState& s = *m_state;
    error_code error;
    s.datagram = std::make_unique<udp::socket>(Service().Io());
    s.datagram->open(udp::v4(), error);
    if (!error) {
        if (connect)
            s.datagram->connect(endpoint, error);
        else
            s.datagram->bind(endpoint, error);
    }
    if (error) {
        s.datagram.reset();
        return Failure(error);
    }
    s.kind = EKind::Udp;
    ReadUdp();
    return {};
}

SIPFailure CIPChannel::Connect(bool udpSocket, const std::wstring& address, int port)
{
    asio::ip::address_v4 ip;
    if (!MakeAddress(address, ip))
        return { -1, L"invalid address" };
    Close();
    SIPFailure failure;
    auto self = shared_from_this();
    RunOnIo([this, self, udpSocket, ip, port, &failure] {
        SState& s = *m_state;
        error_code error;
        if (udpSocket) {
            failure = OpenDatagram(udp::endpoint(ip, static_cast<unsigned short>(port)), true);
            return;
        }
        s.stream = std::make_unique<tcp::socket>(Service().Io());
        s.stream->open(tcp::v4(), error);
        if (error) {
            failure = Failure(error);
            s.stream.reset();
            return;
        }
        s.stream->set_option(tcp::no_delay(true), error);
        s.kind = EKind::Tcp;
        const std::uint64_t generation = s.generation;
        s.stream->async_connect(tcp::endpoint(ip, static_cast<unsigned short>(port)),
            [this, self, generation](const error_code& result) {
                if (generation != m_state->generation || result == asio::error::operation_aborted)
                    return;
                if (result) {
                    Notify(Notice(EIPNotice::Error, result));
                    return;
                }
                Notify(Notice(EIPNotice::Connected));
                ReadTcp();
            });
    });
    return failure;
}

SIPFailure CIPChannel::Listen(bool udpSocket, const std::wstring& address, int port)
{
    asio::ip::address_v4 ip = asio::ip::address_v4::any();
    if (!address.empty() && !MakeAddress(address, ip))
        return { -1, L"invalid address" };
    Close();
    SIPFailure failure;
    auto self = shared_from_this();
    RunOnIo([this, self, udpSocket, ip, port, &failure] {
        SState& s = *m_state;
        error_code error;
        if (udpSocket) {
            failure = OpenDatagram(udp::endpoint(ip, static_cast<unsigned short>(port)), false);
            return;
        }
        s.acceptor = std::make_unique<tcp::acceptor>(Service().Io());
        s.acceptor->open(tcp::v4(), error);
        if (!error)
            s.acceptor->set_option(tcp::acceptor::reuse_address(true), error);
        if (!error)
            s.acceptor->bind(tcp::endpoint(ip, static_cast<unsigned short>(port)), error);
        if (!error)
            s.acceptor->listen(5, error);
        if (error) {
            failure = Failure(error);
            s.acceptor.reset();
            return;
        }
        s.kind = EKind::Listener;
        AcceptNext();
    });
    return failure;
}

void CIPChannel::AcceptNext()
{
    SState& s = *m_state;
    if (!s.acceptor)
        return;
    auto self = shared_from_this();
    const std::uint64_t generation = s.generation;
    s.acceptor->async_accept([this, self, generation](const error_code& error, tcp::socket peer) {
        if (generation != m_state->generation || error == asio::error::operation_aborted)
            return;
        if (error) {
            Notify(Notice(EIPNotice::Error, error));
        } else {
            auto channel = Create();
            error_code ignored;
            peer.set_option(tcp::no_delay(true), ignored);
            channel->m_state->stream = std::make_unique<tcp::socket>(std::move(peer));
            channel->m_state->kind = EKind::Tcp;
            SIPNotice notice = Notice(EIPNotice::Accepted);
            notice.accepted = channel;
            Notify(std::move(notice));
        }
        AcceptNext();
    });
}

void CIPChannel::StartReading()
{
    auto self = shared_from_this();
    asio::post(Service().Io(), [this, self] { ReadTcp(); });
}

void CIPChannel::ResumeReading()
{
    auto self = shared_from_this();
    asio::post(Service().Io(), [this, self] {
        m_state->readPaused = false;
        if (m_state->stream)
            ReadTcp();
        else
            ReadUdp();
    });
}

// The bytes of a read as a Received notice; reading pauses until the shell has them.
void CIPChannel::HandOver(std::size_t n, bool datagram)
{
    SIPNotice notice = Notice(EIPNotice::Received);
    notice.data.assign(m_state->buffer.begin(), m_state->buffer.begin() + static_cast<std::ptrdiff_t>(n));
    notice.datagram = datagram;
    m_state->readPaused = true;
    Notify(std::move(notice));
}

void CIPChannel::ReadTcp()
{
    SState& s = *m_state;
    if (!s.stream || s.readArmed || s.readPaused)
        return;
    s.readArmed = true;
    auto self = shared_from_this();
    const std::uint64_t generation = s.generation;
    s.stream->async_read_some(
        asio::buffer(s.buffer), [this, self, generation](const error_code& error, std::size_t n) {
            if (generation != m_state->generation)
                return;
            m_state->readArmed = false;
            if (error == asio::error::operation_aborted) {
                ReadTcp(); // a send that timed out cancelled this read too
                return;
            }
            if (n > 0)
                HandOver(n, false);
            if (error) {
                const bool orderly = error == asio::error::eof;
                Notify(orderly ? Notice(EIPNotice::PeerClosed) : Notice(EIPNotice::PeerClosed, error));
                return;
            }
            ReadTcp();
        });
}

void CIPChannel::ReadUdp()
{
    SState& s = *m_state;
    if (!s.datagram || s.readArmed || s.readPaused)
        return;
    s.readArmed = true;
    auto self = shared_from_this();
    const std::uint64_t generation = s.generation;
    s.datagram->async_receive_from(
        asio::buffer(s.buffer), s.from, [this, self, generation](const error_code& error, std::size_t n) {
            if (generation != m_state->generation || error == asio::error::operation_aborted)
                return;
            m_state->readArmed = false;
            if (error) {
                // A refused datagram (no receiver at the peer) is reported; reading goes on.
                Notify(Notice(EIPNotice::Error, error));
            } else if (n > 0) {
                HandOver(n, true);
            }
            ReadUdp();
        });
}

SIPFailure CIPChannel::Send(const std::vector<std::uint8_t>& bytes, int timeoutMs, const SIPEndpoint* to)
{
    if (Service().RunsHere())
        return { -1, L"the network is shut down" };
    std::promise<SIPFailure> result;
    auto self = shared_from_this();
    asio::post(Service().Io(), [this, self, &bytes, timeoutMs, to, &result] {
        SState& s = *m_state;
        error_code error;
        if (s.datagram) {
            if (to) {
                asio::ip::address_v4 ip;
                if (!MakeAddress(to->address, ip)) {
                    result.set_value({ -1, L"invalid address" });
                    return;
                }
                s.datagram->send_to(
                    asio::buffer(bytes), udp::endpoint(ip, static_cast<unsigned short>(to->port)), 0, error);
            } else {
                s.datagram->send(asio::buffer(bytes), 0, error);
            }
            result.set_value(error ? Failure(error) : SIPFailure {});
            return;
        }
        if (!s.stream) {
            result.set_value({ -1, L"socket not connected" });
            return;
        }
        // The write and its deadline: whichever ends first decides.
        auto timer = std::make_shared<asio::steady_timer>(Service().Io());
        auto finished = std::make_shared<bool>(false);
        const std::uint64_t generation = s.generation;
        if (timeoutMs > 0) {
            timer->expires_after(std::chrono::milliseconds(timeoutMs));
            timer->async_wait([this, self, finished, generation](const error_code& waited) {
                if (waited || *finished || generation != m_state->generation || !m_state->stream)
                    return;
                error_code ignored;
                m_state->stream->cancel(ignored);
            });
        }
        asio::async_write(*s.stream, asio::buffer(bytes),
            [this, self, timer, finished, generation, &bytes, &result](
                const error_code& written, std::size_t n) {
                *finished = true;
                timer->cancel();
                if (!written) {
                    result.set_value({});
                    return;
                }
                SIPFailure failure = written == asio::error::operation_aborted ? SIPFailure { ETIMEDOUT,
                    Wide(error_code(ETIMEDOUT, boost::system::system_category()).message()) }
                                                                               : Failure(written);
                if (n > 0 && n < bytes.size() && generation == m_state->generation && m_state->stream) {
                    // Part of the message is out: the connection cannot carry another one.
                    error_code ignored;
                    m_state->stream->shutdown(tcp::socket::shutdown_both, ignored);
                    failure.text += L" (connection shut down after a partial send)";
                }
                result.set_value(std::move(failure));
            });
    });
    return result.get_future().get();
}

bool CIPChannel::GetLocal(SIPEndpoint& out) const
{
    bool ok = false;
    RunOnIo([this, &out, &ok] {
        error_code error;
        asio::ip::address address;
        unsigned short port = 0;
        if (m_state->stream) {
            auto e = m_state->stream->local_endpoint(error);
            address = e.address();
            port = e.port();
        } else if (m_state->datagram) {
            auto e = m_state->datagram->local_endpoint(error);
            address = e.address();
            port = e.port();
        } else if (m_state->acceptor) {
            auto e = m_state->acceptor->local_endpoint(error);
            address = e.address();
            port = e.port();
        } else {
            return;
        }
        if (error)
            return;
        out = { Wide(address.to_string()), port };
        ok = true;
    });
    return ok;
}

bool CIPChannel::GetPeer(SIPEndpoint& out) const
{
    bool ok = false;
    RunOnIo([this, &out, &ok] {
        error_code error;
        if (m_state->stream) {
            auto e = m_state->stream->remote_endpoint(error);
            if (!error) {
                out = { Wide(e.address().to_string()), e.port() };
                ok = true;
            }
        } else if (m_state->datagram) {
            auto e = m_state->datagram->remote_endpoint(error);
            if (!error) {
                out = { Wide(e.address().to_string()), e.port() };
                ok = true;
            }
        }
    });
    return ok;
}

bool ResolveAddress(const std::wstring& text, std::wstring& out)
{
    if (text.empty()) {
        out.clear();
        return true;
    }
    asio::ip::address_v4 ip;
    if (MakeAddress(text, ip)) {
        out = Wide(ip.to_string());
        return true;
    }
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(ToUtf8(text).c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> hold(found, freeaddrinfo);
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    out = Wide(asio::ip::address_v4(ntohl(in->sin_addr.s_addr)).to_string());
    return true;
}

} // namespace qor
