// A shell: one script interpreter with its own worker thread, its variables, its items and
// its queue of event texts. Other threads reach a shell only by posting to it
// (PostShellMessage, PostCommand); everything else runs on the shell's own thread, which
// pumps its messages, turns events into event texts and runs statements through the
// environment's interpreter.
//
// Thread rules: members marked "any thread" may be called from anywhere; all others belong
// to the shell's worker thread (or to the thread that created the shell, before the worker
// is resumed).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "zellib/items/ShellItem.h"
#include "zellib/shell/IdList.h"
#include "zellib/shell/MacroFrame.h"
#include "zellib/shell/ShellCallback.h"
#include "zellib/shell/ShellVar.h"

namespace qor {

class CShellEnv;
class CShellInterpreter;
class CSoundFile;

// Shell states.
inline constexpr int SHELL_RUNNING = 0; // running or idle
inline constexpr int SHELL_MSG_WAIT = 1; // MSG LOOP: block until an event text is queued
inline constexpr int SHELL_MSG_POLL = 2; // MSG LOOP without waiting
inline constexpr int SHELL_STOPPING = 3;
inline constexpr int SHELL_STOPPED = 4; // the worker thread has finished

class CShell final : public CShellCallback, public CDialogCallback {
public:
    // Only CShellEnv::CreateShell constructs shells: the worker thread starts suspended, with
    // frame (may be null) as the shell's bottom frame. id is the shell's identity, unique
    // among live shells.
    CShell(CShellEnv* env, std::unique_ptr<CMacroFrame> frame, std::uint32_t id);
    // Runs on the GUI thread for stopped shells: stops a shell that still runs, waits for its
    // thread to end and lets go of its items.
    ~CShell() override;
    CShell(const CShell&) = delete;
    CShell& operator=(const CShell&) = delete;

    // --- Identity (any thread) ----------------------------------------------------------
    std::uint32_t GetId() const { return m_id; }
    // "X%.08lX" of the identity.
    std::wstring GetName() const;
    // The sender key with which this shell posts to others: its identity.
    LPARAM GetKey() const { return static_cast<LPARAM>(m_id); }
    CShellEnv* GetEnv() const { return m_env; }
    int GetState() const { return m_state.load(); }
    bool HasThread() const { return m_thread != nullptr; }

    // --- Posting (any thread) -----------------------------------------------------------
    // Posts (message, wParam = data, lParam = sender key) when the state is 2 or less; a
    // payload travels in msg. Nonzero on success; 0 without posting once the shell stops,
    // and then msg keeps its payload, which stays with the sender.
    int PostShellMessage(Message&& msg);
    int PostShellMessage(LPARAM senderKey, std::uint32_t message, WPARAM data);
    // Posts a RUN text with the sending shell (or this one) as sender: 0 on success, 15 once
    // the shell stops, 14 for an empty text or a failed post.
    int PostCommand(std::wstring_view text, const CShell* sender);

    // Lets the suspended worker thread run; later calls do nothing.
    void ResumeThread();
    // Waits for the worker thread to finish (state 4); true when it did within timeoutMs.
    bool WaitForEnd(std::uint32_t timeoutMs = INFINITE_WAIT) { return m_endEvent.Wait(timeoutMs); }

    // --- Messages and event texts (worker thread) ----------------------------------------
    // The next shell message (0x1001-0x103F) into msg, after routing item messages; 0 when
    // not waiting and nothing is queued. The quit record reads as UWM_SHELL_EXIT.
    std::uint32_t PumpMessage(Message& msg, bool wait);
    // Takes one message and turns it into at most one event text in the event queue;
    // returns the message number (0 when polling found none).
    std::uint32_t WaitMessageCommand(bool wait);
    // In state 1 waits until a text is queued; in state 1 or 2 hands the oldest text to
    // "#MSG" (the empty text when none is queued); the state then returns to 0 unless the
    // shell is stopping.
    void TakeQueuedMessage();
    // Appends a text to the event queue (the interpreter's INTERPRET texts).
    void QueueEventText(std::wstring_view text);
    int GetQueuedEventCount() const { return m_events.GetCount(); }
    // The state change of MSG LOOP (1, 2) and of EXIT 0 (3); the worker thread changes its
    // state without the shell lock.
    void SetState(int state) { m_state.store(state); }

    // --- Frames (worker thread) ---------------------------------------------------------
    CMacroFrame* GetCurrentFrame() const { return m_frames.empty() ? nullptr : m_frames.back().get(); }
    // The frame becomes the current one.
    void PushFrame(std::unique_ptr<CMacroFrame> frame);
    // Pops the current frame and lowers the depth (not below 0); true when a frame is left.
    bool PopFrame();
    int GetDepth() const { return m_depth; }
    void SetDepth(int depth) { m_depth = depth < 0 ? 0 : depth; }
    // Runs the frame stack through the interpreter; true when the state is 0 afterwards.
    bool RunUntilReturn();
    bool GetInterpretFlag() const { return m_interpret; }
    void SetInterpretFlag(bool on) { m_interpret = on; }
    bool IsDebuggingEnabled() const { return m_debuggingEnabled; }
    void SetDebuggingEnabled(bool on) { m_debuggingEnabled = on; }
    // False when debugging is disabled for the shell or no macro runs; otherwise the
    // interpreter starts the debugger.
    bool EnterDebugMode(bool breakFlag, const std::wstring* message, int code);
    std::uint32_t GetTimerStamp() const { return m_timerStamp; }
    void SetTimerStamp(std::uint32_t ticks) { m_timerStamp = ticks; }

    // --- Variables (worker thread) ------------------------------------------------------
    // "item.member" a member of an INSTANCE item, "@name" a global, "#name" a local of the
    // current frame, "&name" a member of the current frame's instance, anything else a shell
    // variable. A missing variable reads as the empty text.
    std::wstring GetVariable(std::wstring_view name) const;
    // Setting the empty text deletes the variable.
    void SetVariable(std::wstring_view name, std::wstring_view value);
    CShellVar& GetShellVariables() { return m_vars; }
    // RC := code without the warning bit ("0" for success), EMSG := the code's text (empty
    // for success).
    void SetReturnCode(int code);
    // Writes a line into the main window's log.
    void WriteLog(std::wstring_view text);

    // --- Current sound file (worker thread) ---------------------------------------------
    bool UpdateCurrentSoundFile(int* code = nullptr);
    void ResetCurrentSoundFile() { m_currentSoundFile = nullptr; }
    CSoundFile* GetCurrentSoundFile() const { return m_currentSoundFile; }
    // The file named by the shell variable CSF in the environment's sound-file list.
    CSoundFile* FindCurrentSoundFile(int& code);
    // With an open file sets CSF and CSFH and returns it (code 0); otherwise clears both and
    // returns null with code 108.
    CSoundFile* DescribeSoundFile(SIdNode* node, int& code);

    // --- Items (worker thread) ----------------------------------------------------------
    CIdNameList& GetItems() { return m_items; }
    // For null or "*" a free automatic name of the kind ("%s#%X" from its prefix and
    // counter); otherwise the requested name when no item has it. False when taken.
    bool MakeItemName(const wchar_t* requested, std::wstring& name, int kind);
    // Registers an item under name with the item word; the shell's list holds the object
    // (for CShellItem kinds: the CShellItem*, whose first share the shell now owns).
    SIdNode* AddItem(std::wstring_view name, void* object, std::uint32_t word);
    // The node of that name when its kind matches (ITEM_ANY: any), else null.
    SIdNode* FindItemNode(std::wstring_view name, int kind) const;
    void* FindItemObject(std::wstring_view name, int kind) const;
    // The next node after node (the first for null) whose kind matches, in creation order.
    SIdNode* NextItemOfKind(SIdNode* node, int kind) const;
    // The name of the first item whose object is object, or the empty text.
    std::wstring GetItemName(const void* object) const;

    // --- Callbacks ----------------------------------------------------------------------
    void OnShellDeath(CShell*) override { }
    void OnDialogDeath(CSPDialog* dialog) override;

private:
    int ThreadProc();
    CShellInterpreter* Interpreter() const;
    // Runs a RUN text received while idle.
    void ExecuteRunText(const std::wstring& text);
    // The item-list node whose object is the sender key, or null (also for key 0).
    SIdNode* FindSenderNode(LPARAM key) const;
    // The item routing of a thread message before it becomes an event (WAVE, DDECONV).
    void RouteItemMessage(Message& msg);
    // The event text of one message; empty for none. Messages with rules of their own go
    // through the rule table, all others become main-window or item events.
    std::wstring MakeEventText(Message& msg);
    struct SEventRule {
        std::uint32_t message;
        std::wstring (CShell::*make)(Message& msg);
    };
    static const SEventRule kEventRules[];
    std::wstring MakeExitEvent(Message& msg);
    std::wstring MakeRunEvent(Message& msg);
    std::wstring MakeUnitInfoEvent(Message& msg);
    std::wstring MakeTraceEvent(Message& msg);
    std::wstring MakeDropFileEvent(Message& msg);
    std::wstring MakeDdeDisconnectedEvent(Message& msg);
    std::wstring MakeDdeAdviseEvent(Message& msg);
    std::wstring MakeIpEvent(Message& msg);
    std::wstring MakeRestEvent(Message& msg);
    std::wstring MakeItemEventText(Message& msg);
    // The KEY event's text; empty when the press is one of the debug keys.
    std::wstring MakeKeyEventText(const std::wstring& base, SIdNode* sender, WPARAM data);
    // command 1: Ctrl+D, 2: Ctrl+B.
    void ActOnDebugKey(int command);
    void RemoveQueuedText(std::wstring_view text);
    // Lets go of the items that are still registered when the shell is destroyed.
    void ReleaseRemainingItems();

    std::atomic<int> m_state { SHELL_RUNNING };
    std::unique_ptr<Thread> m_thread;
    Event m_endEvent { true, false };
    mutable CriticalSection m_shellLock;
    bool m_debuggingEnabled = true;
    CShellEnv* const m_env;
    CShellVar m_vars;
    std::vector<std::unique_ptr<CMacroFrame>> m_frames;
    int m_depth = 0;
    bool m_interpret = false;
    std::uint32_t m_timerStamp;
    CIdNameList m_items;
    CIdList m_events { true };
    std::int64_t m_debugKeyDeadline = 0;
    int m_debugKeyCount = 0;
    CSoundFile* m_currentSoundFile = nullptr;
    std::array<int, kLastItemKind + 1> m_itemNameCounters {};
    const std::uint32_t m_id;
    std::atomic<bool> m_resumed { false };
};

} // namespace qor
