// The shell as the code of an item kind sees it while it runs the kind's NEW, item command,
// attribute query or release: what a kind asks of the shell beyond what every item asks of its
// owner. CShell implements it, so that the library that owns a kind never includes the shell.
//
// Every member runs on the shell's own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/shell/ItemOwner.h"
#include "platform/Sync.h"

namespace qor {

class CCodeItem;
class CShellExtension;
class CShellInstance;
class CSPOut;
class CSPUnit;
class qorNumber;
struct SHostExtensionKind;
struct SIdNode;
struct tARGV_EX;

class CItemHost : public CItemOwner {
public:
    // The variable's text as a script reads it ("@name", "#name", "item.member", ...); a
    // missing variable reads as the empty text.
    virtual std::wstring GetVariable(std::wstring_view name) const = 0;
    // For null or "*" a free automatic name of the kind; otherwise the requested name when no
    // item has it. False when taken.
    virtual bool MakeItemName(const wchar_t* requested, std::wstring& name, int kind) = 0;
    // Registers an item under name with the item word; the shell's list holds the object (of
    // a CShellItem kind: its first share, which the shell now owns). Null on failure.
    virtual SIdNode* AddItem(std::wstring_view name, CItemObject* object, std::uint32_t word) = 0;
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

    // The shell's identity, which its name and the SHELL attributes of its items show.
    virtual std::uint32_t GetId() const = 0;
    // The node of the item of that name when its kind matches (ITEM_ANY: any), else null.
    virtual SIdNode* FindItemNode(std::wstring_view name, int kind) const = 0;
    // The text of a number item, which is released: "%.20lg" of a 1 x 1 value, the empty text
    // for an empty one, else the name of a new temporary TABLE item holding it. False when
    // node is no number item.
    virtual bool NumberItemToText(SIdNode* node, std::wstring& text) = 0;

    // The environment's lock, held while its sections are looked up and named; null when the
    // shell has no environment.
    virtual CriticalSection* GetEnvironmentLock() const = 0;
    // The macro section loaded under that name, or null; the caller holds the environment's
    // lock.
    virtual CCodeItem* FindMacroCode(std::wstring_view name) const = 0;
    // The names a macro or SPU section is registered under in the environment, or the empty
    // text.
    virtual std::wstring GetMacroName(const CCodeItem* code) const = 0;
    virtual std::wstring GetSpuName(const CCodeItem* code) const = 0;
    // CSPUnit::Create for the calling frame's code, under the environment's lock.
    virtual std::unique_ptr<CSPUnit> MakeSpuUnit(std::wstring_view definition, std::wstring_view itemName,
        std::span<const tARGV_EX> connections, bool noThread, int& code)
        = 0;
    // The frames running member functions of instance forget it: its item is released.
    virtual void ForgetInstance(const CShellInstance* instance) = 0;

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
