// CSPUnit: one SPU instance, the object of an SPU item. It is a tree built from an SPU
// definition (CSPUnitCode) whose inner nodes are definitions and whose leaves are atoms, with
// every atom input connected to its source, and a worker thread that runs the tree step by
// step. An instance created without a thread runs its steps inside the shell's RUN command.
//
// An instance whose atom inputs read root outputs of other instances is driven by them: it
// starts, steps and stops in lock step with them through the synchronised ports. One without
// such inputs is free-running.
//
// Threads: Create, the control requests, the queries and the destructor run on the owning
// shell's thread (Create under the environment's lock). After creation the tree belongs to the
// worker thread. The state and the counters are atomics; the error text has a lock; the waits
// of one instance for the states of its downstream instances are waits on one condition that
// every state change of any instance signals (SPUStateBoard in SPUnitThread.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shell/ItemObject.h"
#include "base/text/TextUtils.h"
#include "platform/Sync.h"
#include "runtime/spu/SPInTarget.h"

namespace qor {

class CCodeItem;
class CShell;
class CSPUnitHost;
class CSPAtom;
class CSPIn;
class CSPOut;
class CSPUnitCode;
class Thread;
struct Message;

// Thread states; the shell shows them by name (SPU thread state names).
inline constexpr int SPU_STATE_EXIT = 0;
inline constexpr int SPU_STATE_STOP = 1;
inline constexpr int SPU_STATE_RUN = 2;
inline constexpr int SPU_STATE_TERMINATING = 3;
inline constexpr int SPU_STATE_STOPPING = 4;
inline constexpr int SPU_STATE_STARTING = 5;
inline constexpr int SPU_STATE_WAITING = 6;

// Room for synchronised inputs of one instance, and for the distinct instances that one
// instance drives; creation past either fails.
inline constexpr int kMaxSyncInputs = 256;
inline constexpr int kMaxDownstreamUnits = 100;

// One node of an instance's tree.
struct SSPUNode {
    SSPUNode() = default;
    // Gives the definition's use count back; children and atom go with the node.
    ~SSPUNode();
    SSPUNode(const SSPUNode&) = delete;
    SSPUNode& operator=(const SSPUNode&) = delete;

    SSPUNode* m_pParent = nullptr;
    // The element's name in the parent's definition; for the root, the item name.
    std::wstring m_name;
    // An SPU node holds its definition (and a use of it), an atom node its atom.
    CSPUnitCode* m_pCode = nullptr;
    std::unique_ptr<CSPAtom> m_pAtom;
    std::vector<std::unique_ptr<SSPUNode>> m_children;
    // For an SPU node, per output of its definition: the atom output it stands for.
    std::vector<CSPOut*> m_outputs;
    // Connection texts (a leading newline per scope level up); no text leaves the input
    // unconnected. Named style: the input name of each text.
    std::vector<std::optional<std::wstring>> m_connections;
    std::vector<std::wstring> m_connectionNames;
    bool m_bNamed = false;
};

class CSPUnit : public CItemObject, public CSPInTarget {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_SPU;

    // An empty instance for tests that stand in for a unit.
    CSPUnit();
    // Ends the worker thread (a run in progress is stopped first) and frees the tree.
    ~CSPUnit() override;
    CSPUnit(const CSPUnit&) = delete;
    CSPUnit& operator=(const CSPUnit&) = delete;

    // Builds an instance of definition (the NEW command's arguments: definition name, item
    // name, connection texts by position), prepares it and, unless noThread, starts its
    // thread. caller is the code of the calling frame (null: none), whose access rules the
    // definitions obey. Null with code set on failure (98, 99, 100, 101, 1, 461, or 0 when the
    // thread could not be started); "#SPULASTERROR" of the host then tells why. The caller
    // holds the environment's lock.
    static std::unique_ptr<CSPUnit> Create(std::wstring_view definition, std::wstring_view itemName,
        std::span<const tARGV_EX> connections, const CCodeItem* caller, CSPUnitHost* host, bool noThread,
        int& code);

    // --- Requests of the SPU item command (shell's thread)
    // message: UWM_UNIT_EXIT, UWM_UNIT_STOP or UWM_UNIT_RUN, steps travels with it. Driven:
    // 405. State EXIT: 406. With a thread: posted (a failed post leaves code as preset).
    // Without: EXIT ends, STOP does nothing, RUN runs inline (408 when it fails), other 407.
    virtual bool Control(CShell* shell, std::uint32_t message, int& code, int steps);
    // The state; with refresh, an instance without a thread is first set to EXIT.
    virtual int GetState(bool refresh);

    // --- Queries of the shell (answered as for an empty instance in state EXIT)
    virtual int FindOutputIndex(std::wstring_view name) const;
    virtual CSPOut* GetOutput(int index) const;
    virtual void GetStateName(std::wstring& name) const;
    // which 0: steps done; 1: steps requested.
    virtual int GetStepCount(int which) const;
    virtual const CSPUnitCode* GetDefinition() const;
    virtual int GetOutputCount() const;
    virtual bool GetOutputName(int n, std::wstring& name) const;
    virtual int GetInputCount() const;
    virtual bool GetInputName(int n, std::wstring& name) const;
    virtual bool IsStopRequested() const { return m_bStopRequested.load(); }
    virtual bool IsFreeRunning() const { return m_syncInputs.empty(); }
    virtual bool HasLastError() const;
    virtual bool GetLastError(std::wstring& text) const;
    virtual bool HasThread() const { return m_pThread != nullptr; }
    // Every synchronised input is attached and in synchronised mode.
    bool AreSyncInputsReady() const;

    // --- Services to atoms (the unit's own thread)
    // Stops after the current step; keeps the first text unless replace (an empty text is
    // stored as a generic one). Result 0.
    int SetErrorW(std::wstring_view text, bool replace);
    void RequestStop() { m_bStopRequested.store(true); }
    // The object of the owning shell's item of that name and kind (0 any), or null. Only
    // while the unit is built, on the shell's thread (atoms ask in their preparation): the
    // shell changes its item list on that thread. An atom that keeps an item beyond its
    // preparation holds a share of it (zelatom/AtomItems.h).
    CItemObject* FindShellItem(std::wstring_view name, int kind) const;
    // Posts the INFO event with the text to the owning shell.
    bool PostText(std::wstring_view text);
    // Whether a value of that atom output can be read other than by the inputs connected to
    // it: true for an output the unit exports, and for any output while the unit has no tree
    // (a stand-in unit). Final once the unit is built.
    bool IsOutputReadOutside(const CSPOut* output) const;
    // The shell that owns the unit (null for none), for the services atoms ask of it.
    CSPUnitHost* GetHost() const { return m_pShell; }

    // Inputs of other units notify this one by posting to its thread.
    bool PostInputMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    CSPUnit(const CCodeItem* caller, CSPUnitHost* host);

    // Build (creation; shell's thread)
    CSPUnitCode* FindDefinition(std::wstring_view name);
    std::unique_ptr<CSPAtom> CreateAtom(std::wstring_view type);
    bool BuildNode(SSPUNode& node, std::wstring_view type, std::wstring_view name);
    void SetNodeConnections(const SSPUNode& parent, SSPUNode& child, const wchar_t* list, bool named);
    std::wstring GetArgument(std::wstring_view input, const SSPUNode& node) const;
    std::wstring SubstituteArguments(std::wstring_view text, const SSPUNode& parent) const;
    CSPOut* ResolveOutput(const SSPUNode& node, std::wstring_view element, std::wstring_view output) const;
    bool Prepare();
    // Tells each atom of a prepared unit which of its ports other threads share: inputs
    // from shell items (VALUE items, graph outputs) and the exported outputs it touches.
    void ShareOuterPorts();
    bool ConnectAtomInputs(SSPUNode& node, CSPAtom& atom);
    CSPOut* FindSource(const SSPUNode& scope, std::wstring_view text, bool& synchronized, CSPUnit*& upstream);
    void ReportHiddenElement(std::wstring_view text, std::wstring_view item, bool synchronized);
    // A build failure: to the debugger, and kept as the error text unless one is stored.
    void BuildFailed(const std::wstring& text);
    void ReportPrepareFailure(const std::wstring& text);
    bool StartThread();

    // Walks (shell's or worker thread)
    enum class AtomOp { Prepare, Start, Evaluate, EndStep, Stop };
    bool WalkTree(SSPUNode& node, AtomOp op, bool connect, int pass);

    // The thread (SPUnitThread.cpp)
    void SPUThreadProc();
    bool ThreadStep();
    bool RunInline(int steps);
    bool PostThreadMsg(LPARAM lParam, std::uint32_t message, WPARAM wParam);
    void SetState(int state);
    void BeginRun();
    void EndRun();
    void SyncOutputs(bool on);
    // The distinct instances that inputs attached to this one's root outputs belong to.
    std::vector<CSPUnit*> FindDownstream() const;
    // How many of them there are, not counting candidate.
    int CountDownstream(const CSPUnit* candidate) const;
    // Waits on the state board until pred (instance, whether it has begun this run) holds for
    // every live downstream instance; with wakeOnMessage also until a message is queued for
    // this instance (then false).
    template <class Pred> bool WaitForDownstream(Pred pred, bool wakeOnMessage);
    // Whether a live downstream instance has begun this run and left it again.
    bool HasDownstreamEnded() const;
    // Waits until every downstream instance has begun this run and stands between steps (or
    // has ended it); false with wakeOnMessage when a message came first.
    bool WaitForDownstreamStart(bool wakeOnMessage);
    bool EvaluateAll();
    // Runs op (a walk's work on the unit's atoms) and gives its result; an exception it
    // throws becomes the unit's error (StepFailed).
    template <class Op> bool RunGuarded(Op op);
    // An exception ended a walk of the run: the text becomes the unit's error; false.
    bool StepFailed(const std::wstring& failure);
    void WalkAtoms(AtomOp op);
    void ForwardToDownstream(std::uint32_t message);
    void EndWithoutThread();
    bool TakeMessage(Message& msg, bool wait);
    void NotifyShell(std::uint32_t message, WPARAM data);
    void DeliverInlineOutputs();

    const CCodeItem* m_pCaller = nullptr;
    CSPUnitHost* m_pShell = nullptr;
    std::unique_ptr<SSPUNode> m_pRoot;
    // The atoms in tree order, which is the order of every walk over them.
    std::vector<CSPAtom*> m_atoms;
    std::vector<CSPIn*> m_syncInputs;
    // Collected at the start of each run and of termination; read under the state board.
    std::vector<CSPUnit*> m_downstream;
    // Their run counts when this instance began its run: a higher count tells that one has
    // begun the run this instance started.
    std::vector<int> m_downstreamRuns;
    // Runs begun, counted up when a run begins.
    std::atomic<int> m_nRuns { 0 };
    std::unique_ptr<Thread> m_pThread;
    Event m_endEvent { true, false };
    std::atomic<int> m_nState { SPU_STATE_EXIT };
    std::atomic<int> m_nStepsRequested { 0 };
    std::atomic<int> m_nStepsDone { 0 };
    std::atomic<bool> m_bStopRequested { false };
    // Set by the destructor and by EXIT during a run: the thread ends a run in progress and
    // terminates.
    std::atomic<bool> m_bTerminate { false };
    mutable std::mutex m_errorLock;
    std::wstring m_strLastError;
};

} // namespace qor
