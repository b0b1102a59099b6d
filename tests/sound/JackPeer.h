// The JACK peer of the sound tests (tests/sound/jack_peer.py, QOR_JACK_PEER) on a process of
// its own, its output read line by line; stopped by its id.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ChildEnd.h"

extern char** environ;

namespace qor::test {

class CPeer {
public:
    explicit CPeer(const std::vector<std::string>& words)
    {
        int pipes[2];
        if (::pipe(pipes) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
        ::posix_spawn_file_actions_addclose(&actions, pipes[0]);
        std::vector<char*> argv;
        std::vector<std::string> all { "/usr/bin/python3", QOR_JACK_PEER };
        all.insert(all.end(), words.begin(), words.end());
        for (std::string& w : all)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, "/usr/bin/python3", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(pipes[1]);
        m_out = ::fdopen(pipes[0], "r");
    }
    ~CPeer()
    {
        EndChild(m_pid);
        if (m_out)
            std::fclose(m_out);
    }
    // The next line the peer prints; empty when it prints none within the limit (its own
    // waits end within a minute; a client stuck inside a stalled server never answers).
    std::string Line(std::chrono::seconds limit = std::chrono::seconds(90))
    {
        char buffer[256];
        if (!m_out)
            return {};
        pollfd ready { ::fileno(m_out), POLLIN, 0 };
        // Lines are read one at a time and the peer flushes after each: nothing of the next
        // line waits in the stream's buffer while poll looks at the pipe.
        if (::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(limit).count())) <= 0
            || !std::fgets(buffer, sizeof buffer, m_out))
            return {};
        std::string line(buffer);
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

} // namespace qor::test
