/*
 * Checks how a registered extension kind puts its own state into environments and shells. The test
 * kind's factories make states that write to a shared journal when they are made and destroyed, so
 * their lifetimes can be compared as one sequence. An environment takes its states from the
 * process-wide registry when it is made; tests that change that registry therefore do so before
 * building their world and put a saved copy back at the end.
 */
#include "runtime/items/HostExtension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shell/IdList.h"
#include "tests/support/ItemKinds.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// What the states of the test kind saw, in order.
std::vector<std::wstring>& Journal()
{
    // Shared by all states of the test kind. The guard below clears it, so a test that expects an
    // exact sequence has to go through the guard.
    static std::vector<std::wstring> journal;
    return journal;
}

constexpr int kTestList = 9;

class CTestEnvironmentState final : public CEnvironmentExtension {
public:
    explicit CTestEnvironmentState(CriticalSection& environmentLock)
        : lock(&environmentLock)
    {
        list.Add(L"entry", nullptr, 0);
        Journal().push_back(L"environment made");
    }
    ~CTestEnvironmentState() override { Journal().push_back(L"environment gone"); }
    CIdList* GetList(int number, std::wstring* name) override
    {
        // For a foreign number the name stays untouched; the environment then supplies its own
        // text for an undefined list.
        if (number != kTestList)
            return nullptr;
        if (name)
            *name = L"Test entries";
        return &list;
    }
    bool GetListRows(int number, std::vector<std::vector<std::wstring>>& rows) override
    {
        if (number != kTestList)
            return false;
        rows.push_back({ L"entry", L"row" });
        return true;
    }

    // Kept for comparing its address with the environment's lock; the state does not take it.
    CriticalSection* lock;
    CIdList list { true };
};

class CTestShellState final : public CShellExtension {
public:
    CTestShellState(CItemHost& host, CEnvironmentExtension* environmentState)
        : shell(&host)
        , environment(environmentState)
    {
        Journal().push_back(L"shell made");
    }
    ~CTestShellState() override { Journal().push_back(L"shell gone"); }

    CItemHost* shell;
    // Null when the shell's environment was made before the kind was registered.
    CEnvironmentExtension* environment;
};

// The registry holds the address of a kind, as the comparison with &kTestKind below shows, so a
// kind must live as long as it is registered.
const SHostExtensionKind kTestKind {
    .makeEnvironment = [](CriticalSection& lock) -> std::unique_ptr<CEnvironmentExtension> {
        return std::make_unique<CTestEnvironmentState>(lock);
    },
    .makeShell
    = [](CItemHost& shell, CEnvironmentExtension* environment) -> std::unique_ptr<CShellExtension> {
        return std::make_unique<CTestShellState>(shell, environment);
    },
};

TEST(HostExtensionRegistryTest, AKindIsRegisteredOnceAndTheRegistryHasABound)
{
    CHostExtensionRegistry registry;
    ASSERT_TRUE(registry.Add(kTestKind));
    EXPECT_FALSE(registry.Add(kTestKind));
    ASSERT_EQ(registry.GetKinds().size(), 1u);
    // With kTestKind in place, kinds 1 to kCapacity - 1 fill the registry exactly. Kind 0 is held
    // back: it is new to the registry, so the bound alone can be the reason for refusing it.
    std::vector<SHostExtensionKind> others(CHostExtensionRegistry::kCapacity);
    for (std::size_t i = 1; i < others.size(); ++i)
        EXPECT_TRUE(registry.Add(others[i])) << i;
    EXPECT_FALSE(registry.Add(others[0]));
    EXPECT_EQ(registry.GetKinds().size(), CHostExtensionRegistry::kCapacity);
    EXPECT_EQ(registry.GetKinds()[0], &kTestKind);
    registry.Clear();
    EXPECT_TRUE(registry.GetKinds().empty());
}

// The test kind is registered for the guard's lifetime, after the process's kinds.
class CTestKindRegistered {
public:
    // The copy is taken in the initializer, before the body adds the kind; assigning it back in
    // the destructor removes the kind again.
    CTestKindRegistered()
        : m_saved(HostExtensionRegistry())
    {
        EXPECT_TRUE(HostExtensionRegistry().Add(kTestKind));
        Journal().clear();
    }
    ~CTestKindRegistered() { HostExtensionRegistry() = m_saved; }
    CTestKindRegistered(const CTestKindRegistered&) = delete;
    CTestKindRegistered& operator=(const CTestKindRegistered&) = delete;

private:
    CHostExtensionRegistry m_saved;
};

TEST(HostExtensionTest, EnvironmentsAndShellsHoldTheStatesOfTheKindsRegisteredBeforeThem)
{
    // Must come before the guard, so that this environment is made while the test kind is still
    // unknown.
    SShellWorld before;
    CTestKindRegistered registered;
    EXPECT_EQ(before.env->GetExtensions().Find(kTestKind), nullptr);
    {
        SShellWorld world;
        auto* environment = static_cast<CTestEnvironmentState*>(world.env->GetExtensions().Find(kTestKind));
        ASSERT_NE(environment, nullptr);
        EXPECT_EQ(environment->lock, &world.env->GetLock());
        CShell* shell = world.env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
        ASSERT_NE(shell, nullptr);
        const auto* state = static_cast<CTestShellState*>(shell->GetExtension(kTestKind));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->shell, static_cast<CItemHost*>(shell));
        EXPECT_EQ(state->environment, environment);
        // A shell of an environment made before the kind gets a state without one.
        CShell* older = before.env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
        ASSERT_NE(older, nullptr);
        const auto* olderState = static_cast<CTestShellState*>(older->GetExtension(kTestKind));
        ASSERT_NE(olderState, nullptr);
        EXPECT_EQ(olderState->environment, nullptr);

        // The environment's lists and the debugger's rows include the state's.
        const CriticalSectionLock hold(world.env->GetLock());
        // The lists are read with the environment's lock held. The lock object was declared after
        // world, so it lets go before the environment that owns the lock is destroyed.
        std::wstring name;
        EXPECT_EQ(world.env->GetCodeList(kTestList, &name), &environment->list);
        EXPECT_EQ(name, L"Test entries");
        EXPECT_EQ(world.env->GetListRows(kTestList),
            (std::vector<std::vector<std::wstring>> { { L"entry", L"row" } }));
        EXPECT_TRUE(world.env->GetListRows(kTestList + 1).empty());
        EXPECT_EQ(world.env->GetCodeList(kTestList + 1, &name), nullptr);
        EXPECT_EQ(name, L"<< list 10 not defined >>");
    }
    // The shell's state goes with the shell, before the environment's.
    const std::vector<std::wstring> expected { L"environment made", L"shell made", L"shell made",
        L"shell gone", L"environment gone" };
    // Two shells were made but one is gone: the older shell belongs to before.env, which is still
    // alive at this point.
    EXPECT_EQ(Journal(), expected);
}

TEST(HostExtensionTest, WithoutTheSoundStateTheEnvironmentKeepsNoSoundFiles)
{
    // Installed first, so that the fixture below installs nothing into the emptied registry.
    InstallItemKinds();
    // A copy by value; a reference would be emptied by the Clear that follows.
    const CHostExtensionRegistry saved = HostExtensionRegistry();
    HostExtensionRegistry().Clear();
    {
        // Made after the Clear and ended before the registry is restored, so this environment has
        // no kind's state for its whole life.
        SInterpreterWorld w;
        std::wstring name;
        EXPECT_EQ(w.env->GetCodeList(CODELIST_SOUNDFILES, &name), nullptr);
        EXPECT_EQ(name, L"<< list 3 not defined >>");
        // The sound library's commands find no state to work on: the kind is unknown, no file
        // can be attached, and a WAVE item that needs the current file is not made.
        EXPECT_EQ(w.Command(L"LOAD SOUNDFILE '/nonexistent/qor-hooks.wav'").code, 64);
        EXPECT_EQ(w.Command(L"SEGMENT 1_3").code, 204);
        EXPECT_EQ(w.Command(L"LIST SOUNDFILE").code, 64);
        EXPECT_NE(w.Command(L"NEW WAVE w 1_3").code, 0);
        EXPECT_EQ(w.Item(L"w"), nullptr);
    }
    HostExtensionRegistry() = saved;
}

} // namespace
} // namespace qor::test
