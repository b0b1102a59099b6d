// CSPUnit: a running signal-processing unit, the object of an SPU item. The shell keeps only
// the pointer (its item list owns the unit and deletes it when the item goes); the unit's
// own thread, atoms and connections belong to the SPU runtime, which implements this
// interface. What is declared here is what the shell, its commands and the attribute
// queries call.
//
// Threads: Control, GetState and the queries are called on the owning shell's thread; the
// unit guards its own state against its worker thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class CShell;
class CSPOut;
class CSPUnitCode;

// States of a unit's thread; 0 is EXIT (no thread running a step).
inline constexpr int SPU_STATE_EXIT = 0;

class CSPUnit {
public:
    // Stops the unit's thread and frees the unit.
    virtual ~CSPUnit() = default;

    // A control request: message is UWM_UNIT_EXIT, UWM_UNIT_STOP or UWM_UNIT_RUN; steps
    // travels with it (for RUN, below 1 means no limit). A unit driven by another unit
    // leaves 405, a unit in state 0 leaves 406. With a worker thread the request is posted
    // to it (wParam steps, lParam the shell; a failed post leaves code as the caller preset
    // it); without one it is carried out at once (408 when a RUN fails, 407 for another
    // message). True when the request was posted or carried out.
    virtual bool Control(CShell* shell, std::uint32_t message, int& code, int steps) = 0;
    // The state of the unit's thread; with refresh, a unit without a thread reads 0.
    virtual int GetState(bool refresh) = 0;

    // Root outputs of the unit's definition: the 1-based index of the output of that name (0
    // when there is none), and the output at an index (null outside 1 to the count).
    virtual int FindOutputIndex(std::wstring_view name) const = 0;
    virtual CSPOut* GetOutput(int index) const = 0;

    // Read-only state for the attribute queries.
    virtual void GetStateName(std::wstring& name) const = 0;
    // which 0: steps done; 1: the maximum number of steps.
    virtual int GetStepCount(int which) const = 0;
    virtual const CSPUnitCode* GetDefinition() const = 0;
    virtual int GetOutputCount() const = 0;
    // n from 1; false outside the outputs.
    virtual bool GetOutputName(int n, std::wstring& name) const = 0;
    virtual int GetInputCount() const = 0;
    virtual bool GetInputName(int n, std::wstring& name) const = 0;
    virtual bool IsStopRequested() const = 0;
    virtual bool IsFreeRunning() const = 0;
    virtual bool HasLastError() const = 0;
    // True when there is a last error; its text into text.
    virtual bool GetLastError(std::wstring& text) const = 0;
    virtual bool HasThread() const = 0;
};

} // namespace qor
