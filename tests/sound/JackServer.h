// A JACK server with the dummy backend (48 kHz, 256-frame periods) for the tests of one
// process, under a name of its own so that parallel runs do not meet; it becomes the default
// server of the process and is stopped by its id.
//
// The names come from a small pool shared with the script tests' server wrapper, each held
// through a lock on a file of its own for as long as its holder or its server lives. jackd keeps
// 8 server entries for the whole machine and reclaims the entry of a server that died without
// cleaning up only for a server of the same name: servers killed outright under names never used
// again would soon leave no room for any server. The server never outlives the test program:
// one that dies (a failed check under a sanitizer ends it at once) takes the server down
// through the kernel's parent-death signal, so that no server is left running and none keeps
// the test's output open.
#pragma once

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ChildEnd.h"

namespace qor::test {

class CJackServer {
public:
    // synchronous: the server waits for every client in each period (up to the client
    // time-out) instead of going on without a late one, so that a slow peer loses no period.
    explicit CJackServer(bool synchronous = false)
    {
        if (!TakeName())
            return;
        ::setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        // A long client time-out: on a loaded machine the server must not drop a client whose
        // process callback was scheduled late.
        std::vector<const char*> argv { "jackd", "-n", m_name.c_str(), "--no-realtime", "-t", "10000" };
        if (synchronous)
            argv.push_back("-S");
        for (const char* word : { "-d", "dummy", "-r", "48000", "-p", "256" })
            argv.push_back(word);
        argv.push_back(nullptr);
        // The parent-death signal follows the thread that forks: the servers are made on the
        // test program's main thread, which lives as long as the program.
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls before exec: the test program runs other threads.
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0) != 0 || ::getppid() != parent)
                ::_exit(127);
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, STDOUT_FILENO);
                ::dup2(quiet, STDERR_FILENO);
            }
            ::execvp("jackd", const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        if (m_pid < 0)
            return;
        const std::string wait = "jack_wait -s " + m_name + " -w -t 10 > /dev/null 2>&1";
        m_ready = std::system(wait.c_str()) == 0;
    }
    ~CJackServer()
    {
        EndChild(m_pid);
        if (m_lock >= 0)
            ::close(m_lock);
    }
    CJackServer(const CJackServer&) = delete;
    CJackServer& operator=(const CJackServer&) = delete;
    bool IsReady() const { return m_ready; }
    // Kills the server outright, as a crash would end it (no client hears of it first).
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    // Stops the server without ending it, as a server that the machine no longer schedules:
    // its clients' calls wait for answers that do not come. Kill ends a frozen server too.
    void Freeze()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGSTOP);
    }

    // Lets a frozen server go on.
    void Thaw()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
    }

    const std::string& Name() const { return m_name; }

private:
    // Takes the first name of the pool that no live test or server holds, waiting up to a minute
    // for one. The lock's descriptor is left to the server, so that the name stays taken while a
    // server lives on after its test (stopped, or not yet ended by the parent-death signal).
    bool TakeName()
    {
        for (int attempt = 0; attempt < 600; ++attempt) {
            for (int k = 0; k < kJackNamePool; ++k) {
                const std::string path = "/tmp/qor-jack-" + std::to_string(k) + ".lock";
                const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
                if (fd < 0)
                    continue;
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    m_lock = fd;
                    m_name = "qor-jack-" + std::to_string(k);
                    return true;
                }
                ::close(fd);
            }
            ::usleep(100000);
        }
        return false;
    }

    static constexpr int kJackNamePool = 4; // as in tests/scripts/sound/live/jack_server.py
    int m_lock = -1;
    std::string m_name;
    pid_t m_pid = -1;
    bool m_ready = false;
};

} // namespace qor::test
