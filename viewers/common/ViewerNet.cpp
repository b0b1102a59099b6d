/*
 * A detached thread runs one poll loop over the wake eventfd, the listening socket and the
 * clients. Received bytes pass through the frame splitter, and complete "qor" messages enter the
 * incoming queue under the shared mutex. In the other direction QueueReply fills the outgoing
 * queue and signals the eventfd; the loop then moves those frames to the first client's pending
 * bytes and sends what the socket takes. The port and bind address must be set before
 * StartServerThread, because the thread reads them as it begins.
 */
#include "viewers/common/ViewerNet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace viewer {

namespace {

constexpr std::size_t kReadSize = 8190;
constexpr std::size_t kMaxClients = 63;
// Frames announcing more than this are taken as garbage, not waited for.
constexpr std::int64_t kMaxFrameLength = 64LL << 20;

// Builds the value from single bytes, lowest first, so neither alignment nor the host's byte order
// matters. The caller must have four readable bytes at p.
std::int32_t Int32At(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
        | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// Highest byte first: 0, 0, 1, 4 gives 260.
std::int32_t Int32BEAt(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8
        | static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24);
}

// Overwrites four bytes in place, so b must already reach to at + 4.
void PutInt32(Bytes& b, std::size_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Whether a frame header announces a length that the frame can have.
bool PlausibleFrame(const std::uint8_t* p, std::size_t n)
{
    const std::int64_t total = Int32At(p + 4);
    const int type = Int32At(p + 8);
    if (total > kMaxFrameLength)
        return false;
    if (type == 1) {
        // A type-1 frame is a 20-byte header and rows * cols doubles. Three rows and two columns
        // take 20 + 48 = 68 bytes: values is 6, 6 % 2 is 0 and 6 / 2 equals rows.
        if (total < 20)
            return false;
        // The counts at offsets 12 and 16 are not all here yet. The announced length is at least
        // 20, so Split waits for more bytes and asks again.
        if (n < 20)
            return true;
        const std::int64_t rows = Int32At(p + 12);
        const std::int64_t cols = Int32At(p + 16);
        const std::int64_t values = (total - 20) / 8;
        // With no columns there is nothing to divide by, so only an empty body fits.
        return rows >= 0 && cols >= 0 && (total - 20) % 8 == 0
            && (cols == 0 ? values == 0 : (values % cols == 0 && rows == values / cols));
    }
    // A 16-byte header and at least the terminator; negative lengths fail here too.
    return total >= 17;
}

} // namespace

void LogError(const char* format, ...)
{
    std::fputs("ERROR: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

int SMessage::Type() const
{
    return bytes.size() >= 12 ? Int32At(bytes.data() + 8) : 0;
}

bool SMessage::Text(std::string& text) const
{
    if (Type() != 2 || bytes.size() < 16 || Int32At(bytes.data() + 12) != 1)
        return false;
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + 16);
    const std::size_t n = bytes.size() - 16;
    // strnlen stops at the frame's end, so a text without a terminator is taken whole.
    text.assign(begin, strnlen(begin, n));
    return true;
}

int SMessage::Rows() const
{
    return Type() == 1 && bytes.size() >= 20 ? Int32At(bytes.data() + 12) : 0;
}

int SMessage::Columns() const
{
    return Type() == 1 && bytes.size() >= 20 ? Int32At(bytes.data() + 16) : 0;
}

double SMessage::Value(int row, int column) const
{
    // Values lie column by column after the header: with 3 rows, row 2 of column 1 is at 20 + 8 *
    // (1 * 3 + 2) = 60. The offset is used only once the indices have passed the check below;
    // outside them the result is 0.
    const std::size_t at = 20
        + 8
            * (static_cast<std::size_t>(column) * static_cast<std::size_t>(Rows())
                + static_cast<std::size_t>(row));
    if (row < 0 || column < 0 || row >= Rows() || column >= Columns() || at + 8 > bytes.size())
        return 0;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

Bytes MakeTextFrame(const std::string& text)
{
    // The extra zero byte is the terminator and counts in the length: "window" takes 16 + 6 + 1 =
    // 23 bytes.
    Bytes frame(16 + text.size() + 1, 0);
    frame[0] = 'q';
    frame[1] = 'o';
    frame[2] = 'r';
    PutInt32(frame, 4, static_cast<std::int32_t>(frame.size()));
    PutInt32(frame, 8, 2);
    PutInt32(frame, 12, 1);
    std::memcpy(frame.data() + 16, text.data(), text.size());
    return frame;
}

void CFrameSplitter::Split(const std::uint8_t* bytes, std::size_t count, std::deque<SMessage>& out)
{
    // Leftovers of earlier calls stay at the front of the buffer, so a frame may arrive in several
    // pieces. The loop moves front past each complete message, and the used part is erased once at
    // the end.
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
    std::size_t front = 0;
    while (front < m_buffer.size()) {
        const std::uint8_t* p = m_buffer.data() + front;
        const std::size_t n = m_buffer.size() - front;
        std::int64_t length = 0;
        const char* tag = "qor";
        // Compares only the bytes present, so a buffer holding just "#bu" already counts as a
        // possible bundle and waits for its head.
        if (std::memcmp(p, "#bundle", std::min<std::size_t>(n, 7)) == 0) {
            if (n < 20)
                break; // the bundle's head is not all here yet
            // A bundle of one element: its big-endian size at offset 16, as OSC puts it.
            const std::int64_t element = Int32BEAt(p + 16);
            length = element >= 0 && element <= kMaxFrameLength ? 20 + element : -1;
            tag = "osc";
        } else if (n < 12) {
            // The type field ends at byte 12; until then the frame cannot be judged.
            break;
        } else if ((!m_checkMagic || std::memcmp(p, "qor", 3) == 0)
            && (Int32At(p + 8) == 1 || Int32At(p + 8) == 2)) {
            length = PlausibleFrame(p, n) ? Int32At(p + 4) : -1;
        } else {
            length = -1;
        }
        if (length < 0) {
            // No frame start can be found after a bad header, so everything buffered goes,
            // including frames that followed it.
            LogError("removing %d data from stream", static_cast<int>(n));
            front = m_buffer.size();
            break;
        }
        if (length > static_cast<std::int64_t>(n))
            break;
        SMessage message;
        message.tag = tag;
        message.bytes.assign(p, p + length);
        out.push_back(std::move(message));
        front += static_cast<std::size_t>(length);
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(front));
}

CReceiverState::CReceiverState()
    : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CReceiverState::~CReceiverState()
{
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

// The caller holds the lock. The frame is queued before the eventfd is signalled, so the woken
// thread finds it.
void CReceiverState::QueueReply(Bytes frame)
{
    m_outgoing.push_back(std::move(frame));
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
}

namespace {

struct SClient {
    int fd = -1;
    Bytes pending; // reply bytes not yet taken by the socket
};

// Used by the network thread alone, so the client list needs no lock; only the queues in m_state
// are shared.
class CServer {
public:
    CServer(CReceiverState& state, bool checkMagic)
        : m_state(state)
        , m_splitter(checkMagic)
    {
    }

    void Run()
    {
        if (!Listen())
            std::_Exit(1);
        for (;;) {
            // Rebuilt each round because clients come and go. POLLOUT is asked for only while
            // bytes are pending, since an idle writable socket would make poll return at once
            // every time.
            std::vector<pollfd> fds;
            fds.push_back({ m_state.WakeFd(), POLLIN, 0 });
            fds.push_back({ m_listener, POLLIN, 0 });
            for (const SClient& c : m_clients)
                fds.push_back({ c.fd, static_cast<short>(POLLIN | (c.pending.empty() ? 0 : POLLOUT)), 0 });
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                LogError("poll failed: %s", std::strerror(errno));
                std::_Exit(1);
            }
            // Reading resets the eventfd's counter, without which poll would not sleep again. It
            // comes before SendReplies, so a reply queued after the swap there signals anew.
            if (fds[0].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto got = read(m_state.WakeFd(), &count, sizeof count);
            }
            if (fds[1].revents & POLLIN)
                Accept();
            // Clients by fd: the list may change while they are served.
            for (std::size_t i = 2; i < fds.size(); ++i) {
                // Accept has already run, so a descriptor closed in this loop cannot pass to a new
                // client before the next poll.
                if (fds[i].revents & POLLOUT)
                    Flush(fds[i].fd);
                // Hang-ups and errors go to Receive as well, where recv reports them.
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                    Receive(fds[i].fd);
            }
            SendReplies();
        }
    }

private:
    bool Listen()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        // Lets a restarted viewer bind while old connections on the port are still in TIME_WAIT.
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_state.port));
        if (m_state.bindAddress == "*" || m_state.bindAddress.empty())
            address.sin_addr.s_addr = htonl(INADDR_ANY);
        else if (inet_pton(AF_INET, m_state.bindAddress.c_str(), &address.sin_addr) != 1) {
            LogError("invalid interface address %s", m_state.bindAddress.c_str());
            return false;
        }
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(m_listener, 64) != 0) {
            LogError("cannot listen on %s port %d: %s", m_state.bindAddress.c_str(), m_state.port,
                std::strerror(errno));
            return false;
        }
        return true;
    }

    void Accept()
    {
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // A surplus client is accepted and closed, since leaving it in the backlog would keep poll
        // returning.
        if (m_clients.size() >= kMaxClients) {
            close(fd);
            return;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (m_peer < 0)
            m_peer = fd; // the main program: the first client, the one replies go to
        m_clients.push_back({ fd, {} });
    }

    void Receive(int fd)
    {
        std::uint8_t buffer[kReadSize];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            if (fd == m_peer) {
                // The main program ended the session.
                std::fflush(stdout);
                std::_Exit(0);
            }
            Remove(fd);
            return;
        }
        std::deque<SMessage> cut;
        m_splitter.Split(buffer, static_cast<std::size_t>(n), cut);
        if (cut.empty())
            return;
        // Splitting is finished before the lock is taken, so the display thread's TryLock is
        // refused only during these short moves.
        std::lock_guard hold(m_state.Lock());
        for (SMessage& m : cut) {
            if (std::strcmp(m.tag, "qor") == 0)
                m_state.Incoming().push_back(std::move(m));
            else
                LogError("removing non QOr message");
        }
    }

    void SendReplies()
    {
        std::deque<Bytes> replies;
        {
            // The swap empties the shared queue in an instant; copying and sending then run
            // without the lock.
            std::lock_guard hold(m_state.Lock());
            replies.swap(m_state.Outgoing());
        }
        SClient* peer = Find(m_peer);
        for (Bytes& frame : replies) {
            if (!peer)
                continue; // no client yet: the reply is lost
            peer->pending.insert(peer->pending.end(), frame.begin(), frame.end());
        }
        if (peer)
            Flush(peer->fd);
    }

    void Flush(int fd)
    {
        SClient* c = Find(fd);
        if (!c || c->pending.empty())
            return;
        // MSG_DONTWAIT keeps a slow client from stalling the thread, and MSG_NOSIGNAL turns
        // SIGPIPE into an error. Unsent bytes stay pending: if 20 of 35 go, 15 wait for POLLOUT.
        const ssize_t n = send(fd, c->pending.data(), c->pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            c->pending.erase(c->pending.begin(), c->pending.begin() + n);
    }

    // The pointer holds only until m_clients changes, as adding or erasing a client can move the
    // others.
    SClient* Find(int fd)
    {
        for (SClient& c : m_clients)
            if (c.fd == fd)
                return &c;
        return nullptr;
    }

    void Remove(int fd)
    {
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
            if (it->fd == fd) {
                close(fd);
                m_clients.erase(it);
                return;
            }
    }

    CReceiverState& m_state;
    CFrameSplitter m_splitter;
    int m_listener = -1;
    int m_peer = -1;
    std::vector<SClient> m_clients;
};

} // namespace

bool StartServerThread(CReceiverState& state, bool checkMagic)
{
    try {
        // The thread keeps a reference to state, which must therefore live until the process ends.
        std::thread([&state, checkMagic] {
            CServer server(state, checkMagic);
            server.Run();
        }).detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace viewer
