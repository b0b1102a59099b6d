// CSPAtom: one processing element of an SPU. An atom owns a fixed set of named input and
// output ports and does one step of work each time its unit steps. This base provides the
// ports and their look-up by name, the atom state machine, the per-step protocol that
// fetches and releases port values (carrying the synchronised hand-over of the ports), and
// the error reports to the owning unit.
//
// Atoms are made from prototypes: one prototype of every atom class is registered under its
// type name at start-up (AtomRegistry.h); building a unit asks the prototype for a fresh atom.
//
// Threads: an atom is used by the thread of its unit only (the shell's thread for a unit
// without a thread of its own); only its ports are read and notified across threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/spu/SPData.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"

namespace qor {

class CSPUnit;

// Atom states.
inline constexpr int ATOM_INVALID = 0;
inline constexpr int ATOM_CREATED = 1;
inline constexpr int ATOM_HALF_PREPARED = 2;
inline constexpr int ATOM_READY = 3;
inline constexpr int ATOM_RUNNING = 4;
inline constexpr int ATOM_FETCHED = 5;
inline constexpr int ATOM_LOCKED = 6;
inline constexpr int ATOM_FINISHED = 7;
inline constexpr int ATOM_FAILED = 8;

class CSPAtom {
public:
    // State 0, no ports, no owner (a prototype, or an atom before InitPorts).
    CSPAtom() = default;
    virtual ~CSPAtom();
    CSPAtom(const CSPAtom&) = delete;
    CSPAtom& operator=(const CSPAtom&) = delete;

    // A fresh atom of the same class with its ports (InitPorts), or null when making the
    // ports failed (the failure was reported to owner). Every atom class overrides it.
    virtual std::unique_ptr<CSPAtom> Create(CSPUnit* owner) const;
    // Called twice by the unit's build: pass 1 moves 1 to 2, pass 2 moves 2 to 3.
    virtual bool Prepare() = 0;
    // 3 becomes 4 (true); 4 gives true; other states give false.
    virtual bool Start();
    // One step; false ends the run of the unit.
    virtual bool Evaluate() = 0;
    // 4 becomes 3 (true); 3 and 7 give true; other states give false.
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

    int GetState() const { return m_nState; }
    CSPUnit* SetOwner(CSPUnit* owner);
    CSPUnit* GetOwner() const { return m_pOwner; }

    // --- The step protocol
    // By state: 3 or lower: ok false, result false. 5 or 6: ok true, result false (fetched
    // already). 7 or 8: ok false, result false. 4: every input's value into inputs (when
    // given; a null value makes ok false), then, when ok, every output's value, after waiting
    // for its consumers, into outputs (when given); the state becomes 6 (lock) or 5, or 8
    // when ok is false; the result is ok.
    bool FetchData(bool& ok, const CSPData** inputs, CSPData** outputs, bool lock);
    // In state 6 only: releases the inputs and then the outputs as asked; true.
    bool ReleaseData(bool releaseInputs, bool releaseOutputs);
    // After every step: 6 becomes 4 (true); 4 and 7 give true; other states false.
    bool EndStep();

    // --- Error reports to the owner (each returns 0; dropped without an owner). The owner
    // keeps the first text unless replace is set, and stops after the current step.
    int ReportErrorW(std::wstring_view text, bool replace = false);
    // A fixed text of atom code: " - " and the place of the report (file and line) follow it.
    int ReportErrorAt(std::wstring_view text, const wchar_t* file, int line, bool replace = false);
    // printf-style format ("%d", "%s" with wide texts).
    int ReportErrorFmt(bool replace, const wchar_t* format, ...);
    // Reports the text, then ReleaseData with the two flags; its result.
    bool AbortStepW(std::wstring_view text, bool releaseInputs, bool releaseOutputs);

protected:
    // Makes the ports: count names each (below 1 counts as 0); the state becomes 1. False
    // (reported) when storage runs out or an atom past state 0 would get no port.
    bool InitPorts(int inputs, const wchar_t* const* inputNames, int outputs, const wchar_t* const* outputNames);
    // The same with null-terminated name lists (a null list has no names).
    bool InitPortsByNameLists(const wchar_t* const* inputNames, const wchar_t* const* outputNames);
    // For Create: builds a T, gives it the owner and its ports, or null.
    template <class T>
    static std::unique_ptr<CSPAtom> MakeAtom(CSPUnit* owner, const wchar_t* const* inputNames,
        const wchar_t* const* outputNames)
    {
        auto atom = std::make_unique<T>();
        atom->SetOwner(owner);
        if (!atom->InitPortsByNameLists(inputNames, outputNames))
            return nullptr;
        return atom;
    }

    // The value of input i (1-based) as the atom reads it, or null.
    const CSPData* InputData(int i) const;
    // Whether anything can read output i (1-based): a connected input, or the unit, which
    // exports it or has no tree (IsOutputReadOutside). Final in the second preparation pass;
    // an atom may skip the work of an output nothing reads.
    bool IsOutputRead(int i) const;

    int m_nState = ATOM_INVALID;
    // Scratch arrays sized by the port counts, for FetchData.
    std::unique_ptr<const CSPData*[]> m_ppInputValues;
    std::unique_ptr<CSPData*[]> m_ppOutputValues;

private:
    CSPUnit* m_pOwner = nullptr;
    int m_nInputs = 0;
    const wchar_t* const* m_ppInputNames = nullptr;
    std::unique_ptr<CSPIn[]> m_pInputs;
    int m_nOutputs = 0;
    const wchar_t* const* m_ppOutputNames = nullptr;
    std::unique_ptr<CSPOut[]> m_pOutputs;
};

} // namespace qor
