// The shell as an SPU instance sees it: the SPU definitions it builds from, the items and
// ports it connects to, and the events, log lines and variables it reports through. The shell
// that owns the instance implements it (CShell), so that the units stay below the shell.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/shell/ItemObject.h"
#include "platform/MessageQueue.h"

namespace qor {

class CCodeItem;
class CShell;
class CShellExtension;
class CSPIn;
class CSPOut;
class CSPUnit;
struct SHostExtensionKind;

class CSPUnitHost {
public:
    // The shell behind this host (for comparisons with the target of an input).
    virtual CShell* GetOwnerShell() = 0;
    // The loaded SPU definition of this name, or null. The caller holds the environment's lock.
    virtual CCodeItem* FindSpuCode(std::wstring_view name) = 0;
    // The object of the host's item of this name and kind (0: any kind), or null. Host's
    // thread only (a unit is built there).
    virtual CItemObject* FindItemObject(std::wstring_view name, int kind) const = 0;
    // The unit of the host's SPU item of this name, or null.
    virtual CSPUnit* FindSpuItem(std::wstring_view name) const = 0;
    // The output port an item connection text names ("value" or "unit.output"), or null;
    // kind receives the item's kind.
    virtual CSPOut* GetItemInputPort(
        std::wstring_view text, bool& synchronized, int* kind = nullptr) const = 0;
    // A VALUE input of the host takes the data waiting on it (a run inside the host's command).
    virtual void DeliverInputData(CSPIn* input) = 0;
    // Posts (message, wParam = data, lParam = sender key) to the host's thread; nonzero on
    // success. Any thread.
    virtual int PostShellMessage(LPARAM senderKey, std::uint32_t message, WPARAM data) = 0;
    // Posts a message with its payload to the host's thread; nonzero on success. Any thread.
    virtual int PostShellMessage(Message&& msg) = 0;
    // One line in the host's log.
    virtual void WriteLog(std::wstring_view text) = 0;
    // Sets a variable of the host. Host's thread only.
    virtual void SetVariable(std::wstring_view name, std::wstring_view value) = 0;
    // The host's state of a library's registered kind (runtime/items/HostExtension.h), or
    // null; through it a library's atoms reach what the library keeps for the host (the sound
    // library: the selected devices). Any thread.
    virtual CShellExtension* GetExtension(const SHostExtensionKind& kind) const = 0;

protected:
    ~CSPUnitHost() = default;
};

} // namespace qor
