// CSPUnit: the worker thread's state machine, the control requests, inline runs and the
// lock step of driven instances.
//
// An instance that waits for its downstream instances (to finish a step, to stop, to end)
// waits on the state board's condition instead of polling; every state change that such a
// wait may be waiting for wakes it. The board also knows which instances are alive: an
// instance reads another's state only under the board's lock and only while that one is
// registered there, so a downstream instance deleted by its shell is never touched again.
//
// Most units drive no other unit and nobody waits for their states, while they change state
// three times a step: a waiter therefore counts itself on the board (under its lock, before it
// tests its condition), and a state change takes the lock and wakes only when someone counts.
// The state (and the count) are sequentially consistent atomics, so either the changer sees
// the waiter's count or the waiter's test sees the new state.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <unordered_set>

#include "base/codes/ErrorCodes.h"
#include "base/shell/ShellMessages.h"
#include "base/text/KeywordTables.h"
#include "platform/Thread.h"
#include "platform/WideFormat.h"
#include "runtime/spu/SPAtom.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"
#include "runtime/spu/SPUnit.h"
#include "runtime/spu/SPUnitHost.h"

namespace qor {

namespace {

// How long GetStateName waits for a unit that is stopping or terminating.
constexpr int kStateNameWaitMs = 300;

struct SStateBoard {
    std::mutex lock;
    std::condition_variable changed;
    std::unordered_set<const CSPUnit*> live;
    // Threads inside a wait on changed (counted under the lock, before their first test).
    std::atomic<int> waiters { 0 };

    // Wakes the waiters after a change made before the call (a sequentially consistent store,
    // or any change followed by a sequentially consistent fence); nothing when nobody waits.
    void Wake()
    {
        if (waiters.load() == 0)
            return;
        {
            // Orders the wake-up after a waiter's test that has not yet gone to sleep.
            std::lock_guard hold(lock);
        }
        changed.notify_all();
    }
};

// Counts a waiter on the board for its lifetime; made with the board's lock held.
class CBoardWaiter {
public:
    explicit CBoardWaiter(SStateBoard& board)
        : m_board(board)
    {
        m_board.waiters.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    ~CBoardWaiter() { m_board.waiters.fetch_sub(1); }
    CBoardWaiter(const CBoardWaiter&) = delete;
    CBoardWaiter& operator=(const CBoardWaiter&) = delete;

private:
    SStateBoard& m_board;
};

SStateBoard& Board()
{
    static SStateBoard board;
    return board;
}

bool IsOutOfRun(int state)
{
    return state == SPU_STATE_STOP || state == SPU_STATE_EXIT || state == SPU_STATE_STOPPING
        || state == SPU_STATE_TERMINATING;
}

// Runs op over the distinct outputs of the list.
template <class Op> void ForEachOutput(const std::vector<CSPOut*>& outputs, Op op)
{
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (std::find(outputs.begin(), outputs.begin() + static_cast<std::ptrdiff_t>(i), outputs[i])
            == outputs.begin() + static_cast<std::ptrdiff_t>(i))
            op(*outputs[i]);
}

// Runs op over the consumer chain of an output; the chain is held still by the output's
// section, or by synchronisation.
template <class Op> void ForEachConsumer(CSPOut& output, Op op)
{
    const bool locked = output.Lock() != nullptr;
    for (CSPIn* input = output.GetFirstConsumer(); input; input = input->GetNextConsumer())
        op(*input);
    if (locked)
        output.Unlock(false);
}

} // namespace

CSPUnit::CSPUnit(const CCodeItem* caller, CSPUnitHost* host)
    : m_pCaller(caller)
    , m_pShell(host)
{
    std::lock_guard hold(Board().lock);
    Board().live.insert(this);
}

CSPUnit::~CSPUnit()
{
    if (m_pThread) {
        m_bTerminate.store(true);
        PostThreadMsg(0, UWM_UNIT_EXIT, 0);
        m_endEvent.Wait();
    }
    {
        std::lock_guard hold(Board().lock);
        Board().live.erase(this);
    }
    Board().changed.notify_all();
    m_pThread.reset();
    m_atoms.clear();
    m_pRoot.reset();
}

void CSPUnit::SetState(int state)
{
    // Entering RUN or WAITING satisfies no waiter (they wait for STARTING, STOP, EXIT or the
    // end of STOPPING and TERMINATING): waking them would only send them back to sleep, twice
    // a step in a chain of units running in lock step; a waiter that reads the old state
    // instead sleeps until the next change that may satisfy it.
    if (state == SPU_STATE_RUN || state == SPU_STATE_WAITING) {
        m_nState.store(state, std::memory_order_release);
        return;
    }
    m_nState.store(state);
    Board().Wake();
}

void CSPUnit::GetStateName(std::wstring& name) const
{
    int state = m_nState.load();
    if (state == SPU_STATE_TERMINATING || state == SPU_STATE_STOPPING) {
        std::unique_lock hold(Board().lock);
        const CBoardWaiter counted(Board());
        Board().changed.wait_for(hold, std::chrono::milliseconds(kStateNameWaitMs), [this] {
            const int now = m_nState.load();
            return now != SPU_STATE_TERMINATING && now != SPU_STATE_STOPPING;
        });
        state = m_nState.load();
    }
    if (state == SPU_STATE_STARTING || state == SPU_STATE_WAITING)
        state = SPU_STATE_RUN;
    const CKeywordTable& names = GetKeywordTable(KeywordTableId::SpuStates);
    name = state <= SPU_STATE_RUN ? std::wstring(names.GetKeyword(state)) : std::wstring(L"unknown");
}

// ---------------------------------------------------------------------------------------
// Requests

bool CSPUnit::Control(CShell* shell, std::uint32_t message, int& code, int steps)
{
    if (!IsFreeRunning()) {
        code = kConnectedOutputs;
        return false;
    }
    if (m_nState.load() == SPU_STATE_EXIT) {
        code = kSpuNotInExitMode;
        return false;
    }
    if (m_pThread)
        return PostThreadMsg(reinterpret_cast<LPARAM>(shell), message, static_cast<WPARAM>(steps));
    switch (message) {
    case UWM_UNIT_EXIT:
        EndWithoutThread();
        return true;
    case UWM_UNIT_STOP:
        return true;
    case UWM_UNIT_RUN:
        if (RunInline(steps))
            return true;
        code = kSpuRunFailed;
        return false;
    default:
        code = kBadSpuMode;
        return false;
    }
}

// A unit without thread that ends passes its end on to the units it drives, as a thread does
// when it terminates: a driven unit refuses EXIT of its own, and would otherwise never end.
void CSPUnit::EndWithoutThread()
{
    SetState(SPU_STATE_EXIT);
    m_downstream = FindDownstream();
    ForwardToDownstream(UWM_UNIT_EXIT);
}

bool CSPUnit::PostThreadMsg(LPARAM lParam, std::uint32_t message, WPARAM wParam)
{
    if (!m_pThread || m_nState.load() == SPU_STATE_EXIT)
        return false;
    const bool posted = m_pThread->PostThreadMessage(message, wParam, lParam);
    // A thread that waits on the board for its downstream instances also wakes for its
    // messages: the post went under the queue's lock, the fence orders it before the count.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Board().Wake();
    return posted;
}

bool CSPUnit::PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return PostThreadMsg(lParam, message, wParam);
}

void CSPUnit::NotifyShell(std::uint32_t message, WPARAM data)
{
    if (m_pShell)
        m_pShell->PostShellMessage(ItemSenderKey(this), message, data);
}

// ---------------------------------------------------------------------------------------
// Downstream instances

std::vector<CSPUnit*> CSPUnit::FindDownstream() const
{
    std::vector<CSPUnit*> units;
    if (!m_pRoot)
        return units;
    ForEachOutput(m_pRoot->m_outputs, [&units](CSPOut& output) {
        ForEachConsumer(output, [&units](CSPIn& input) {
            CSPInTarget* target = nullptr;
            if (!input.GetTargetSPU(target))
                return;
            auto* unit = dynamic_cast<CSPUnit*>(target);
            if (unit && std::find(units.begin(), units.end(), unit) == units.end())
                units.push_back(unit);
        });
    });
    return units;
}

int CSPUnit::CountDownstream(const CSPUnit* candidate) const
{
    const std::vector<CSPUnit*> units = FindDownstream();
    return static_cast<int>(
        std::count_if(units.begin(), units.end(), [candidate](CSPUnit* u) { return u != candidate; }));
}

template <class Pred> bool CSPUnit::WaitForDownstream(Pred pred, bool wakeOnMessage)
{
    if (m_downstream.empty())
        return true;
    SStateBoard& board = Board();
    std::unique_lock hold(board.lock);
    const CBoardWaiter counted(board);
    for (;;) {
        bool all = true;
        for (std::size_t i = 0; i < m_downstream.size() && all; ++i) {
            const CSPUnit* unit = m_downstream[i];
            const bool begun = i < m_downstreamRuns.size() && unit->m_nRuns.load() > m_downstreamRuns[i];
            all = !board.live.contains(unit) || pred(*unit, begun);
        }
        if (all)
            return true;
        if (wakeOnMessage && m_pThread && m_pThread->Queue().MayHavePending())
            return false;
        board.changed.wait(hold);
    }
}

bool CSPUnit::WaitForDownstreamStart(bool wakeOnMessage)
{
    return WaitForDownstream(
        [](const CSPUnit& unit, bool begun) {
            const int state = unit.m_nState.load();
            return begun && (state == SPU_STATE_STARTING || IsOutOfRun(state));
        },
        wakeOnMessage);
}

bool CSPUnit::HasDownstreamEnded() const
{
    if (m_downstream.empty())
        return false;
    SStateBoard& board = Board();
    std::lock_guard hold(board.lock);
    for (std::size_t i = 0; i < m_downstream.size(); ++i) {
        const CSPUnit* unit = m_downstream[i];
        if (board.live.contains(unit) && i < m_downstreamRuns.size()
            && unit->m_nRuns.load() > m_downstreamRuns[i] && IsOutOfRun(unit->m_nState.load()))
            return true;
    }
    return false;
}

void CSPUnit::ForwardToDownstream(std::uint32_t message)
{
    if (m_downstream.empty())
        return;
    SStateBoard& board = Board();
    {
        std::lock_guard hold(board.lock);
        for (CSPUnit* unit : m_downstream)
            if (board.live.contains(unit) && unit->m_pThread && unit->m_nState.load() != SPU_STATE_EXIT)
                unit->m_pThread->PostThreadMessage(message, 0, reinterpret_cast<LPARAM>(this));
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    board.Wake();
}

// ---------------------------------------------------------------------------------------
// Runs

template <class Op> bool CSPUnit::RunGuarded(Op op)
{
    try {
        return op();
    } catch (const std::bad_alloc& e) {
        return StepFailed(FormatW(L"short on storage (memory exception) on executing SPU: %hs", e.what()));
    } catch (const std::exception& e) {
        return StepFailed(FormatW(L"unexpected MFC exception while executing SPU: %hs", e.what()));
    } catch (const std::wstring& text) {
        return StepFailed(text);
    } catch (const wchar_t* text) {
        return StepFailed(StringOrEmpty(text));
    }
}

void CSPUnit::WalkAtoms(AtomOp op)
{
    for (CSPAtom* atom : m_atoms) {
        switch (op) {
        case AtomOp::Start:
            // A start that throws (a buffer no memory can hold) leaves its atom ready, so that
            // the atom's first step fails and ends the run; the unit keeps the reason.
            RunGuarded([atom] {
                atom->TakeSharedInputs();
                atom->Start();
                return true;
            });
            break;
        case AtomOp::EndStep:
            atom->EndStep();
            break;
        case AtomOp::Stop:
            atom->Stop();
            break;
        default:
            break;
        }
    }
}

bool CSPUnit::EvaluateAll()
{
    return RunGuarded([this] {
        bool all = true;
        for (CSPAtom* atom : m_atoms)
            all = atom->Evaluate() && all;
        return all;
    });
}

bool CSPUnit::StepFailed(const std::wstring& failure)
{
    // The shell's variables belong to the shell's thread: a run on the unit's own thread
    // keeps the text as the unit's error (LASTERROR) and logs it.
    SetErrorW(failure, true);
    if (m_pShell) {
        if (!m_pThread)
            m_pShell->SetVariable(L"#SPULASTERROR", failure);
        m_pShell->WriteLog(failure);
    }
    return false;
}

void CSPUnit::SyncOutputs(bool on)
{
    if (m_pRoot)
        ForEachOutput(m_pRoot->m_outputs, [on](CSPOut& output) { output.SetSynchronized(on); });
}

void CSPUnit::BeginRun()
{
    m_bStopRequested.store(false);
    m_nStepsDone.store(0);
    m_downstream = FindDownstream();
    {
        std::lock_guard hold(Board().lock);
        m_downstreamRuns.clear();
        for (const CSPUnit* unit : m_downstream)
            m_downstreamRuns.push_back(Board().live.contains(unit) ? unit->m_nRuns.load() : 0);
        // Together, so that an upstream instance never sees the new run in the old state.
        m_nRuns.fetch_add(1);
        m_nState.store(SPU_STATE_STARTING);
    }
    Board().changed.notify_all();
    SyncOutputs(true);
    WalkAtoms(AtomOp::Start);
}

void CSPUnit::EndRun()
{
    SetState(SPU_STATE_STOPPING);
    WalkAtoms(AtomOp::Stop);
    // A driven instance that ends its run by itself reads no more: its inputs leave
    // synchronised mode, so that its upstream instance, which then ends its own run, never
    // waits for them (an input that the upstream instance took out of the mode already
    // stays as it is).
    for (CSPIn* input : m_syncInputs)
        input->LeaveSync();
    SyncOutputs(false);
}

bool CSPUnit::TakeMessage(Message& msg, bool wait)
{
    MessageQueue& queue = m_pThread->Queue();
    if (wait) {
        if (!queue.Get(msg)) {
            // The queue was closed: only the destructor does that, and it wants the end.
            m_bTerminate.store(true);
            msg.message = UWM_UNIT_EXIT;
        }
        return true;
    }
    return queue.Peek(msg, true);
}

void CSPUnit::SPUThreadProc()
{
    while (ThreadStep()) { }
    m_endEvent.Set();
}

bool CSPUnit::ThreadStep()
{
    Message msg;
    switch (m_nState.load()) {
    case SPU_STATE_STOP:
        if (!m_bTerminate.load())
            TakeMessage(msg, true);
        if (m_bTerminate.load() || msg.message == UWM_UNIT_EXIT) {
            SetState(SPU_STATE_TERMINATING);
            m_downstream = FindDownstream();
            ForwardToDownstream(UWM_UNIT_EXIT);
        } else if (!IsFreeRunning()) {
            if (msg.message == UWM_INPUT_TRANSFER && msg.wParam != 0 && AreSyncInputsReady())
                BeginRun();
        } else if (msg.message == UWM_UNIT_RUN) {
            m_nStepsRequested.store(static_cast<int>(static_cast<LPARAM>(msg.wParam)));
            BeginRun();
        }
        return true;

    case SPU_STATE_STARTING:
        if (m_bTerminate.load()) {
            EndRun();
            return true;
        }
        if (!IsFreeRunning()) {
            TakeMessage(msg, true);
            if (msg.message == UWM_UNIT_RUN) {
                // The instances this one drives must have begun the run before they can take
                // the step.
                WaitForDownstreamStart(false);
                if (HasDownstreamEnded()) {
                    EndRun();
                } else {
                    SetState(SPU_STATE_RUN);
                    ForwardToDownstream(UWM_UNIT_RUN);
                }
            } else if ((msg.message == UWM_INPUT_TRANSFER && msg.wParam == 0) || m_bTerminate.load()) {
                EndRun();
            }
            return true;
        }
        if (TakeMessage(msg, false)) {
            // EXIT ends the run as STOP does, and then the thread: STOP leads to TERMINATING
            // at once, so the shell reads the STOP event before the EXIT event.
            if (msg.message == UWM_UNIT_EXIT)
                m_bTerminate.store(true);
            if (msg.message == UWM_UNIT_STOP || m_bTerminate.load())
                EndRun();
            return true;
        }
        if (WaitForDownstreamStart(true)) {
            if (HasDownstreamEnded()) {
                EndRun();
            } else {
                SetState(SPU_STATE_RUN);
                ForwardToDownstream(UWM_UNIT_RUN);
            }
        }
        return true;

    case SPU_STATE_RUN: {
        const bool ok = EvaluateAll();
        WalkAtoms(AtomOp::EndStep);
        if (ok)
            SetState(SPU_STATE_WAITING);
        else
            EndRun();
        return true;
    }

    case SPU_STATE_WAITING: {
        // Every downstream instance has done this step once it is back in STARTING with as
        // many steps counted (before it took the step's RUN it is in STARTING too, one step
        // behind). One that ended its run by itself will not come back to STARTING.
        const int done = m_nStepsDone.load() + 1;
        WaitForDownstream(
            [done](const CSPUnit& unit, bool) {
                // The count first: a unit stores it before it enters STARTING, and changes
                // state without the board's lock, so a STARTING read after the count is the
                // one that follows that step, never the one before it.
                const bool counted = unit.m_nStepsDone.load() >= done;
                const int state = unit.m_nState.load();
                return (counted && state == SPU_STATE_STARTING) || IsOutOfRun(state);
            },
            false);
        const bool downstreamEnded = HasDownstreamEnded();
        m_nStepsDone.store(done);
        SetState(SPU_STATE_STARTING);
        if (IsFreeRunning()) {
            const int requested = m_nStepsRequested.load();
            if (downstreamEnded || m_bStopRequested.load() || (requested >= 1 && done >= requested))
                EndRun();
        } else if (downstreamEnded) {
            EndRun();
        } else if (m_bStopRequested.load()) {
            NotifyShell(UWM_UNIT_STOP, static_cast<WPARAM>(done));
        }
        return true;
    }

    case SPU_STATE_STOPPING:
        WaitForDownstream(
            [](const CSPUnit& unit, bool) {
                const int state = unit.m_nState.load();
                return state == SPU_STATE_STOP || state == SPU_STATE_EXIT;
            },
            false);
        SetState(SPU_STATE_STOP);
        if (IsFreeRunning())
            NotifyShell(UWM_UNIT_STOP, static_cast<WPARAM>(m_nStepsDone.load()));
        return true;

    case SPU_STATE_TERMINATING: {
        WaitForDownstream(
            [](const CSPUnit& unit, bool) { return unit.m_nState.load() == SPU_STATE_EXIT; }, false);
        const WPARAM data
            = IsFreeRunning() ? static_cast<WPARAM>(m_nStepsDone.load()) : static_cast<WPARAM>(-1);
        {
            // The event is queued before any upstream instance can see this one in EXIT, so
            // that the shell reads the EXIT of a driven instance before its driver's.
            std::lock_guard hold(Board().lock);
            m_nState.store(SPU_STATE_EXIT);
            NotifyShell(UWM_UNIT_EXIT, data);
        }
        Board().changed.notify_all();
        return false;
    }

    default:
        return false;
    }
}

bool CSPUnit::RunInline(int steps)
{
    // The stop flag of an instance without thread is never cleared: after an error report
    // (or an atom's stop request) every later run fails at once.
    if (m_bStopRequested.load())
        return false;
    if (m_pRoot) {
        bool feedsUnit = false;
        ForEachOutput(m_pRoot->m_outputs, [&feedsUnit](CSPOut& output) {
            ForEachConsumer(output, [&feedsUnit](CSPIn& input) {
                CSPInTarget* target = nullptr;
                feedsUnit = feedsUnit || input.GetTargetSPU(target);
            });
        });
        if (feedsUnit)
            return false;
    }
    SyncOutputs(true);
    WalkAtoms(AtomOp::Start);
    SetState(SPU_STATE_RUN);
    m_nStepsDone.store(0);
    m_nStepsRequested.store(steps);
    bool ok = true;
    for (;;) {
        ok = EvaluateAll();
        WalkAtoms(AtomOp::EndStep);
        const int done = m_nStepsDone.fetch_add(1) + 1;
        DeliverInlineOutputs();
        if (m_bStopRequested.load() || !ok || (steps >= 1 && done >= steps))
            break;
    }
    WalkAtoms(AtomOp::Stop);
    SyncOutputs(false);
    SetState(SPU_STATE_STOP);
    return ok;
}

void CSPUnit::DeliverInlineOutputs()
{
    // The run happens inside the shell's command, so the shell cannot pump the messages by
    // which its VALUE inputs would take and release each value: they take it here, or the
    // next write would wait for them for ever.
    if (!m_pShell || !m_pRoot)
        return;
    ForEachOutput(m_pRoot->m_outputs, [this](CSPOut& output) {
        for (CSPIn* input = output.GetFirstConsumer(); input; input = input->GetNextConsumer())
            if (input->GetTargetShell() == m_pShell->GetOwnerShell())
                m_pShell->DeliverInputData(input);
    });
}

} // namespace qor
