// Helpers of the shell tests: a headless main window that records what it receives, an
// interpreter that runs C++ procedures on a shell's thread in place of RUN texts, and a
// payload that counts its destructions.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WideFormat.h"
#include "zellib/core/MainWindow.h"
#include "zellib/core/ShellMessages.h"
#include "zellib/shell/Shell.h"
#include "zellib/shell/ShellEnv.h"
#include "zellib/shell/ShellInterpreter.h"

namespace qor::test {

// A guard against hanging tests only; nothing is asserted about how long anything takes.
inline constexpr auto kHangGuard = std::chrono::seconds(30);

class CRecordingMainWindow final : public CMainWindow {
public:
    bool PostMessage(Message&& msg) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (msg.message == UWM_LOG_MESSAGE) {
            if (msg.wParam == 1)
                ++m_clears;
            if (const std::wstring* line = msg.PayloadAs<std::wstring>())
                m_lines.push_back(*line);
        } else if (msg.message == WM_CLOSE) {
            ++m_closes;
        }
        m_changed.notify_all();
        return true;
    }

    std::vector<std::wstring> Lines()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lines;
    }
    int CloseCount()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_closes;
    }
    int ClearCount()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_clears;
    }
    bool WaitForCloses(int count)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, kHangGuard, [&] { return m_closes >= count; });
    }
    bool WaitForLines(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, kHangGuard, [&] { return m_lines.size() >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::wstring> m_lines;
    int m_closes = 0;
    int m_clears = 0;
};

// Runs the procedure registered under a RUN text on the shell's thread; records the calls of
// EnterDebugMode. Frames are left alone: RunUntilReturn only reports the state.
class CProcedureInterpreter final : public CShellInterpreter {
public:
    using Procedure = std::function<void(CShell&)>;

    void Define(const std::wstring& text, Procedure procedure)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_procedures[text] = std::move(procedure);
    }

    bool RunUntilReturn(CShell& shell) override { return shell.GetState() == SHELL_RUNNING; }

    void ExecuteRunText(CShell& shell, const std::wstring& text) override
    {
        Procedure procedure;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            auto it = m_procedures.find(text);
            if (it == m_procedures.end()) {
                m_unknown.push_back(text);
                return;
            }
            procedure = it->second;
        }
        procedure(shell);
    }

    bool EnterDebugMode(CShell&, bool breakFlag, const std::wstring* message, int code) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_debugEntries.push_back(DebugEntry { breakFlag, message ? *message : std::wstring(), code });
        return false;
    }

    struct DebugEntry {
        bool breakFlag;
        std::wstring message;
        int code;
    };
    std::vector<DebugEntry> DebugEntries()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_debugEntries;
    }
    std::vector<std::wstring> UnknownTexts()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_unknown;
    }

    // Runs fn on the shell's thread (as a RUN text of an idle shell) and waits for it.
    bool RunOnShell(CShell& shell, const Procedure& fn)
    {
        const std::wstring text = FormatW(L"__proc%d", m_next.fetch_add(1));
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        Define(text, [fn, done](CShell& s) {
            fn(s);
            done->set_value();
        });
        if (shell.PostCommand(text, nullptr) != 0)
            return false;
        return finished.wait_for(kHangGuard) == std::future_status::ready;
    }

private:
    std::mutex m_lock;
    std::map<std::wstring, Procedure> m_procedures;
    std::vector<DebugEntry> m_debugEntries;
    std::vector<std::wstring> m_unknown;
    std::atomic<int> m_next { 0 };
};

// A payload that counts how many of its kind have been destroyed.
struct SCountedPayload {
    explicit SCountedPayload(std::atomic<int>* counter)
        : m_counter(counter)
    {
    }
    SCountedPayload(SCountedPayload&& other) noexcept
        : m_counter(std::exchange(other.m_counter, nullptr))
    {
    }
    SCountedPayload(const SCountedPayload&) = delete;
    ~SCountedPayload()
    {
        if (m_counter)
            ++*m_counter;
    }

private:
    std::atomic<int>* m_counter;
};

// An environment with a recording main window and a procedure interpreter.
struct SShellWorld {
    CRecordingMainWindow window;
    CProcedureInterpreter interpreter;
    std::unique_ptr<CShellEnv> env;

    SShellWorld()
        : env(std::make_unique<CShellEnv>(&window))
    {
        env->SetInterpreter(&interpreter);
    }
    ~SShellWorld() { env.reset(); }
};

} // namespace qor::test
