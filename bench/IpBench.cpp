// The raw-socket baseline of the IP item's throughput (bench/ipc/run.sh): numeric frames of
// 1,024 doubles (8,212 bytes, built as the IP item builds them) sent over loopback TCP from
// one thread and read whole by another, with plain blocking sockets.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ipc/ip/FramedMessage.h"

namespace qor {
namespace {

// Times a one-way transfer between two threads of the process. Each timed pass starts a sender
// that connects to a listener kept open for the whole benchmark, while the main thread accepts and
// reads the same number of frames into one buffer. The join ends the pass, so thread start and
// connection setup are timed along with the 20,000 frames.
void BM_RawSocketFrames1024(benchmark::State& state)
{
    const int frames = 20000;
    const Bytes frame = BuildNumericFrame(1024, 1, [](int r, int) { return r + 0.25; });
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero here, so the system picks a free one; getsockname below writes it
    // into address for the sender's connect.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    for (auto _ : state) {
        std::thread sender([&] {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            const int on = 1;
            // Without this, Nagle's algorithm may hold back a small trailing segment until earlier
            // data is acknowledged.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            for (int i = 0; i < frames; ++i)
                for (std::size_t sent = 0; sent < frame.size();) {
                    const ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += static_cast<std::size_t>(n);
                }
            close(fd);
        });
        const int peer = accept(listener, nullptr, nullptr);
        Bytes buffer(frame.size());
        for (int i = 0; i < frames; ++i)
            for (std::size_t got = 0; got < buffer.size();) {
                // TCP keeps no frame borders, so one recv may return only part of a frame; got
                // marks where the next one continues.
                const ssize_t n = recv(peer, buffer.data() + got, buffer.size() - got, 0);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
        close(peer);
        sender.join();
    }
    close(listener);
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(state.iterations() * frames * static_cast<std::int64_t>(frame.size()));
}
// Wall time is used because the main thread's CPU time would leave out the sender's work.
BENCHMARK(BM_RawSocketFrames1024)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qor
