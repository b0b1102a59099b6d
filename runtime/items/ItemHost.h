// The shell as the code of an item kind sees it while it runs the kind's NEW, item command,
// attribute query or release: what a kind asks of the shell beyond what every item asks of its
// owner. CShell implements it, so that the library that owns a kind never includes the shell.
//
// Every member runs on the shell's own thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/ItemOwner.h"

namespace qor {

class CQORWaveEngine;
class CSPOut;
class CSoundFile;
class CWaveDeviceList;
class qorNumber;
struct SIdNode;

// The environment's audio engines and device lists, shared by its shells (any thread). The
// environment implements it; the sound library, which owns the engines, uses it.
class CWaveEngineHost {
public:
    // Makes the device lists and engines on first use (probe: try the devices).
    virtual void InitWaveEngines(bool probe) = 0;
    virtual CWaveDeviceList* GetDeviceList(bool input) = 0;
    // Direction 0 output, 1 input; null when none starts, and for output while the output
    // engine is taken (*taken then true). The caller ends the start with EndWaveEngineStart
    // once the engine runs, or with ReleaseWaveEngine when it did not start.
    virtual std::shared_ptr<CQORWaveEngine> CreateWaveEngine(int direction, bool* taken = nullptr) = 0;
    virtual void EndWaveEngineStart(const CQORWaveEngine* engine) = 0;
    virtual void ReleaseWaveEngine(const CQORWaveEngine* engine) = 0;
    // True while a registered engine of the direction is being started, plays or records.
    virtual bool IsWaveEngineBusy(int direction) = 0;
    // True while engine is registered and is being started or runs.
    virtual bool IsWaveEngineRunning(const CQORWaveEngine* engine) = 0;

protected:
    ~CWaveEngineHost() = default;
};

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

    // The current sound file (the shell variable CSF): Update finds it (false with a code when
    // there is none), Get gives what Update found, Reset forgets it.
    virtual bool UpdateCurrentSoundFile(int* code = nullptr) = 0;
    virtual CSoundFile* GetCurrentSoundFile() const = 0;
    virtual void ResetCurrentSoundFile() = 0;
    // An engine of its own for a live stream (record: input), on the selected device.
    virtual std::unique_ptr<CQORWaveEngine> CreateWaveEngine(bool record) = 0;
    // The environment's engines and device lists; null for a shell without environment.
    virtual CWaveEngineHost* GetWaveEngines() const = 0;

protected:
    ~CItemHost() = default;
};

} // namespace qor
