// Helpers of the built-in command tests: a main window that records every posted message and
// plays a window with states, placement and title; a desktop that reports given monitors and
// records beeps; and a fixture that runs command handlers on a shell's own thread with words
// and options parsed from a command line as the interpreter parses them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "zellib/base/TextUtils.h"
#include "zellib/commands/CommandHandlers.h"
#include "zellib/commands/CommandTable.h"
#include "platform/DesktopServices.h"
#include "zellib/core/MainWindow.h"
#include "zellib/core/ShellMessages.h"
#include "zellib/items/ShellTable.h"
#include "zellib/shell/Shell.h"
#include "zellib/shell/ShellEnv.h"

namespace qor::test {

struct SPosted {
    std::uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::optional<std::wstring> text; // a text payload
    std::optional<std::vector<std::wstring>> list; // a list payload
};

class CControlRecordingWindow final : public CMainWindow {
public:
    bool PostMessage(Message&& msg) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        SPosted posted { msg.message, msg.wParam, msg.lParam, std::nullopt, std::nullopt };
        if (const std::wstring* text = msg.PayloadAs<std::wstring>())
            posted.text = *text;
        if (const auto* list = msg.PayloadAs<std::vector<std::wstring>>())
            posted.list = *list;
        m_posted.push_back(std::move(posted));
        return true;
    }
    SMainWindowState GetWindowState() override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_state;
    }
    void SetPlacement(int x, int y, int width, int height) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_state.x = x;
        m_state.y = y;
        m_state.width = width;
        m_state.height = height;
        ++m_placements;
    }
    void SetTitle(const std::wstring& title) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_state.title = title;
    }

    void SetState(const SMainWindowState& state)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_state = state;
    }
    int PlacementCount()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_placements;
    }
    // The messages of one number, in posting order.
    std::vector<SPosted> Posted(std::uint32_t message)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<SPosted> found;
        for (const SPosted& posted : m_posted)
            if (posted.message == message)
                found.push_back(posted);
        return found;
    }
    // The log: each line as posted, a clear as "<clear>".
    std::vector<std::wstring> Log()
    {
        std::vector<std::wstring> lines;
        for (const SPosted& posted : Posted(UWM_LOG_MESSAGE))
            lines.push_back(posted.wParam == 1 ? L"<clear>" : posted.text.value_or(L"<none>"));
        return lines;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_posted.clear();
    }

private:
    std::mutex m_lock;
    std::vector<SPosted> m_posted;
    SMainWindowState m_state;
    int m_placements = 0;
};

class CRecordingDesktop final : public CDesktopServices {
public:
    int GetMonitorCount() override { return countOverride.value_or(static_cast<int>(monitors.size())); }
    SVirtualScreen GetVirtualScreen() override { return screen; }
    bool EnumerateMonitors(const std::function<bool(const SMonitorRect&)>& visit) override
    {
        if (failEnumeration)
            return false;
        for (const SMonitorRect& rect : monitors)
            if (!visit(rect))
                break;
        return true;
    }
    bool MessageBeep(unsigned type) override
    {
        calls.push_back(L"MessageBeep " + std::to_wstring(type));
        return accepted;
    }
    bool Beep(int frequency, int durationMs) override
    {
        calls.push_back(L"Beep " + std::to_wstring(frequency) + L" " + std::to_wstring(durationMs));
        return accepted;
    }

    std::vector<SMonitorRect> monitors;
    SVirtualScreen screen;
    std::optional<int> countOverride;
    bool failEnumeration = false;
    bool accepted = true;
    std::vector<std::wstring> calls;
};

// The words and parsed options of a command line after the command word, as the interpreter
// hands them to a handler.
struct SCommandLine {
    std::vector<tARGV_EX> words;
    std::vector<tARGV_EX> options;
};

inline SCommandLine ParseCommandLine(std::wstring text, bool parseOptions = true)
{
    SCommandLine line;
    NormalizeCommandText(text);
    SplitArguments(text, line.words);
    if (parseOptions)
        ParseOptions(line.words, line.options);
    return line;
}

// An environment with one shell whose thread runs the test's procedures.
class CommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallShellCommandTable();
        env = std::make_unique<CShellEnv>(&window);
        env->SetInterpreter(&interpreter);
        shell = env->CreateShell(nullptr, nullptr);
        ASSERT_NE(shell, nullptr);
    }
    void TearDown() override { env.reset(); }

    // Runs fn on the shell's thread and waits for it.
    void OnShell(CShell& target, const CProcedureInterpreter::Procedure& fn)
    {
        ASSERT_TRUE(interpreter.RunOnShell(target, fn));
    }
    void OnShell(const CProcedureInterpreter::Procedure& fn) { OnShell(*shell, fn); }

    // Calls the handler on the shell's thread with the words and options of line; the
    // result text starts as "keep".
    int Call(ShellCommandHandler handler, const std::wstring& line, int variant = 0, CShell* target = nullptr)
    {
        SCommandLine parsed = ParseCommandLine(line);
        int code = -1;
        OnShell(target ? *target : *shell, [&](CShell& s) {
            result = L"keep";
            SCommandCall call { parsed.words, parsed.options, variant, result };
            code = handler(s, call);
        });
        return code;
    }

    // A command of the table, its sub-keyword chosen by the first word as the interpreter
    // chooses it.
    int Command(const std::wstring& name, const std::wstring& line, CShell* target = nullptr)
    {
        const tCOMMAND_EX* command = nullptr;
        for (const SShellCommandRow& row : GetShellCommandTable())
            if (name == row.name)
                command = row.command;
        if (!command) {
            ADD_FAILURE() << "no command row";
            return -1;
        }
        int variant = command->variant;
        if (command->hasSubKeywords) {
            const SCommandLine parsed = ParseCommandLine(line, command->parseOptions);
            variant = parsed.words.empty() ? -1 : SelectCommandKeyword(*command, parsed.words.front().text);
        }
        return Call(command->handler, line, variant, target);
    }

    std::wstring Variable(const std::wstring& name, CShell* target = nullptr)
    {
        std::wstring value;
        OnShell(target ? *target : *shell, [&](CShell& s) { value = s.GetVariable(name); });
        return value;
    }

    // A plain table item of the shell holding the texts, one entry each.
    CShellTable* AddPlainTable(
        const std::wstring& name, const std::vector<std::wstring>& texts, CShell* target = nullptr)
    {
        CShellTable* added = nullptr;
        OnShell(target ? *target : *shell, [&](CShell& s) {
            CShellTablePtr table(new CShellTable(&s, 1, 0, 0, 0));
            {
                CShellTableLock hold(*table);
                int first = 0;
                if (!texts.empty() && table->AppendEntries(&first, static_cast<int>(texts.size())))
                    for (std::size_t i = 0; i < texts.size(); ++i)
                        table->SetCell(first + static_cast<int>(i), 0, texts[i]);
            }
            added = table.get();
            // The shell's item list takes over the table's first share.
            s.AddItem(name, static_cast<CShellItem*>(table.release()), MakeItemWord(ITEM_TABLE, 0));
        });
        return added;
    }

    // The texts of field 0 of a table's entries.
    std::vector<std::wstring> TableTexts(CShellTable& table)
    {
        std::vector<std::wstring> texts;
        OnShell([&](CShell&) {
            CShellTableLock hold(table);
            for (int entry = -1; table.NextEntry(entry);) {
                std::wstring text;
                table.GetText(entry, 0, text);
                texts.push_back(text);
            }
        });
        return texts;
    }

    CControlRecordingWindow window;
    CProcedureInterpreter interpreter;
    std::unique_ptr<CShellEnv> env;
    CShell* shell = nullptr;
    std::wstring result;
};

} // namespace qor::test
