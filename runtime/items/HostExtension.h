// State that a library above the interpreter's dependencies keeps for every environment and
// every shell (the sound library: the open sound files, the device lists and engines of an
// environment, a shell's current sound file). The library registers a kind of state at
// start-up, as it registers its item kinds; every environment and shell made afterwards holds
// one state of each registered kind, made through the kind's makers. Only the library knows
// the state's class: it finds its state by its kind (CItemHost::GetExtension), so that the
// interpreter holds it without including the library.
//
// Threads: the registry is filled before any environment exists and only read afterwards. A
// state is made and destroyed with its environment or shell; what its members may do on which
// thread the library says.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/Sync.h"

namespace qor {

class CIdList;
class CItemHost;

// Numbers of the environment's lists (CShellEnv::GetCodeList): its own code lists, then the
// list an extension keeps.
inline constexpr int CODELIST_MACROS = 1;
inline constexpr int CODELIST_SPUS = 2;
inline constexpr int CODELIST_SOUNDFILES = 3;

// A library's state in one environment.
class CEnvironmentExtension {
public:
    virtual ~CEnvironmentExtension() = default;
    // The list of that number the state keeps, with its name, or null. The caller holds the
    // environment lock.
    virtual CIdList* GetList(int number, std::wstring* name);
    // The rows of the debugger's view of the list of that number (one text a field); false for
    // a list the state does not keep. The caller holds the environment lock.
    virtual bool GetListRows(int number, std::vector<std::vector<std::wstring>>& rows);
};

// A library's state in one shell.
class CShellExtension {
public:
    virtual ~CShellExtension() = default;
};

// What a library registers: how its states are made. Either maker may be null.
struct SHostExtensionKind {
    // The state of a new environment, given the environment lock that guards the
    // environment's lists.
    std::unique_ptr<CEnvironmentExtension> (*makeEnvironment)(CriticalSection& environmentLock) = nullptr;
    // The state of a new shell (not yet running), given the state of this kind of its
    // environment (null when it has none).
    std::unique_ptr<CShellExtension> (*makeShell)(CItemHost& shell, CEnvironmentExtension* environment)
        = nullptr;
};

// The registered kinds, in registration order.
class CHostExtensionRegistry {
public:
    static constexpr std::size_t kCapacity = 8;

    // Registers the kind; false (and nothing changes) when it is registered already or the
    // registry is full.
    [[nodiscard]] bool Add(const SHostExtensionKind& kind);
    std::span<const SHostExtensionKind* const> GetKinds() const { return { m_kinds.data(), m_count }; }
    // Forgets every kind.
    void Clear();

private:
    std::array<const SHostExtensionKind*, kCapacity> m_kinds {};
    std::size_t m_count = 0;
};

// The process-wide registry.
CHostExtensionRegistry& HostExtensionRegistry();

// The states of one environment or shell, one for each kind that was registered when it was
// made; the last made goes first.
template <class State> class CExtensionStates {
public:
    CExtensionStates() = default;
    CExtensionStates(const CExtensionStates&) = delete;
    CExtensionStates& operator=(const CExtensionStates&) = delete;
    ~CExtensionStates() { Clear(); }

    // The state of the kind, or null.
    State* Find(const SHostExtensionKind& kind) const
    {
        for (const auto& [owner, state] : m_states)
            if (owner == &kind)
                return state.get();
        return nullptr;
    }
    // Destroys the states, the last made first.
    void Clear()
    {
        while (!m_states.empty())
            m_states.pop_back();
    }

protected:
    void Add(const SHostExtensionKind& kind, std::unique_ptr<State> state)
    {
        if (state)
            m_states.emplace_back(&kind, std::move(state));
    }
    const auto& States() const { return m_states; }

private:
    std::vector<std::pair<const SHostExtensionKind*, std::unique_ptr<State>>> m_states;
};

// An environment's states.
class CEnvironmentExtensions final : public CExtensionStates<CEnvironmentExtension> {
public:
    // Makes the state of every kind of the process-wide registry.
    explicit CEnvironmentExtensions(CriticalSection& environmentLock);
    // The first list of that number that a state keeps, or null (the caller holds the lock).
    CIdList* GetList(int number, std::wstring* name) const;
    // The rows of the first state that keeps the list; false when none does.
    bool GetListRows(int number, std::vector<std::vector<std::wstring>>& rows) const;
};

// A shell's states.
class CShellExtensions final : public CExtensionStates<CShellExtension> {
public:
    // Makes the state of every kind of the process-wide registry for shell, with the states of
    // its environment (null: none).
    CShellExtensions(CItemHost& shell, const CEnvironmentExtensions* environment);
};

} // namespace qor
