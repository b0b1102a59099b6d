// The shell as its items, values and signal inputs see it: what they ask of the shell that
// owns them, without depending on the shell itself. CShell implements it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/shell/ItemObject.h"
#include "platform/MessageQueue.h"

namespace qor {

class CShell;
struct SIdNode;

class CItemOwner {
public:
    // The shell behind this owner (for comparisons and for handing it on).
    virtual CShell* GetOwnerShell() = 0;
    // The object of the owner's item of this name and kind (0: any kind), or null. Owner's
    // thread only.
    virtual CItemObject* FindItemObject(std::wstring_view name, int kind) const = 0;
    // Gives the owner's item node another object (a table replaced in place), so that other
    // threads never see the node half changed; the caller then lets go of the old object.
    // Owner's thread only.
    virtual void ReplaceItemObject(SIdNode& node, CItemObject* object) = 0;
    // The name under which the owner holds the item object, or the empty text. Owner's thread.
    virtual std::wstring GetItemName(const CItemObject* object) const = 0;
    // The owner's next item of the kind after node (null: the first), or null. Owner's thread only.
    virtual SIdNode* NextItemOfKind(SIdNode* node, int kind) const = 0;
    // Sets the owner's variable name to value; the empty text deletes it. Owner's thread only.
    virtual void SetVariable(std::wstring_view name, std::wstring_view value) = 0;
    // The owner's thread queue, on which items run their thread timers; null once the thread
    // is gone. Any thread.
    virtual MessageQueue* GetThreadQueue() const = 0;
    // Posts (message, wParam = data, lParam = sender key) to the owner's thread; nonzero on
    // success. Any thread.
    virtual int PostShellMessage(LPARAM senderKey, std::uint32_t message, WPARAM data) = 0;
    // Posts msg with its payload; nonzero on success, else msg keeps the payload. Any thread.
    virtual int PostShellMessage(Message&& msg) = 0;
    // Writes a line into the main window's log. Owner's thread only.
    virtual void WriteLog(std::wstring_view text) = 0;

protected:
    ~CItemOwner() = default;
};

} // namespace qor
