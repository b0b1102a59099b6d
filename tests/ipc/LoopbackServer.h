// The loopback HTTP server of the script tests (tests/scripts/ipc/rest_server.py), started for
// one test and ended with it.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Process.h"
#include "platform/Text.h"

namespace qor::test {

// Tests should check Running() before using Url(), since a server that did not start leaves the
// port empty and no exception tells of it.
class CLoopbackServer {
public:
    CLoopbackServer()
    {
        // The process id and the counter keep port files apart between parallel test processes and
        // between servers in one process.
        static int count = 0;
        const std::string portFile = std::string(::testing::TempDir()) + "loopback-port-"
            + std::to_string(::getpid()) + "-" + std::to_string(++count);
        SpawnProcess(
            { L"python3", FromUtf8(QOR_TEST_SCRIPTS "/ipc/rest_server.py"), FromUtf8(portFile), L"10" },
            false);
        // Polls for up to 200 * 50 ms = 10 seconds; a missing or still empty file leaves m_port
        // empty and the loop goes on.
        for (int i = 0; i < 200 && m_port.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream(portFile) >> m_port;
        }
        std::remove(portFile.c_str());
    }
    ~CLoopbackServer()
    {
        if (!m_port.empty())
            SpawnProcess({ L"curl", L"-s", L"-o", L"/dev/null", FromUtf8(Url() + "/quit") }, true);
    }
    std::string Url() const { return "http://127.0.0.1:" + m_port; }
    bool Running() const { return !m_port.empty(); }

private:
    std::string m_port;
};

} // namespace qor::test
