// CShellValue: the object of a VALUE item. A script-owned data cell in the signal network:
// its output port holds the value (empty, text, number, vector or array), its input port is
// attached to the owning shell and may be connected to another output so that the value
// follows it, and a refresh timer lets the shell raise TIMER events for the item.
//
// Threads: everything here runs on the owning shell's thread (or, before that thread runs,
// on the thread that drives the shell). Consumers on other threads read the output under
// its section; the source's section is held only while its data is copied.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/text/TextUtils.h"
#include "platform/MessageQueue.h"
#include "runtime/items/ShellItem.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPIn.h"
#include "runtime/spu/SPOut.h"

namespace qor {

class CItemOwner;
class CShellTable;
struct SItemMade;
struct SItemNewCall;
class qorNumber;

// Types of CShellValue::SetValue.
inline constexpr int VALUE_SET_STRING = 0;
inline constexpr int VALUE_SET_NUMBER = 1;
inline constexpr int VALUE_SET_VECTOR = 2;
inline constexpr int VALUE_SET_ARRAY = 3;

// The refresh interval of a value whose creator gives none, in ms.
inline constexpr int kDefaultValueInterval = 100;

class CShellValue : public CItemObject {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_VALUE;

    // Builds the ports, attaches the input to the shell, then starts the timer (startTimer)
    // or stamps the start and last tick with the current tick count.
    CShellValue(CItemOwner* shell, bool startTimer, int interval, int timeout, bool yFlag);
    // Stops the timer, unlocks the output when it is still locked (without notification),
    // then destroys the output and the input.
    ~CShellValue() override;
    CShellValue(const CShellValue&) = delete;
    CShellValue& operator=(const CShellValue&) = delete;

    // --- Data lock
    // The output's data, locked until UnlockData; null when the output cannot be locked (it
    // is synchronised). With pull, a connected input whose connection is not synchronised
    // first copies its source's current data in. A second call while locked only pulls.
    CSPData* LockData(bool pull);
    // When locked: unlocks the output, with notify telling every consumer.
    void UnlockData(bool notify);
    bool IsDataLocked() const { return m_lockedData != nullptr; }

    // --- Timer
    // Milliseconds from the start tick to the last tick (sinceLastTick) or to now.
    std::uint32_t GetElapsed(bool sinceLastTick) const;
    // Kills a running timer; with on and an interval above 0 starts one with that period on
    // the shell's thread queue and stamps the start and last tick. True when a timer runs
    // afterwards.
    bool SetRefreshTimer(bool on);
    // 1 when timerId is this value's timer: stamps the last tick and stops the timer once the
    // time-out (when above 0) has run out. 0 for another id; for id 0, whether a timer runs.
    int OnTimer(std::uint32_t timerId);
    // 1 when port is this value's input (message UWM_INPUT_TRANSFER or UWM_INPUT_DATA, flag
    // its data): the input's data is copied into the value and the value's consumers are
    // told. A DATA message that brought nothing new is set to 0 (no event). 0 when the
    // message is not for this value.
    int OnPortMessage(const void* port, std::uint32_t& message, WPARAM flag);

    // --- Writing
    // A new value of the type (VALUE_SET_...) from the words: a text, a number, a vector
    // (length [fill]) or an array (rows columns [fill]). Refused (7) while the output has
    // consumers. Returns a code.
    int SetValue(std::span<const tARGV_EX> words, int type);
    // The assignments of the statement interpreter and of VALUE OUTPUT: the index words
    // (at most two are read: row, column; absent or "*" means all) address the part of the
    // value that is written; notify tells the consumers after a successful write.
    int AssignNumeric(std::span<const std::wstring> index, const qorNumber& number, bool notify);
    // A null text changes nothing.
    int AssignString(std::span<const std::wstring> index, const wchar_t* text, bool notify);
    // The table is locked while its numbers are read.
    int AssignFromTable(std::span<const std::wstring> index, CShellTable& table, bool notify);
    int AssignFromData(std::span<const std::wstring> index, const CSPData* source, bool notify);

    // --- Ports and settings
    CItemOwner* GetOwner() const { return m_shell; }
    CSPIn& GetInput() { return m_input; }
    const CSPIn& GetInput() const { return m_input; }
    CSPOut& GetOutput() { return m_output; }
    const CSPOut& GetOutput() const { return m_output; }
    std::uint32_t GetTimerId() const { return m_timerId; }
    bool IsTimerRunning() const { return m_timerId != 0; }
    int GetInterval() const { return m_interval; }
    void SetInterval(int interval) { m_interval = interval; }
    int GetTimeout() const { return m_timeout; }
    void SetTimeout(int timeout) { m_timeout = timeout; }
    bool GetYFlag() const { return m_yFlag; }
    void SetYFlag(bool on) { m_yFlag = on; }

    // The numbers of the last whole column (or whole value) read from this value as a number
    // item, shared with that item and never changed, and the output's entry count under the
    // lock of that read (ValueAttributes.cpp). Read and written under the data lock.
    struct SSharedColumn {
        std::shared_ptr<const qorNumber> numbers;
        int col = -1;
        std::uint64_t entries = 0;
    };
    SSharedColumn& GetSharedColumn() { return m_sharedColumn; }

private:
    // LockData that also locks the input's source (source: null when there is none or it
    // cannot be locked; unlock it with m_input.UnlockSource). Null when the output cannot be
    // locked, and then the source is not held either.
    CSPData* LockDataWithSource(const CSPData*& source);
    // The writes behind the Assign functions; the data is locked by the caller.
    int AssignNumericLocked(CSPData& data, std::span<const std::wstring> index, const qorNumber& number);
    int AssignStringLocked(CSPData& data, std::span<const std::wstring> index, const wchar_t* text);
    // A timer id that no other VALUE item of the shell uses.
    std::uint32_t FindFreeTimerId() const;
    MessageQueue* TimerQueue() const;

    CItemOwner* const m_shell;
    std::uint32_t m_timerId = 0;
    std::uint32_t m_startTick = 0;
    std::uint32_t m_lastTick = 0;
    CSPData* m_lockedData = nullptr;
    int m_interval;
    int m_timeout;
    // Declared before the output, so that the output is destroyed first.
    CSPIn m_input;
    CSPOut m_output;
    bool m_yFlag;
    SSharedColumn m_sharedColumn;
};

// NEW VALUE (the kind's row; shell thread): argument 3 ON starts the timer, 4 its interval,
// 5 its time-out; with S, N, V or A the data from argument 6 on.
SItemMade NewValueItem(const SItemNewCall& call);

} // namespace qor
