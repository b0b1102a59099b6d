/*
 * Checks the runtime's items: the packed word that states kind, level and flags, the share count
 * that decides an item's life, the recursive lock, the boxes shown when either is misused, and the
 * look-ups in a shell's item list. A probe item sets a flag of the test when it is destroyed, so
 * the flag and not the dead pointer is read after the last share goes. Tests that expect boxes
 * install a substitute prompt first and put the former one back afterwards. The list tests use a
 * shell whose thread has not been resumed, so the test thread can call it directly.
 */
#include "runtime/items/ShellItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <future>
#include <thread>

#include "base/codes/ErrorCodes.h"
#include "base/number/qorNumber.h"
#include "platform/UserPrompt.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPUnit.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::SShellWorld;

// %p as the program prints pointers: upper-case hex digits of pointer width, no prefix.
std::wstring PointerText(const void* p)
{
    wchar_t buffer[32];
    // The star takes the field width from an int argument: two digits per byte, so 16 on a 64-bit
    // build. A null pointer comes out as 16 zeros there, which the tests below rely on for a
    // missing shell or class.
    std::swprintf(buffer, 32, L"%0*llX", static_cast<int>(sizeof(void*) * 2),
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return buffer;
}

// An item that reports its destruction.
class CProbeItem final : public CShellItem {
public:
    CProbeItem(CShell* shell, bool* destroyed)
        : CShellItem(shell)
        , m_destroyed(destroyed)
    {
    }
    ~CProbeItem() override { *m_destroyed = true; }

private:
    // Borrowed from the test and written by the destructor, so the flag must outlive the item.
    bool* m_destroyed;
};

// Installs a headless prompt with a forced answer for one test and restores the default.
class PromptScope {
public:
    explicit PromptScope(PromptAnswer answer)
    {
        m_prompt.ForceAnswer(answer);
        m_previous = UserPrompt::Install(&m_prompt);
    }
    ~PromptScope()
    {
        // The former prompt goes back before m_prompt is destroyed as a member, so no later box
        // can reach a dead object.
        UserPrompt::Install(m_previous);
        // The switch is global. Left on by one test it would break those that start from the off
        // state, such as the one that destroys a locked item.
        SetReportRuntimeErrors(false);
    }
    HeadlessPrompt& Prompt() { return m_prompt; }

private:
    HeadlessPrompt m_prompt;
    UserPrompt* m_previous = nullptr;
};

TEST(ShellItemTest, ItemWordPacksKindLevelAndFlags)
{
    // The level starts at bit 8: 3 << 8 is 0x300, and the remaining 0x8E is the kind together with
    // the temporary flag.
    EXPECT_EQ(MakeItemWord(ITEM_NUMBER, 3, ITEM_TEMPORARY), 0x38Eu);
    EXPECT_EQ(MakeItemWord(ITEM_TABLE, 0), 2u);
    // 0xFFFFF is a level of twenty set bits and fills bits 8 to 27 (0x0FFFFF00). Kind and flags
    // share the remaining 0x4000004A on both sides of it, so reading kind and level back shows
    // that neither spills into the other.
    const std::uint32_t word = MakeItemWord(ITEM_INSTANCE, 0xFFFFF, ITEM_LOCAL | ITEM_PROTECTED);
    EXPECT_EQ(word, 0x4FFFFF4Au);
    EXPECT_EQ(ItemKindOf(word), ITEM_INSTANCE);
    EXPECT_EQ(ItemLevelOf(word), 0xFFFFF);
}

TEST(ShellItemTest, KindNamesAndNamePrefixes)
{
    struct Row {
        int kind;
        const wchar_t* name;
        const wchar_t* prefix;
    };
    const Row rows[] = {
        { ITEM_TABLE, L"TABLE", L"T" },
        { ITEM_FILE, L"FILE", L"F" },
        { ITEM_MENU, L"MENU", L"M" },
        { ITEM_VALUE, L"VALUE", L"V" },
        { ITEM_SPU, L"SPU", L"S" },
        { ITEM_DISPLAY, L"DISPLAY", L"D" },
        { ITEM_GRAPH, L"GRAPH", L"G" },
        { ITEM_WAVE, L"WAVE", L"W" },
        { ITEM_INSTANCE, L"INSTANCE", L"I" },
        { ITEM_DDECONV, L"DDECONV", L"DDE" },
        { ITEM_IP, L"IP", L"IP" },
        { ITEM_DCOM, L"DCOM", L"DCOM" },
        { ITEM_NUMBER, L"", L"N" },
        { 1, L"", L"" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetItemKindName(row.kind), row.name) << row.kind;
        EXPECT_STREQ(GetItemNamePrefix(row.kind), row.prefix) << row.kind;
    }
}

TEST(ShellItemTest, LastShareDeletesTheItem)
{
    bool destroyed = false;
    auto* item = new CProbeItem(nullptr, &destroyed);
    // A new item already carries one share, that of its creator. AddShare returns the new count,
    // while ReleaseShare tells whether the item was deleted; after a true the pointer must not be
    // used.
    EXPECT_EQ(item->GetShareCount(), 1);
    EXPECT_EQ(item->AddShare(), 2);
    EXPECT_FALSE(item->ReleaseShare());
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(item->GetShareCount(), 1);
    EXPECT_TRUE(item->ReleaseShare());
    EXPECT_TRUE(destroyed);
}

TEST(ShellItemTest, ItemShareReleasesOnceWhenDropped)
{
    bool destroyed = false;
    auto* item = new CProbeItem(nullptr, &destroyed);
    // Two shares now exist, one for the inner scope and one for the share object after it.
    item->AddShare();
    {
        // Takes over an existing share without adding one. The move passes it on and leaves first
        // empty, so the end of the scope drops the count from 2 to 1; a second release by first
        // would already destroy the item.
        CItemShare first(item);
        CItemShare moved(std::move(first));
        EXPECT_EQ(first.Get(), nullptr);
        EXPECT_EQ(moved.Get(), item);
    }
    EXPECT_FALSE(destroyed);
    CItemShare last(item);
    // Release hands the share back without giving it up. The count is still 1, so the caller has
    // to release it by hand.
    CShellItem* released = last.Release();
    EXPECT_EQ(last.Get(), nullptr);
    EXPECT_TRUE(released->ReleaseShare());
    EXPECT_TRUE(destroyed);
}

TEST(ShellItemTest, LockIsRecursiveAndCounts)
{
    bool destroyed = false;
    auto* item = new CProbeItem(nullptr, &destroyed);
    EXPECT_EQ(item->Lock(), 1);
    EXPECT_EQ(item->Lock(), 2);
    // A try by the holder succeeds even with a wait of 0 and counts like a Lock, so three unlocks
    // are due.
    EXPECT_TRUE(item->TryLock(0));
    EXPECT_EQ(item->GetLockCount(), 3);

    // The try must come from another thread, because the holder would simply lock again. The async
    // policy forces that thread; a deferred call would run inside get() on this one.
    std::async(std::launch::async, [item] { EXPECT_FALSE(item->TryLock(10)); }).get();
    item->Unlock();
    item->Unlock();
    item->Unlock();
    EXPECT_EQ(item->GetLockCount(), 0);
    std::async(std::launch::async, [item] {
        EXPECT_TRUE(item->TryLock(0));
        item->Unlock();
    }).get();
    item->ReleaseShare();
}

// An item locked (twice) by a thread that ended is the next locker's, at lock count 1; its
// unlock frees it for everyone.
TEST(ShellItemTest, LockOfAnEndedHolderIsTakenOverWithCountOne)
{
    bool destroyed = false;
    auto* item = new CProbeItem(nullptr, &destroyed);
    // The thread ends with a lock count of 2 and no unlock. The join makes sure that it has ended
    // before the next lock is tried.
    std::thread([item] {
        item->Lock();
        item->Lock();
    }).join();
    EXPECT_TRUE(item->TryLock(5000));
    // The count starts afresh at 1 instead of going on to 3, so a single Unlock frees the item.
    EXPECT_EQ(item->GetLockCount(), 1);
    item->Unlock();
    EXPECT_EQ(item->GetLockCount(), 0);
    std::async(std::launch::async, [item] {
        EXPECT_EQ(item->Lock(), 1);
        item->Unlock();
    }).get();
    item->ReleaseShare();
    EXPECT_TRUE(destroyed);
}

// A prompt that lets the holder of an item go when the first box appears.
class ReleasingPrompt final : public UserPrompt {
public:
    explicit ReleasingPrompt(std::promise<void>* release)
        : m_release(release)
    {
    }
    PromptAnswer Ask(const PromptRequest& request) override
    {
        m_requests.push_back(request);
        // A promise can be set once and a second set_value throws, so further boxes while the
        // holder is still letting go must not set it again.
        if (m_requests.size() == 1)
            m_release->set_value();
        return PromptAnswer::Ok;
    }
    std::vector<PromptRequest> m_requests;

private:
    std::promise<void>* m_release;
};

TEST(ShellItemTest, LockTellsTheUserAndRetriesUntilTheHolderLetsGo)
{
    bool destroyed = false;
    auto* item = new CProbeItem(nullptr, &destroyed);
    std::promise<void> release;
    std::promise<void> held;
    std::thread holder([&] {
        item->Lock();
        held.set_value();
        release.get_future().wait();
        item->Unlock();
    });
    // Without this wait the test thread could lock first and no box would appear.
    held.get_future().wait();

    ReleasingPrompt prompt(&release);
    UserPrompt* previous = UserPrompt::Install(&prompt);
    // The timeout is static and so applies to items in general. It is short here to bring the box
    // up soon and is raised again right after the lock is won.
    CShellItem::SetLockTimeout(20);
    // Returns once the holder has let go: the first wait runs out, the prompt sets the promise,
    // the holder unlocks and a retry succeeds.
    EXPECT_EQ(item->Lock(), 1);
    CShellItem::SetLockTimeout(10000);
    UserPrompt::Install(previous);
    holder.join();

    // At least one box, not exactly one: the holder may need longer than the short timeout to wake
    // and unlock.
    ASSERT_GE(prompt.m_requests.size(), 1u);
    const std::wstring expected = L"Help, I am unable to acquire mutex for shell-item \"unknown item at "
        + PointerText(item) + L", usage count 1\" of shell \"" + PointerText(nullptr)
        + L"\" even after multiple tries. Please report this bug. Close all open dialogs and than press OK "
          L"to "
          L"retry to acquire the mutex.";
    EXPECT_EQ(prompt.m_requests[0].text, expected);
    EXPECT_EQ(prompt.m_requests[0].buttons, PromptButtons::Ok);
    EXPECT_TRUE(prompt.m_requests[0].systemModal);
    item->Unlock();
    item->ReleaseShare();
}

TEST(ShellItemTest, UnlockWithoutLockReportsBothBoxes)
{
    PromptScope scope(PromptAnswer::No);
    SetReportRuntimeErrors(true);
    bool destroyed = false;
    auto* item = new CProbeItem(nullptr, &destroyed);
    item->Unlock();
    // The count really goes below zero and stays there; it is not held at 0.
    EXPECT_EQ(item->GetLockCount(), -1);
    EXPECT_EQ(scope.Prompt().AskedCount(), 2);
    const std::wstring description = L"unknown item at " + PointerText(item) + L", usage count 1";
    // This is the second of the two boxes. It appears although the first was answered with No as
    // well.
    EXPECT_EQ(scope.Prompt().LastRequest().text,
        L"Internal error: lock count for CShellItem \"" + description
            + L"\" is dropping to -1, i.e. below zero. Please report this bug.\nAnswering \"No\" will "
              L"suppress future runtime error reporting.");
    // The answer No has turned off the switch that the test turned on.
    EXPECT_FALSE(ReportRuntimeErrors());
    item->ReleaseShare();
}

TEST(ShellItemTest, DestroyingALockedItemShowsTheBoxWhateverTheSwitch)
{
    PromptScope scope(PromptAnswer::Yes);
    bool destroyed = false;
    auto* item = new CProbeItem(nullptr, &destroyed);
    // Built beforehand, since the item is gone when the box is compared. It says usage count 0
    // because the last share has already been dropped when the destructor reports.
    const std::wstring description = L"unknown item at " + PointerText(item) + L", usage count 0";
    std::promise<void> held;
    std::promise<void> finished;
    std::thread holder([&] {
        item->Lock();
        held.set_value();
        // Keeps the lock until the item is gone and never touches it again.
        finished.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_FALSE(ReportRuntimeErrors());
    // The lock of the other thread does not keep the item alive: the last share deletes it all the
    // same.
    EXPECT_TRUE(item->ReleaseShare());
    // The holder may end only now, as the end of its thread would leave the item without a live
    // holder.
    finished.set_value();
    holder.join();
    EXPECT_TRUE(destroyed);
    ASSERT_EQ(scope.Prompt().AskedCount(), 1);
    EXPECT_EQ(scope.Prompt().LastRequest().text,
        L"Internal error: CShellItem " + description
            + L" decomposing while locked. Answering \"No\" will suppress future runtime error reporting.");
}

TEST(ShellItemTest, DestroyingASharedItemReportsTheShareCountWhenSwitchedOn)
{
    PromptScope scope(PromptAnswer::No);
    bool destroyed = false;
    auto* item = new CProbeItem(nullptr, &destroyed);
    item->AddShare();
    const std::wstring description = L"unknown item at " + PointerText(item) + L", usage count 2";
    SetReportRuntimeErrors(true);
    // Deletes the item directly and passes by ReleaseShare, so the destructor finds the count
    // still at 2.
    std::unique_ptr<CShellItem>(item).reset();
    ASSERT_EQ(scope.Prompt().AskedCount(), 1);
    EXPECT_EQ(scope.Prompt().LastRequest().text,
        L"Internal error: CShellItem " + description
            + L" decomposing with m_nShare=2 (should be 0). Answering \"No\" will suppress future runtime "
              L"error reporting.");
    EXPECT_FALSE(ReportRuntimeErrors());
}

TEST(ShellItemTest, InstanceDescribesItselfAndOwnsItsMembers)
{
    auto* instance = new CShellInstance(nullptr, nullptr);
    instance->GetMembers().Set(L"x", L"1");
    // Member names are found regardless of case.
    EXPECT_EQ(instance->GetMembers().Get(L"X"), L"1");
    EXPECT_EQ(instance->Describe(),
        L"CShellInstance " + PointerText(instance) + L" for shell " + PointerText(nullptr) + L", class "
            + PointerText(nullptr) + L", table " + PointerText(&instance->GetMembers()) + L", usage count 1");
    EXPECT_TRUE(instance->ReleaseShare());
}

TEST(ShellItemTest, ItemCastGivesTheObjectOnlyForANodeOfItsClassKind)
{
    CItemShare instance(new CShellInstance(nullptr, nullptr));
    SIdNode node;
    node.data = static_cast<CShellItem*>(instance.Get());
    node.value = MakeItemWord(ITEM_INSTANCE, 3, ITEM_LOCAL);
    EXPECT_EQ(ItemCast<CShellInstance>(&node), instance.Get());
    // The object behind the node stays the same and just the kind in its word changes, so the word
    // alone decides whether the cast gives the object.
    for (const int kind : { int(ITEM_TABLE), int(ITEM_FILE), int(ITEM_IP), int(ITEM_NUMBER) }) {
        node.value = MakeItemWord(kind, 3, ITEM_LOCAL);
        EXPECT_EQ(ItemCast<CShellInstance>(&node), nullptr) << kind;
    }
    EXPECT_EQ(ItemCast<CShellInstance>(nullptr), nullptr);
    // The right kind with no object must also give null, as must a null node above.
    node.value = MakeItemWord(ITEM_INSTANCE, 0);
    node.data = nullptr;
    EXPECT_EQ(ItemCast<CShellInstance>(&node), nullptr);
}

// The node of an item list that holds object with a word of kind.
SIdNode NodeOf(CItemObject* object, int kind)
{
    SIdNode node;
    // The node borrows the object; the callers keep theirs on the stack or in an owning pointer.
    node.data = object;
    node.value = MakeItemWord(kind, 0);
    return node;
}

TEST(ShellItemTest, ItemCastOfANodeOfAnotherKindGivesNull)
{
    CNumberItem number(qorNumber(2, 1));
    CSPUnit unit;
    CShellTablePtr table(new CShellTable(nullptr, 1, 0, 0, 0));
    // Each object is tried under its own kind and under foreign ones. The typed casts accept one
    // kind, while ShellItemCast accepts whatever IsShellItemKind accepts, so it also returns the
    // table under kinds other than ITEM_TABLE.
    for (const int kind : { int(ITEM_TABLE), int(ITEM_VALUE), int(ITEM_SPU), int(ITEM_DISPLAY),
             int(ITEM_WAVE), int(ITEM_INSTANCE), int(ITEM_NUMBER) }) {
        const SIdNode numberNode = NodeOf(&number, kind);
        EXPECT_EQ(ItemCast<CNumberItem>(&numberNode), kind == ITEM_NUMBER ? &number : nullptr) << kind;
        EXPECT_EQ(ItemNumberOf(&numberNode), kind == ITEM_NUMBER ? &number.GetNumber() : nullptr) << kind;
        const SIdNode unitNode = NodeOf(&unit, kind);
        EXPECT_EQ(ItemCast<CSPUnit>(&unitNode), kind == ITEM_SPU ? &unit : nullptr) << kind;
        const SIdNode tableNode = NodeOf(table.get(), kind);
        EXPECT_EQ(ItemCast<CShellTable>(&tableNode), kind == ITEM_TABLE ? table.get() : nullptr) << kind;
        EXPECT_EQ(ShellItemCast(&tableNode), IsShellItemKind(kind) ? table.get() : nullptr) << kind;
    }
    const SIdNode empty = NodeOf(nullptr, ITEM_NUMBER);
    EXPECT_EQ(ItemNumberOf(&empty), nullptr);
    EXPECT_EQ(ShellItemCast(nullptr), nullptr);
}

// Items post their messages under ItemSenderKey(this); the classes with a second polymorphic
// base name CItemObject first, so the key is also the address of the class itself, which is
// how senders and their tests have always written it.
TEST(ShellItemTest, SenderKeyIsTheAddressOfTheItemsOwnClass)
{
    CSPUnit unit;
    CShellTablePtr table(new CShellTable(nullptr, 1, 0, 0, 0));
    EXPECT_EQ(ItemSenderKey(&unit), reinterpret_cast<LPARAM>(&unit));
    // The cast to CShellItem comes first because the class has more than one base: the key is the
    // address of that part.
    EXPECT_EQ(ItemSenderKey(table.get()), reinterpret_cast<LPARAM>(static_cast<CShellItem*>(table.get())));
}

// --- The item list of a shell (used here before its thread runs) ------------------------

// A shell whose bottom frame is never resumed: the test thread uses it directly.
using SuspendedShell = test::SInterpreterWorld;

TEST(ShellItemListTest, AutomaticNamesCountPerKindInHex)
{
    SuspendedShell world;
    CShell& shell = *world.shell;
    std::wstring name;
    std::vector<std::wstring> names;
    for (int i = 0; i < 11; ++i) {
        // The names are not added to the list, so it is the counter of the kind that moves on.
        // Eleven rounds pass 9 and show the hex digit A.
        ASSERT_TRUE(shell.MakeItemName(L"*", name, ITEM_TABLE));
        names.push_back(name);
    }
    EXPECT_EQ(names.front(), L"T#0");
    EXPECT_EQ(names[9], L"T#9");
    EXPECT_EQ(names[10], L"T#A");
    // A null name asks for an automatic one just as "*" does, and the eleven table names have not
    // moved the counter of this kind.
    ASSERT_TRUE(shell.MakeItemName(nullptr, name, ITEM_DDECONV));
    EXPECT_EQ(name, L"DDE#0");
    ASSERT_TRUE(shell.MakeItemName(nullptr, name, ITEM_NUMBER));
    EXPECT_EQ(name, L"N#0");
}

TEST(ShellItemListTest, AutomaticNamesSkipNamesInUse)
{
    SuspendedShell world;
    CShell& shell = *world.shell;
    CItemObject object;
    // Differs from T#2 in case and belongs to a file, yet still blocks that name for a table, so
    // the third name is T#3.
    shell.AddItem(L"t#2", &object, MakeItemWord(ITEM_FILE, 0));
    std::wstring name;
    std::vector<std::wstring> names;
    for (int i = 0; i < 3; ++i) {
        shell.MakeItemName(L"*", name, ITEM_TABLE);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::wstring> { L"T#0", L"T#1", L"T#3" }));
    // The object dies before the world does, so the list must drop its pointer first. The next
    // test clears its list for the same reason.
    shell.GetItems().RemoveAll();
}

TEST(ShellItemListTest, RequestedNamesMustBeFreeWhateverTheKind)
{
    SuspendedShell world;
    CShell& shell = *world.shell;
    CItemObject table, value, other;
    SIdNode* tableNode = shell.AddItem(L"Data", &table, MakeItemWord(ITEM_TABLE, 0));
    SIdNode* valueNode = shell.AddItem(L"v", &value, MakeItemWord(ITEM_VALUE, 2, ITEM_LOCAL));
    std::wstring name;
    // Refused although the name belongs to a table and a file is asked for.
    EXPECT_FALSE(shell.MakeItemName(L"DATA", name, ITEM_FILE));
    EXPECT_TRUE(shell.MakeItemName(L"other", name, ITEM_FILE));
    EXPECT_EQ(name, L"other");

    EXPECT_EQ(shell.FindItemNode(L"data", ITEM_TABLE), tableNode);
    EXPECT_EQ(shell.FindItemNode(L"data", ITEM_ANY), tableNode);
    EXPECT_EQ(shell.FindItemNode(L"data", ITEM_FILE), nullptr);
    EXPECT_EQ(shell.FindItemObject(L"V", ITEM_VALUE), &value);
    // A null start means the head of the list. ITEM_ANY then walks the items in the order they
    // were added and ends with null.
    EXPECT_EQ(shell.NextItemOfKind(nullptr, ITEM_VALUE), valueNode);
    EXPECT_EQ(shell.NextItemOfKind(nullptr, ITEM_ANY), tableNode);
    EXPECT_EQ(shell.NextItemOfKind(tableNode, ITEM_ANY), valueNode);
    EXPECT_EQ(shell.NextItemOfKind(valueNode, ITEM_ANY), nullptr);
    EXPECT_EQ(shell.GetItemName(&value), L"v");
    EXPECT_EQ(shell.GetItemName(&other), L"");
    shell.GetItems().RemoveAll();
}

TEST(ShellItemListTest, DestroyedShellLetsGoOfItsItems)
{
    auto world = std::make_unique<SuspendedShell>();
    CShell& shell = *world->shell;
    bool ownDestroyed = false, sharedDestroyed = false;
    auto* own = new CProbeItem(&shell, &ownDestroyed);
    auto* shared = new CProbeItem(&shell, &sharedDestroyed);
    // The list takes over the creator's share of both items. This extra one belongs to the test
    // and lets the item survive its shell.
    shared->AddShare();
    shell.AddItem(L"own", own, MakeItemWord(ITEM_TABLE, 0));
    shell.AddItem(L"shared", shared, MakeItemWord(ITEM_FILE, 0));
    // Copied now, because the shell reference is dead once env is reset. Resetting env alone
    // leaves the window, and with it the logged lines, readable.
    const std::wstring name = shell.GetName();
    world->env.reset();

    EXPECT_TRUE(ownDestroyed);
    EXPECT_FALSE(sharedDestroyed);
    // An item that outlives its shell has its shell pointer cleared, so it does not point at freed
    // memory.
    EXPECT_EQ(shared->GetShell(), nullptr);
    EXPECT_EQ(shared->GetShareCount(), 1);
    const std::vector<std::wstring> lines = world->window.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"Shell " + name.substr(1) + L" Destruct - Warning: 2 shell items are still active!");
    shared->ReleaseShare();
}

} // namespace
} // namespace qor
