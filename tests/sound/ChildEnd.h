// Ends a child process of the sound tests (a JACK server, a peer) within a bounded time: asked
// with SIGTERM first, killed when it has not gone a few seconds later. A server or a client
// that a loaded machine left stuck inside JACK may never act on the polite request, and a test
// must never wait for it without limit.
#pragma once

#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

namespace qor::test {

inline void EndChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5))
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace qor::test
