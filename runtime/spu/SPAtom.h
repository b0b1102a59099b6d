// CSPAtom: one processing element of an SPU. An atom owns a fixed set of named input and
// output ports and does one step of work each time its unit steps. This base provides the
// ports and their look-up by name, the atom state machine, the per-step protocol that
// fetches and releases port values (carrying the synchronised hand-over of the ports), and
// the error reports to the owning unit.
//
// An atom class declares its ports (a static SAtomPorts kPorts: names, which ports its step
// hands over, and the type signatures its inputs must match) and implements Step and what its
// preparation does beyond the declared checks (FirstPass, SecondPass); the base makes the
// atoms, runs the preparation passes and the step protocol around them and keeps the state.
//
// Atoms are made from prototypes: one prototype of every atom class (MakePrototype) is
// registered under its type name at start-up (AtomRegistry.h); building a unit asks the
// prototype for a fresh atom.
//
// Threads: an atom is used by the thread of its unit only (the shell's thread for a unit
// without a thread of its own); only its ports are read and notified across threads.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Memory.h"
#include "runtime/spu/AtomSignature.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"

namespace qor {

class CSPUnit;

// Throws std::bad_alloc, as the allocation itself would, when count elements of elementBytes
// each cannot be had now (FitsInMemory). A size that an atom's input sets is checked so, whole,
// before anything is allocated: Linux lends address space freely, and an oversized request
// would grow until the out-of-memory killer ends the session. Any thread.
inline void RequireStorage(std::uint64_t count, std::uint64_t elementBytes)
{
    if (!FitsInMemory(count, elementBytes))
        throw std::bad_alloc();
}

// Atom states, every change the base's: the preparation passes move an atom from Created
// through HalfPrepared to Ready (or Invalid); Start and Stop move it between Ready and
// Running, each step from Running to Locked and back (EndStep); Finished is an atom with no
// more to give, Failed one whose step found an input without value. Fetched is a fetch
// without lock (FetchData).
enum class EAtomState : unsigned char {
    Invalid,
    Created,
    HalfPrepared,
    Ready,
    Running,
    Fetched,
    Locked,
    Finished,
    Failed,
};

inline constexpr EAtomState ATOM_INVALID = EAtomState::Invalid;
inline constexpr EAtomState ATOM_CREATED = EAtomState::Created;
inline constexpr EAtomState ATOM_HALF_PREPARED = EAtomState::HalfPrepared;
inline constexpr EAtomState ATOM_READY = EAtomState::Ready;
inline constexpr EAtomState ATOM_RUNNING = EAtomState::Running;
inline constexpr EAtomState ATOM_FETCHED = EAtomState::Fetched;
inline constexpr EAtomState ATOM_LOCKED = EAtomState::Locked;
inline constexpr EAtomState ATOM_FINISHED = EAtomState::Finished;
inline constexpr EAtomState ATOM_FAILED = EAtomState::Failed;

// Which ports a step hands over. An input is fetched by reading its value (for a
// synchronised input: waiting until its producer has released a new one) and released by
// telling the producer that it was read; an output is fetched by waiting until its readers
// have released the value before and released by handing the new one to them.
struct SStepPorts {
    bool fetchInputs = true;
    bool fetchOutputs = true;
    bool releaseInputs = true;
    bool releaseOutputs = true;
};

// Every port (the default).
inline constexpr SStepPorts kStepAllPorts {};
// The inputs only: atoms that write into items, files or devices, or collect what they
// read, and leave their outputs as the preparation set them.
inline constexpr SStepPorts kStepInputsOnly { true, false, true, false };
// The outputs only: a source whose inputs are read in the preparation alone.
inline constexpr SStepPorts kStepOutputsOnly { false, true, false, true };
// Nothing fetched, every port released: values made in the preparation, handed on each step.
inline constexpr SStepPorts kStepHandOnly { false, false, true, true };
// The outputs fetched, every port released: a source that reads its inputs in the
// preparation and paces its producers.
inline constexpr SStepPorts kStepOutputsFetched { false, true, true, true };
// The inputs fetched, every port released: the outputs keep what the preparation made.
inline constexpr SStepPorts kStepInputsFetched { true, false, true, true };

// The ports an atom class declares: the null-terminated name lists of its inputs and of its
// outputs (a null list has no names), the ports its step hands over, and the type signatures
// its inputs must match (none by default).
struct SAtomPorts {
    const wchar_t* const* inputs;
    const wchar_t* const* outputs;
    SStepPorts step = kStepAllPorts;
    SAtomSignature signature {};
};

// What a step did; the base releases the ports by it.
enum class EStep : unsigned char {
    // The declared ports are released; the run goes on.
    Done,
    // The inputs are released and the outputs are not: their readers get no new value.
    KeepOutputs,
    // As Done, and the atom has given its last: it is finished, and its next step ends the run.
    Last,
    // As Done, and the run ends after this step (the atom may be started again).
    Stop,
    // As Done, and the atom is finished at once: the run ends after this step.
    End,
};

class CSPAtom {
public:
    using InputSpan = std::span<const CSPData*>;
    using OutputSpan = std::span<CSPData*>;

    // State Invalid, no ports, no owner (a prototype, or an atom before its ports are made).
    CSPAtom() = default;
    virtual ~CSPAtom();
    CSPAtom(const CSPAtom&) = delete;
    CSPAtom& operator=(const CSPAtom&) = delete;

    // A prototype of T, whose Create makes atoms of T with the ports T::kPorts declares.
    template <class T> static std::unique_ptr<CSPAtom> MakePrototype()
    {
        auto prototype = std::make_unique<T>();
        prototype->m_pCreate = &CreateDeclared<T>;
        return prototype;
    }
    // A fresh atom of the class of this prototype with the owner and its declared ports, or
    // null when making the ports failed (reported to owner) or this is not a prototype.
    std::unique_ptr<CSPAtom> Create(CSPUnit* owner) const { return m_pCreate ? m_pCreate(owner) : nullptr; }
    bool IsPrototype() const { return m_pCreate != nullptr; }

    // Called twice by the unit's build (the shell's thread), with the inputs connected.
    // Pass 1 (state Created) makes the outputs of the first signature row whose first code is
    // input 1's type, as a first guess for the atoms that follow (silently), then runs
    // FirstPass; the state becomes HalfPrepared. Pass 2 (state HalfPrepared) matches the
    // inputs against the signature rows (reporting when none matches), makes the outputs of
    // the match and runs SecondPass; the state becomes Ready. A pass that fails leaves the
    // atom Invalid. A later call changes nothing: an Invalid atom answers false (after
    // InvalidState), any other true.
    bool Prepare();
    // Ready becomes Running (true); Running gives true; other states give false.
    virtual bool Start();
    // One step: in state Running fetches the declared ports, runs Step and releases the
    // ports by its result; false ends the run of the unit. Fetched or Locked (fetched
    // already in this step) give true and do nothing; an input without value fails the atom
    // (false); other states give false.
    bool Evaluate();
    // Running becomes Ready (true); Ready and Finished give true; other states give false.
    virtual bool Stop();

    // --- Ports (numbered from 1; names compared without regard to case)
    CSPIn* GetInput(int i) const;
    CSPOut* GetOutput(int i) const;
    const wchar_t* GetInputName(int i) const;
    const wchar_t* GetOutputName(int i) const;
    int FindInput(std::wstring_view name) const;
    int FindOutput(std::wstring_view name) const;
    int GetInputCount() const { return m_nInputs; }
    int GetOutputCount() const { return m_nOutputs; }

    // --- Ports shared with other threads (set by the unit once it is built, before it runs)
    // inputs: inputs whose source another thread writes unsynchronised (VALUE items, graph
    // outputs); each step (and TakeSharedInputs) takes their values as copies of the input's
    // own (CSPIn::TakeSourceCopy). outputs: unsynchronised outputs that other threads read or
    // write under the output's section (the unit's exported outputs, which a script reads as
    // u.Y), that this atom writes or reads; its step runs inside their sections, entered in
    // the order of their addresses, so that a script's access waits at most for one step.
    void SetSharedPorts(std::vector<CSPIn*> inputs, std::vector<CSPOut*> outputs);
    // Takes the values of the shared inputs for what follows (Start, a step).
    void TakeSharedInputs();

    EAtomState GetState() const { return m_state; }
    CSPUnit* SetOwner(CSPUnit* owner);
    CSPUnit* GetOwner() const { return m_pOwner; }

    // --- The hand-over of the ports, as Evaluate uses it
    // By state: Ready or lower: ok false, result false. Fetched or Locked: ok true, result
    // false (fetched already). Finished or Failed: ok false, result false. Running: every
    // input's value into inputs (when given; a null value makes ok false), then, when ok,
    // every output's value, after waiting for its consumers, into outputs (when given); the
    // state becomes Locked (lock) or Fetched, or Failed when ok is false; the result is ok.
    bool FetchData(bool& ok, const CSPData** inputs, CSPData** outputs, bool lock);
    // In state Locked only: releases the inputs and then the outputs as asked; true.
    bool ReleaseData(bool releaseInputs, bool releaseOutputs);
    // After every step: Locked becomes Running (true); Running and Finished give true;
    // other states false.
    bool EndStep();

    // --- Error reports to the owner (each returns 0; dropped without an owner). The owner
    // keeps the first text unless replace is set, and stops after the current step.
    int ReportErrorW(std::wstring_view text, bool replace = false);
    // A fixed text of atom code: " - " and the place of the report (file and line) follow it.
    int ReportErrorAt(std::wstring_view text, const wchar_t* file, int line, bool replace = false);
    // printf-style format ("%d", "%s" with wide texts).
    int ReportErrorFmt(bool replace, const wchar_t* format, ...);

protected:
    // The atom's work of one step, between the fetch and the release of its declared ports:
    // in holds the values of the inputs and out those of the outputs when the declaration
    // fetches them (null otherwise). A failure is reported (AbortStep) and released as Done.
    virtual EStep Step(InputSpan in, OutputSpan out) = 0;

    // Reports text (AbortStep), or text with the place of the report (AbortStepAt, as
    // ReportErrorAt), and gives Done: the ports are released, and the unit stops after the step.
    EStep AbortStep(std::wstring_view text)
    {
        ReportErrorW(text);
        return EStep::Done;
    }
    EStep AbortStepAt(std::wstring_view text, const wchar_t* file, int line)
    {
        ReportErrorAt(text, file, line);
        return EStep::Done;
    }
    // Report text (Fail), or text with the place of the report (FailAt, as ReportErrorAt),
    // and give false, for a preparation pass (or a helper that answers false) to return.
    bool Fail(std::wstring_view text)
    {
        ReportErrorW(text);
        return false;
    }
    bool FailAt(std::wstring_view text, const wchar_t* file, int line)
    {
        ReportErrorAt(text, file, line);
        return false;
    }

    // --- What an atom's preparation does beyond the declared checks (Prepare runs them).
    // Pass 1, after the first guess of the signature: outputs the atom shapes early for the
    // atoms that follow, or the checks of an atom whose inputs are known then (a source);
    // false (reported through Fail or FailAt) fails the pass.
    virtual bool FirstPass() { return true; }
    // Pass 2, once the inputs have matched the signature (m_nSignature holds the row): the
    // checks of the inputs, the buffers and the outputs; false (reported through Fail or
    // FailAt) fails the pass.
    virtual bool SecondPass() { return true; }
    // A later call that finds the atom Invalid: an atom with a text of its own reports it.
    virtual void InvalidState() { }

    // Stop for an atom that can give no more after this run: Running becomes Finished, so
    // that the atom cannot be started again. Whether the state is Finished.
    bool StopFinished()
    {
        if (m_state == EAtomState::Running)
            m_state = EAtomState::Finished;
        return m_state == EAtomState::Finished;
    }

    // Makes the ports: count names each (below 1 counts as 0); the state becomes Created.
    // False (reported) when storage runs out, or when an atom past Invalid would get none.
    bool InitPorts(
        int inputs, const wchar_t* const* inputNames, int outputs, const wchar_t* const* outputNames);
    // The same with the declared name lists; the step's hand-over and the signature of the
    // declaration, which must outlive the atom.
    bool InitPorts(const SAtomPorts& ports);

    // The value of input i (1-based) as the atom reads it, or null.
    const CSPData* InputData(int i) const;
    // Whether anything can read output i (1-based): a connected input, or the unit, which
    // exports it or has no tree (IsOutputReadOutside). Final in the second preparation pass;
    // an atom may skip the work of an output nothing reads.
    bool IsOutputRead(int i) const;

    // The values fetched for the current step, sized by the port counts (what Step gets as
    // spans), for helpers of the step.
    std::unique_ptr<const CSPData*[]> m_ppInputValues;
    std::unique_ptr<CSPData*[]> m_ppOutputValues;
    // The signature row the inputs matched in pass 2; after a failed match the number of rows
    // tried.
    int m_nSignature = 0;

private:
    template <class T> static std::unique_ptr<CSPAtom> CreateDeclared(CSPUnit* owner)
    {
        auto atom = std::make_unique<T>();
        atom->SetOwner(owner);
        if (!atom->InitPorts(T::kPorts))
            return nullptr;
        return atom;
    }

    // The signature's steps of the preparation (SPAtomPrepare.cpp): the outputs of the first
    // row that input 1 can match, made silently (pass 1); the match of pass 2, reported.
    void ShapeFirstGuess();
    bool MatchSignature();
    // Makes the outputs that row names; false (reported when report is set) when a vector
    // input's length differs from input 1's or an output cannot be made.
    bool CreateOutputs(const int* row, bool report);
    // Reports format with a and b (as its "%d"s) when format is set; with the suffix of the
    // family's source and line when line > 0.
    void ReportSignatureText(const wchar_t* format, int line, int a, int b);

    EAtomState m_state = EAtomState::Invalid;
    SStepPorts m_step;
    std::unique_ptr<CSPAtom> (*m_pCreate)(CSPUnit* owner) = nullptr;
    CSPUnit* m_pOwner = nullptr;
    int m_nInputs = 0;
    const wchar_t* const* m_ppInputNames = nullptr;
    std::unique_ptr<CSPIn[]> m_pInputs;
    int m_nOutputs = 0;
    const wchar_t* const* m_ppOutputNames = nullptr;
    std::unique_ptr<CSPOut[]> m_pOutputs;
    // SetSharedPorts; the outputs in the order of their addresses.
    std::vector<CSPIn*> m_sharedInputs;
    std::vector<CSPOut*> m_sharedOutputs;
    // Read by the preparation only: behind the members every step reads.
    SAtomSignature m_signature;
};

} // namespace qor
