// The shell as the code of an item kind sees it while it runs the kind's NEW, item command,
// attribute query or release: what a kind asks of the shell beyond what every item asks of its
// owner. CShell implements it, so that the library that owns a kind never includes the shell.
//
// Every member runs on the shell's own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/ItemOwner.h"

namespace qor {

class CShellExtension;
class CSPOut;
class qorNumber;
struct SHostExtensionKind;
struct SIdNode;

class CItemHost : public CItemOwner {
public:
    // The variable's text as a script reads it ("@name", "#name", "item.member", ...); a
    // missing variable reads as the empty text.
    virtual std::wstring GetVariable(std::wstring_view name) const = 0;
    // For null or "*" a free automatic name of the kind; otherwise the requested name when no
    // item has it. False when taken.
    virtual bool MakeItemName(const wchar_t* requested, std::wstring& name, int kind) = 0;
    // Registers an item under name with the item word; the shell's list holds the object (for
    // CShellItem kinds the CShellItem*, whose first share the shell now owns). Null on failure.
    virtual SIdNode* AddItem(std::wstring_view name, void* object, std::uint32_t word) = 0;
    // Takes the node out of the shell's item list and deletes the node, not its object.
    virtual void RemoveItemNode(SIdNode* node) = 0;
    // The macro depth at which new items of a statement are registered.
    virtual int GetDepth() const = 0;
    // The output port that an item name with an optional "." and part name stands for (a VALUE
    // item's output, an SPU item's root output), or null; kind (may be null) receives the
    // item's kind.
    virtual CSPOut* GetInputPort(std::wstring_view text, int* kind = nullptr) const = 0;
    // Registers a number with at least one row and column as a temporary number item under a
    // generated name; false (and the number is dropped) for an empty number.
    virtual bool AddNumberItem(std::wstring& name, qorNumber&& number) = 0;

    // The shell's state of a library's registered kind (HostExtension.h), or null when the kind
    // was not registered when the shell was made. Any thread: the states do not change while
    // the shell lives.
    virtual CShellExtension* GetExtension(const SHostExtensionKind& kind) const = 0;
    // A way for other threads to post to the shell after the current command has ended: the
    // returned function posts msg to the shell while it lives and drops it once the shell has
    // ended. Any thread may call the function.
    virtual std::function<void(Message&& msg)> MakeLatePoster() const = 0;

protected:
    ~CItemHost() = default;
};

} // namespace qor
