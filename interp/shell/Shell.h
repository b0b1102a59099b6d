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
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/number/SimpleEval.h"
#include "base/shell/IdList.h"
#include "base/shell/PlanSwitch.h"
#include "base/shell/ShellCallback.h"
#include "base/shell/ShellVar.h"
#include "base/text/TextUtils.h"
#include "interp/shell/FrameVariablePool.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/ShellDebugHooks.h"
#include "interp/shell/StatementScratch.h"
#include "platform/MessageQueue.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "runtime/items/HostExtension.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"
#include "runtime/macro/MacroStatement.h"
#include "runtime/spu/SPUnitHost.h"

namespace qor {

class CCodeItem;
struct SConditionSide;
class CMacroCode;
class CShellEnv;
class CShellInterpreter;
class CShellFile;
class CShellTable;
class CShellValue;
class CSPData;
class CSPOut;
class CSPIn;
class CSPUnit;
class qorNumber;
struct tCOMMAND_EX;

// Shell states.
inline constexpr int SHELL_RUNNING = 0; // running or idle
inline constexpr int SHELL_MSG_WAIT = 1; // MSG LOOP: block until an event text is queued
inline constexpr int SHELL_MSG_POLL = 2; // MSG LOOP without waiting
inline constexpr int SHELL_STOPPING = 3;
inline constexpr int SHELL_STOPPED = 4; // the worker thread has finished

// Variants of CShell::StartMacro.
inline constexpr int MACRO_CALL = 0; // MACRO: a frame with own variables
inline constexpr int MACRO_CALL_SHARED = 1; // MACROX: the caller's variables are shared
inline constexpr int MACRO_SHELL = 2; // SHELL: the macro runs in a new shell

// How large a shell's worker thread's stack is, and what the interpreter keeps free of it:
// calls that would leave less room, and calls beyond the frame limit, fail with 211 instead
// of letting an endless recursion end the process.
inline constexpr std::size_t kShellStackSize = std::size_t(64) << 20;
inline constexpr int kMaxMacroFrames = 20000;

class CShell final : public CItemHost, public CSPUnitHost, public CShellCallback, public CDialogCallback {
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
    std::uint32_t GetId() const override { return m_id; }
    // "X%.08lX" of the identity.
    std::wstring GetName() const;
    // The sender key with which this shell posts to others: its identity.
    LPARAM GetKey() const { return static_cast<LPARAM>(m_id); }
    CShellEnv* GetEnv() const { return m_env; }
    int GetState() const { return m_state.load(); }
    bool HasThread() const { return m_thread != nullptr; }
    // The worker thread's queue, on which the shell's items run their thread timers; null
    // once the thread is gone.
    MessageQueue* GetThreadQueue() const override { return m_thread ? &m_thread->Queue() : nullptr; }
    CShell* GetOwnerShell() override { return this; }
    // The loaded SPU definition of this name in the environment, or null.
    CCodeItem* FindSpuCode(std::wstring_view name) override;
    // What the item kinds' rows ask of the environment (ItemHost.h).
    CriticalSection* GetEnvironmentLock() const override;
    CCodeItem* FindMacroCode(std::wstring_view name) const override;
    std::wstring GetMacroName(const CCodeItem* code) const override;
    std::wstring GetSpuName(const CCodeItem* code) const override;
    std::unique_ptr<CSPUnit> MakeSpuUnit(std::wstring_view definition, std::wstring_view itemName,
        std::span<const tARGV_EX> connections, bool noThread, int& code) override;
    // The shell's state of a library's registered kind (any thread).
    CShellExtension* GetExtension(const SHostExtensionKind& kind) const override
    {
        return m_extensions.Find(kind);
    }
    // Posts to the shell of this shell's name in its environment, under the environment lock,
    // so that a shell that has ended gets nothing.
    std::function<void(Message&& msg)> MakeLatePoster() const override;

    // --- Posting (any thread) -----------------------------------------------------------
    // Posts (message, wParam = data, lParam = sender key) when the state is 2 or less; a
    // payload travels in msg. Nonzero on success; 0 without posting once the shell stops,
    // and then msg keeps its payload, which stays with the sender.
    int PostShellMessage(Message&& msg) override;
    int PostShellMessage(LPARAM senderKey, std::uint32_t message, WPARAM data) override;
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
    // A value released to input (an input of one of this shell's VALUE items) while the
    // shell cannot pump, because it is itself running the producer (an inline SPU run): the
    // VALUE item takes it now, as the UWM_INPUT_DATA message would make it, and its event text
    // is queued.
    void DeliverInputData(CSPIn* input) override;
    // Appends a text to the event queue (the interpreter's INTERPRET texts).
    void QueueEventText(std::wstring_view text);
    int GetQueuedEventCount() const { return m_events.GetCount(); }
    // Takes every queued event text out of the queue, oldest first.
    std::vector<std::wstring> TakeQueuedEventTexts();
    // Puts texts taken out before back in front of those queued since, oldest first.
    void PutBackQueuedEventTexts(const std::vector<std::wstring>& texts);
    // The state change of MSG LOOP (1, 2) and of EXIT 0 (3); the worker thread changes its
    // state without the shell lock.
    void SetState(int state) { m_state.store(state); }

    // --- Frames (worker thread) ---------------------------------------------------------
    CMacroFrame* GetCurrentFrame() const { return m_frames.empty() ? nullptr : m_frames.back().get(); }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    // The frame becomes the current one.
    void PushFrame(std::unique_ptr<CMacroFrame> frame);
    // Pops the current frame and lowers the depth (not below 0); true when a frame is left.
    bool PopFrame();
    int GetDepth() const override { return m_depth; }
    void SetDepth(int depth) { m_depth = depth < 0 ? 0 : depth; }
    // Runs the frame stack through the interpreter; true when the state is 0 afterwards.
    bool RunUntilReturn();
    // The interpreter's loop behind RunUntilReturn: runs statements of the current frame
    // (popping frames whose code is used up) until the frame that is current on entry has
    // returned, handing out queued events in the MSG states and polling the shell's messages
    // after each step. True when the state is 0 afterwards.
    bool RunFrameStack();
    // The frame becomes current (or, when it is current already, as a new shell's first
    // frame, stays so); words replace its arguments; #MAC names its code and, with an
    // instance, #THIS the instance's item. A caller that found the code by its name gives the
    // name it is registered under as macroName, which saves looking it up again.
    void PushMacroFrame(std::unique_ptr<CMacroFrame> frame, std::span<const tARGV_EX> words, CMacroCode* code,
        CShellInstance* instance, const std::wstring_view* macroName = nullptr);
    // The current frame's arguments := words (copies); then #QARGC, #QARGV and #ARGV.
    void SetArgumentVariables(std::span<const tARGV_EX> words);
    // #QARGC, #QARGV and #ARGV from the current frame's arguments.
    void SetArgumentVariables();
    // Removes up to n arguments at index from the current frame, then sets the argument
    // variables again.
    void ShiftArguments(int n, int index);
    // MACRO, MACROX, SHELL (variant MACRO_CALL ...): words[0] names the macro, the others are
    // its arguments. 0 when a frame was pushed (on this shell, or a new shell was started).
    int StartMacro(std::span<const tARGV_EX> words, int variant);
    // GOSUB (share off), GOSUBX (share on): a frame on the current code at the label words[0].
    int CallLocalLabel(std::span<const tARGV_EX> words, bool share);
    // GOTO with a label name and an optional fallback label.
    int GotoLabel(std::span<const tARGV_EX> words);
    // DISPATCH [options] ...: words[0] is the keyword; jumps to, or (option C) calls, the label
    // named by a prefix and the dispatched word.
    int Dispatch(std::vector<tARGV_EX>& words);
    // A member function of instance (null: the current frame's instance): words[0] names it.
    int CallMember(std::span<const tARGV_EX> words, CShellInstance* instance);
    // EXIT with a count word (absent or not a number: 1): a positive count pops up to that
    // many frames but never the bottom one, 0 stops the shell, a negative count pops until
    // the current frame has a local OnExitAll or only the bottom frame is left.
    void ExitMacro(const std::wstring* countWord);
    // The frames running member functions of instance forget it: its item is released.
    void ForgetInstance(const CShellInstance* instance) override;
    // The INSTANCE item command: LOCK [ms] or UNLOCK (words[0] is the item name).
    int InstanceCommand(
        std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellInstance* instance);

    // --- Statements (worker thread) -----------------------------------------------------
    // Executes one statement. With result the statement is an inline sub-command whose result
    // is wanted; without it is a statement of the current frame. False only when an operand
    // expansion failed or an exception was caught; errors otherwise land in RC and EMSG.
    bool ExecuteStatements(const SMacroStatement& statement, std::wstring* result);
    // Expands an operand list into out: texts, variable values and sub-command results;
    // marked lists then go through ExpandMarkers. False when a sub-command failed.
    bool ExpandArguments(const SMacroOperandList& operands, std::wstring& out, bool marked, bool target);
    // Replaces the tilde and bracket forms of a marked text by item kinds, sizes and
    // attributes. With target the first opening bracket stays a marker for AssignResult.
    void ExpandMarkers(std::wstring_view text, std::wstring& out, bool target);
    // Splits and runs a command text (items, built-ins, interpreter keywords, member calls,
    // macros). result is null when no result is wanted. Returns the code, which the statement
    // stores in RC; handled tells whether the words were a statement at all.
    int ExecuteCommandText(std::wstring_view text, std::wstring* result, bool& handled);
    // ExecuteCommandText of words already split; words may be changed.
    int ExecuteCommandWords(std::vector<tARGV_EX>& words, std::wstring* result, bool& handled);
    // SET, an item command or a built-in command; false when the words are none of them.
    // words[0] is the command word; words may be changed. framePushed (may be null) tells
    // whether a member call pushed a frame.
    bool ExecuteCommand(std::vector<tARGV_EX>& words, bool memberCalls, bool& handled, int& code,
        std::wstring& result, bool* framePushed = nullptr);
    // Checks a command line against the command's descriptor and calls its handler. args are
    // the words after the command word (options are taken out of them).
    // numberAsText: see SCommandCall::numberAsText.
    int CallBuiltinCommand(const tCOMMAND_EX& command, std::vector<tARGV_EX>& args, std::wstring& result,
        bool& handled, bool* numberAsText = nullptr);
    // CallBuiltinCommand for a row with joinedWords whose words, at least minArguments of
    // them, joined make the text in joined, which becomes the result.
    int CallJoinedCommand(const tCOMMAND_EX& command, std::wstring& joined, bool* numberAsText);
    // The result of a built-in command after its handler gave code: the row's result
    // variable or default result. Returns code.
    int FinishBuiltinCommand(const tCOMMAND_EX& command, int code, std::wstring& result);
    // The command of an item: words[0] is the item's name.
    int ItemCommand(SIdNode* node, std::vector<tARGV_EX>& words, bool memberCalls, bool& handled,
        std::wstring& result, bool* framePushed = nullptr);
    // The condition of IF and IFNOT statements.
    int EvaluateCondition(std::span<const tARGV_EX> words, bool& result);
    // The condition of a statement that has a prepared form (SMacroStatement::condition):
    // reads its variables once and gives what evaluating the expanded text would give, the
    // truth value in result and the code (0 or EvaluateCondition's).
    int RunPreparedCondition(const SMacroStatement& statement, bool& result);
    // The whole number of one side of a prepared condition: its literal's, or its variable's
    // read without copying the text; false when the side is no whole number.
    // What a write of a variable in store under the name inner changes besides the store.
    void NoteVariableWritten(const CShellVar& store, std::wstring_view inner);
    bool ReadConditionSideNumber(
        const SConditionSide& side, const SMacroOperandList& operands, double& value) const;

    // --- Assignments (worker thread) ----------------------------------------------------
    // target := value: an instance member, a part of an item, a whole item or a variable.
    // Returns the code, which is also stored in RC when it is not 0.
    int AssignResult(std::wstring_view target, std::wstring_view value);
    // A whole item := the value item (may be null) or the text.
    int AssignToItem(
        SIdNode* target, SIdNode* valueItem, std::wstring_view text, const CSPData* port = nullptr);
    // The text of a number item (which is released): "%.20lg" of a 1 x 1 value, the empty
    // text for an empty one, else the name of a new temporary TABLE item holding it. False
    // when node is no number item.
    bool NumberItemToText(SIdNode* node, std::wstring& text) override;

    // --- Item forms of the expansion (worker thread) ------------------------------------
    // Appends the kind name of the named item, or "*" when there is none; a VALUE item made
    // with option Y that holds data appends its short value text instead.
    void AppendItemType(std::wstring_view name, std::wstring& text);
    // Appends the size of the named item: "-1" when there is none.
    void AppendItemSize(std::wstring_view name, std::wstring& text);
    // The attribute text of an item for the words of an index list. Queries never fail: no
    // words, no such item, an unknown attribute or a kind without attributes give "".
    void GetItemAttribute(std::wstring_view name, std::span<const std::wstring> words, std::wstring& text);
    // The one-line description of an item ("" for kinds without attributes).
    void DescribeItem(const SIdNode& node, std::wstring& text);
    // The parts of the index list whose opening bracket marker is at text[open]: at most 9,
    // each expanded, trimmed, "*" when empty. close receives the position of the matching
    // closing marker. False for a tenth part or a missing closing marker.
    bool ParseIndexList(
        std::wstring_view text, std::size_t open, std::vector<std::wstring>& parts, std::size_t& close);
    // Whether the shell takes the interpreter's direct paths (PlansOn, read when the shell was
    // made): with them off every statement runs the full path.
    bool UsesPlans() const { return m_plans; }
    bool GetInterpretFlag() const { return m_interpret; }
    void SetInterpretFlag(bool on) { m_interpret = on; }
    bool IsDebuggingEnabled() const { return m_debuggingEnabled; }
    void SetDebuggingEnabled(bool on) { m_debuggingEnabled = on; }
    // False when debugging is disabled for the shell or no macro runs; otherwise the
    // interpreter starts the debugger.
    bool EnterDebugMode(bool breakFlag, const std::wstring* message, int code);
    // The shell's script debugger once debug mode was entered, else null.
    CShellDebugHooks* GetDebugger() const { return m_debug.get(); }
    // Creates the debugger through the installed factory when the shell has none; false when
    // there is no factory.
    bool CreateDebugger();
    std::uint32_t GetTimerStamp() const { return m_timerStamp; }
    void SetTimerStamp(std::uint32_t ticks) { m_timerStamp = ticks; }

    // --- Variables (worker thread) ------------------------------------------------------
    // "item.member" a member of an INSTANCE item, "@name" a global, "#name" a local of the
    // current frame, "&name" a member of the current frame's instance, anything else a shell
    // variable. A missing variable reads as the empty text.
    std::wstring GetVariable(std::wstring_view name) const override;
    // GetVariable's text appended to out.
    void AppendVariable(std::wstring_view name, std::wstring& out) const;
    // The variable's text read where it is stored: true when it is one whole number
    // (IsShortInteger), with its value.
    bool ReadShortInteger(std::wstring_view name, double& value) const;
    // The same with the text read by read (false: no number).
    bool ReadVariableNumber(
        std::wstring_view name, bool (*read)(const std::wstring&, double&), double& value) const;
    // Setting the empty text deletes the variable.
    void SetVariable(std::wstring_view name, std::wstring_view value) override;
    // SetVariable with the decimal digits of number, kept beside them as a number.
    void SetWholeVariable(std::wstring_view name, std::int32_t number);
    // With numberItem set, a value that names a number item of this shell is written as the
    // number's text (NumberItemToText).
    void SetVariable(std::wstring_view name, std::wstring_view value, bool numberItem);
    // For reading; a write through it must not touch RC or EMSG (see SetReturnCode).
    CShellVar& GetShellVariables() { return m_vars; }
    // RC := code without the warning bit ("0" for success), EMSG := the code's text (empty
    // for success), or the text a built-in command gave for it in the statement running now.
    void SetReturnCode(int code)
    {
        // Nearly every statement succeeds: while nothing else wrote a shell variable since
        // the last success, RC and EMSG already read "0" and "".
        if (code != 0 || !m_returnCodeZeroStored)
            StoreReturnCode(code);
    }
    // Writes a line into the main window's log.
    void WriteLog(std::wstring_view text) override;

    // --- Items (worker thread) ----------------------------------------------------------
    // Only the worker thread changes the item list, and it reads the list without a lock;
    // whatever links, unlinks or rewrites a node (its object or its word) does so under the
    // item list's lock, which FindItemShared takes for the lookups of other threads. Code
    // that changes the list directly takes the lock too (ItemListLock).
    CIdNameList& GetItems() { return m_items; }
    CriticalSection& ItemListLock() const { return m_itemsLock; }
    // For null or "*" a free automatic name of the kind ("%s#%X" from its prefix and
    // counter); otherwise the requested name when no item has it. False when taken.
    bool MakeItemName(const wchar_t* requested, std::wstring& name, int kind) override;
    // Moves past the automatic name MakeItemName would give an item of the kind now, as a
    // command that names an item it does not make.
    void PassItemName(int kind);
    // Registers an item under name with the item word; the shell's list holds the object
    // (of a CShellItem kind: its first share, which the shell now owns).
    SIdNode* AddItem(std::wstring_view name, CItemObject* object, std::uint32_t word) override;
    // Also moves the walk of a release past the node and ends the debugger's watch on it.
    void RemoveItemNode(SIdNode* node) override;
    // Takes the node out of the list under the item list's lock (nothing else).
    void UnlinkItem(SIdNode* node);
    // The node of that name when its kind matches (ITEM_ANY: any), else null. Every
    // statement asks, and many scripts hold no item: an empty list costs no call.
    SIdNode* FindItemNode(std::wstring_view name, int kind) const override
    {
        return m_items.IsEmpty() ? nullptr : FindListedItem(name, kind);
    }
    CItemObject* FindItemObject(std::wstring_view name, int kind) const override;
    // Any thread: a share of the item of that name when its kind matches (ITEM_ANY: any),
    // taken under the item list's lock, so that the item lives until the reference goes,
    // whatever the worker thread deletes meanwhile. An empty reference when there is no such
    // item or its kind is none of the shared (CShellItem) kinds.
    CItemRef FindItemShared(std::wstring_view name, int kind) const;
    // Gives an item its new word, or its node another object (a table replaced in place; the
    // caller releases the old one afterwards), under the item list's lock.
    void SetItemWord(SIdNode& node, std::uint32_t word);
    void ReplaceItemObject(SIdNode& node, CItemObject* object) override;
    CSPUnit* FindSpuItem(std::wstring_view name) const override;
    // The next node after node (the first for null) whose kind matches, in creation order.
    SIdNode* NextItemOfKind(SIdNode* node, int kind) const override;
    // The name of the first item whose object is object, or the empty text.
    std::wstring GetItemName(const CItemObject* object) const override;
    // The first item whose object is object, or null.
    SIdNode* FindItemNodeOf(const CItemObject* object) const { return m_items.FindByData(object); }
    // Registers a number with at least one row and column as a temporary number item at the
    // current depth, under a generated name; the item list owns the number. False (and the
    // number is dropped) for an empty number.
    bool AddNumberItem(std::wstring& name, qorNumber&& number) override;
    // The array a VALUE item held before a number item's numbers replaced it, kept for the
    // next evaluation to compute into when the shapes match (one at a time; a scalar or an
    // empty value is not kept). TakeSpareNumbers hands it over and leaves none.
    void KeepSpareNumbers(std::unique_ptr<qorNumber> numbers);
    std::unique_ptr<qorNumber> TakeSpareNumbers();
    // The output port that a signal input can be connected to, named by an item name and an
    // optional "." and part name: a VALUE item's output (the part is ignored), an SPU item's
    // root output of that name (synchronised); null for anything else. kind (may be null)
    // receives the item's kind.
    CSPOut* GetItemInputPort(std::wstring_view text, bool& synchronized, int* kind = nullptr) const override;
    CSPOut* GetInputPort(std::wstring_view text, int* kind = nullptr) const override;
    // Releases items. Without a node: the level end after a statement, releasing number items
    // at the depth or deeper, temporary items deeper than the depth and, with local, local
    // items at the depth or deeper; returns whether any went. With a node: that one item
    // (DELETE); a refusal stores its code (+0x8000 when soft) and gives false. next (may be
    // null) receives the node that follows, past nodes released with the item.
    bool ReleaseLevelItems(int* code, bool soft, SIdNode* node, SIdNode** next, bool local);
    // ReleaseLevelItems without a node at the end of a statement, with no call when the
    // bound shows that nothing can go.
    void ReleaseStatementItems(bool local)
    {
        if (m_levelReleaseBound >= m_depth)
            ReleaseLevelItems(nullptr, false, nullptr, nullptr, local);
    }
    // To be called with an item's new word after a change that can make the item releasable
    // at a level end (flags or a level set, guard or protection bits cleared); changes that
    // only narrow the word need no call.
    void NoteItemWordChanged(std::uint32_t word);

    // --- Callbacks ----------------------------------------------------------------------
    void OnShellDeath(CShell*) override { }
    void OnDialogDeath(CSPDialog* dialog) override;

private:
    // The one decoder of the variable scope prefixes, for reading and writing alike: calls
    // use(store, name within it) with the store the name lives in. "inst.member" (also
    // "inst.&member"): the members of that instance (nothing is called when there is none);
    // "@": the environment's globals, under the environment lock; "#": the current frame's
    // variables; "&": the members of the instance whose member function runs (the last two
    // only with a frame and an instance); everything else: the shell's own variables.
    template <class Use> void WithVariableStore(std::wstring_view name, Use&& use) const;

    // What one statement's path leaves for the checks after it: whether it took effect, its
    // code, and whether ExecuteStatements returns at once, with true (a sub-command ended the
    // frame) or false (an operand expansion failed).
    enum class StatementEnd : unsigned char { checks, returnTrue, returnFalse };
    struct SStatementRun {
        bool ok = false;
        int code = 0;
        StatementEnd end = StatementEnd::checks;
    };
    // The paths of ExecuteStatements: control statements (GOTO, IF ... GOTO, EXIT) and
    // command statements ([target :=] command text, inline sub-commands).
    void RunControlStatement(const SMacroStatement& statement, bool sub, SStatementRun& run);
    void RunCommandStatement(const SMacroStatement& statement, std::wstring* result, SStatementRun& run);
    // The checks after a statement's path (unless it ended the statement at once): a
    // statement without effect and without a code fails with "ineffective statement"; a code
    // goes to the debugger, and an error to RC and the program check.
    void CheckStatementRun(SStatementRun& run);
    // GOTO, and IF/IFNOT ... GOTO with a prepared condition, in frame (the current frame):
    // true when the statement is one of them, with its outcome in run; false, with nothing
    // done, for any other. They run nothing and so cannot push or pop a frame.
    bool RunJump(const SMacroStatement& statement, CMacroFrame& frame, SStatementRun& run);
    // A statement of the running loop that RunJump runs, without the debugger: true when it
    // ran, with everything ExecuteStatements does after it.
    bool RunJumpStatement(const SMacroStatement& statement, CMacroFrame& frame);
    // The debugger's trace line of a GOTO.
    void TraceGoto(int target);
    // An inline sub-command that is a built-in with a quick form and a command text of
    // literal texts and variables, run as ExecuteStatements would run it but without its
    // statement frame: true with its result, or false (nothing done that a script could see)
    // for ExecuteStatements to run it.
    bool RunQuickSubCommand(
        const SMacroStatement& statement, std::wstring& commandText, std::wstring& result);
    // A built-in with a quick value form (INT) whose command text is one variable holding a
    // whole number, with blanks before it and operators with whole numbers after it: the
    // result made from the variable's number and the steps the compiler read from the text
    // after it (the statement's plan). False (nothing a script could see done) for any other
    // statement or value.
    bool RunQuickValue(const SMacroStatement& statement, std::wstring& result);
    // The value RunQuickValue's command is given: false where RunQuickValue gives false.
    bool ComputeQuickValue(const SMacroStatement& statement, double& value) const;
    // A statement with a plan (target := quick value, target := $(quick value)) run
    // without expanding and splitting its text, as RunCommandStatement would run it. False,
    // with nothing done that a script could see, for RunCommandStatement to run it.
    bool RunPlannedStatement(const SMacroStatement& statement, SStatementRun& run);
    // target := EVAL expression with an evalValue plan: the expression's program run over the
    // variables' numbers when it is a scalar one and every variable holds one number, as the
    // full path would run it; false, with nothing done, otherwise.
    bool RunPlannedEval(const SMacroStatement& statement, SStatementRun& run);
    // [target :=] NAME words with a macroCall plan: the words taken from the literals and the
    // variables' texts as they are, the command word known to be no built-in, keyword or SET.
    // False, with nothing done that a script could see, for RunCommandStatement to run it.
    bool RunPlannedCall(const SMacroStatement& statement, SStatementRun& run);
    // What RunCommandStatement does with the result of a planned statement's command for its
    // plain target (or without one).
    void FinishPlannedStatement(const SMacroStatement& statement, std::wstring& text, SStatementRun& run);
    // The result of a quick value form for a plan's plain variable target, when it is a
    // whole number of the 32-bit range that command gives as its digits alone and no item
    // could take the assignment: the variable is given the number (SetWholeVariable) and
    // the statement finished; false, with nothing done, otherwise.
    bool SetWholeResult(
        const SMacroStatement& statement, const tCOMMAND_EX& command, double value, SStatementRun& run);
    // ExecuteCommandWords for words whose first is a command word that names no item and is
    // neither SET, nor a built-in, nor an interpreter keyword: a member function or a macro.
    int CallMacroWords(std::span<const tARGV_EX> words, std::wstring* result, bool& handled);
    // After a call pushed a frame: runs it to its return when its result is wanted (RESULT
    // into result), else leaves it to the loop. The code, or kStackOverflow.
    int RunCalledFrame(int code, std::wstring* result);
    // SetReturnCode when RC and EMSG must be written.
    void StoreReturnCode(int code);
    // FindItemNode for a list that holds items.
    SIdNode* FindListedItem(std::wstring_view name, int kind) const;
    // The command text of a command statement: a built-in row, SET, or the words as a command.
    // numberAsText goes to a built-in's handler (SCommandCall::numberAsText).
    void RunCommandText(const SMacroStatement& statement, std::wstring_view commandText, bool sub,
        bool wanted, SStatementScratch& scratch, std::wstring& text, SStatementRun& run, bool* numberAsText);
    // Whether a statement's result may come as a scalar number's text instead of the number
    // item it names (SCommandCall::numberAsText): for a sub-command without a target or a
    // statement whose target is a plain variable, outside INTERPRET and without a debugger,
    // which would see the item.
    // Whether a statement's target names a VALUE item or a table, whole or in part.
    bool NamesDataItem(std::wstring_view target) const;
    bool MayTakeNumberAsText(bool sub, bool hasTarget, bool interpret, std::wstring_view target) const;
    // EXIT [count [command]]: leaves frames and sets RESULT; the code of the command.
    int ExitStatement(std::vector<tARGV_EX>& words);
    // EXIT count QUICK ... with a plan, run from the variables' numbers as ExitStatement
    // runs it; false, with nothing done, for the full path.
    bool RunPlannedExit(const SMacroStatement& statement, SStatementRun& run);
    // What EXIT does with its value once it has it: leaves frames and sets RESULT.
    void LeaveWithValue(const std::wstring* countWord, const std::wstring& value);
    // A statement flagged MSF_ARGUMENT_BINDING run as its ARG /V command would run it, without
    // expanding, splitting and parsing its text; false (nothing done) without a frame.
    bool BindArguments(const SMacroStatement& statement);
    // A "#" variable of the current frame that every call sets, whose store is given: through
    // its fixed slot (CShellVar::SetFixed), or by its "#" name with the plans off.
    void SetFrameVariable(
        CShellVar& store, std::size_t slot, std::wstring_view name, std::wstring_view value);
    // Where new frames take their memory and stores from: none with the plans off.
    CFrameVariablePool* FramePool() { return m_plans ? &m_framePool : nullptr; }
    // ExpandArguments for a statement begun at depth; false (with run.end set) when the
    // statement ends there.
    bool ExpandStatementText(const SMacroOperandList& operands, std::wstring& out, bool marked, bool target,
        int depth, SStatementRun& run);
    void QueueInterpretEvent(int code, bool ok, std::wstring_view target, const std::wstring& text);

    class CRunningStatement;
    // A frame popped while one of its statements runs: the running loop keeps it until the
    // statement ends (KeepRunningFrame).
    void KeepRunningFrame(std::unique_ptr<CMacroFrame> frame);
    // Room for one more frame or sub-command: enough stack left and the frame limit not
    // reached.
    bool HasCallRoom(bool pushesFrame) const;
    // A call found no room: shows the stack-overflow box, sets RC and EMSG to 211 and pops
    // the current frame (whose statement made the call). Returns 211.
    int ReportStackOverflow();
    // The program-check box of a failed statement; Retry enters debug mode, Abort turns the
    // box off for the program.
    void ShowProgramCheck(int code);
    // The box of an exception caught while a statement ran (null: one that is no
    // std::exception); storage that ran out is also the statement's code 1.
    void ReportStatementException(const std::exception* exception);
    // The name under which a code section is registered ("" for none).
    std::wstring MacroNameOf(const CCodeItem* code);
    // Whole-item assignment to a TABLE item: the old table gives way to a new one.
    int ReplaceTableItem(SIdNode* target, SIdNode* valueItem, std::wstring_view text, const CSPData* port);
    // A part of an item named by an index list.
    int AssignToItemPart(SIdNode* target, std::span<const std::wstring> parts, SIdNode* valueItem,
        std::wstring_view text, const CSPData* port);
    // The variable name (target without bracket markers) := the data of an SPU output.
    void AssignPortData(std::wstring_view target, std::wstring_view name, const CSPData& data);
    // Registers a table under name at the current depth with the given flags.
    SIdNode* AddTableItem(std::wstring_view name, CShellTable* table, std::uint32_t flags);
    // Releases one item as ReleaseLevelItems with a node does; following is moved past the
    // nodes that are unlinked with it.
    bool ReleaseItem(SIdNode* node, bool soft, int* code, SIdNode*& following);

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
    // The event text that the sending item makes of the message (none for other senders).
    std::wstring MakeSenderItemEvent(Message& msg);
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
    std::unique_ptr<CShellDebugHooks> m_debug;
    CShellEnv* const m_env;
    // The libraries' states for this shell, made with it before its thread runs.
    CShellExtensions m_extensions;
    CShellVar m_vars;
    // Before the frames, which give their variable stores back to it when they end.
    CFrameVariablePool m_framePool;
    std::unique_ptr<qorNumber> m_spareNumbers; // KeepSpareNumbers
    std::vector<std::unique_ptr<CMacroFrame>> m_frames;
    // The frames whose statements the running loops execute right now, innermost last. A
    // frame popped meanwhile waits here (popped) for its statement to end, so that the
    // statement's code stays in use and the frame stays valid for it.
    struct SRunningFrame {
        CMacroFrame* frame;
        std::unique_ptr<CMacroFrame> popped;
    };
    std::vector<SRunningFrame> m_runningFrames;
    int m_depth = 0;
    // Set when a call found no room; the statement that ran the failed call's caller turns
    // it into its code.
    bool m_stackOverflow = false;
    bool m_interpret = false;
    const bool m_plans = PlansOn();
    // Working texts and word lists of the running statements, reused from one to the next.
    CStatementScratchPool m_scratch;
    // The variables' texts of a prepared condition (RunPreparedCondition), which runs no
    // statement while it reads them.
    std::wstring m_conditionTexts[2];
    // The result of RunPlannedStatement, which runs no statement inside it.
    std::wstring m_planResult;
    // The value of the last EXIT run by its plan, and whether RESULT still holds it as it is
    // (no statement ran since): a caller waiting for the call's result takes it from here.
    std::wstring m_exitValue;
    bool m_exitValueHeld = false;
    // RC and EMSG hold "0" and "" as SetReturnCode (0) left them: no shell variable was
    // written since. Never set with the plans off.
    bool m_returnCodeZeroStored = false;
    // The text a built-in command gave for its code (SCommandCall::message), which EMSG shows
    // for that code until the statement ends; empty when it gave none.
    std::wstring m_codeText;
    int m_codeTextCode = 0;
    std::uint32_t m_timerStamp;
    CIdNameList m_items;
    // Held by the worker thread while it changes m_items, and by other threads' lookups.
    mutable CriticalSection m_itemsLock;
    // No item that a level end could release has a release level above this bound (see
    // ReleaseLevelOf in the release code), so a level end below it walks no items: scripts
    // that hold many items do not pay for them in every statement.
    int m_levelReleaseBound = std::numeric_limits<int>::max();
    // While a kind's row releases an item: the node the releasing walk goes on with, which
    // RemoveItemNode moves past the nodes the row unlinks with its item.
    SIdNode** m_releaseFollowing = nullptr;
    CIdList m_events { true };
    std::int64_t m_debugKeyDeadline = 0;
    int m_debugKeyCount = 0;
    std::array<int, kLastItemKind + 1> m_itemNameCounters {};
    const std::uint32_t m_id;
    std::atomic<bool> m_resumed { false };
};

} // namespace qor
