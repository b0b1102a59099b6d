// The shell's item list as other threads see it: the look-ups of dialogs and other threads
// take a share of the item under the list's lock while the shell's thread makes and deletes
// items, and a share taken before a DELETE keeps the item until it goes.
#include "interp/shell/Shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/items/ShellTable.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::CShellFixture;
using test::EShellStart;

struct SSharedCase {
    const wchar_t* name;
    int kind;
    bool found;
};

TEST(ShellItemsTest, ASharedLookUpFindsOnlySharedItemsOfTheKind)
{
    CShellFixture world(EShellStart::threaded);
    ASSERT_EQ(world.Run(L"NEW TABLE T"), L"0");
    ASSERT_EQ(world.Run(L"NEW VALUE V"), L"0");
    CShellTable* table = world.Table(L"T");
    ASSERT_NE(table, nullptr);
    const SSharedCase cases[] = {
        { L"T", ITEM_TABLE, true },
        { L"t", ITEM_TABLE, true },
        { L"T", ITEM_ANY, true },
        { L"T", ITEM_FILE, false },
        // A VALUE item belongs to its shell alone: there is no share to hand out.
        { L"V", ITEM_VALUE, false },
        { L"V", ITEM_ANY, false },
        { L"W", ITEM_ANY, false },
        { L"", ITEM_ANY, false },
    };
    for (const SSharedCase& c : cases) {
        const CItemRef ref = world.Shell().FindItemShared(c.name, c.kind);
        EXPECT_EQ(ref.Get(), c.found ? static_cast<CShellItem*>(table) : nullptr) << c.name << " " << c.kind;
        if (c.found) {
            EXPECT_EQ(table->GetShareCount(), 2) << c.name;
        }
    }
    EXPECT_EQ(table->GetShareCount(), 1);
}

TEST(ShellItemsTest, AShareTakenBeforeDeleteKeepsTheTable)
{
    CShellFixture world(EShellStart::threaded);
    CShellTable* added = world.AddPlainTable(L"T", { L"alpha", L"beta", L"gamma" });
    ASSERT_NE(added, nullptr);
    CItemRef ref = world.Shell().FindItemShared(L"T", ITEM_TABLE);
    ASSERT_EQ(ref.Get(), static_cast<CShellItem*>(added));

    EXPECT_EQ(world.Run(L"DELETE T"), L"0");
    EXPECT_EQ(world.Item(L"T"), nullptr);
    EXPECT_EQ(world.Shell().FindItemShared(L"T", ITEM_TABLE).Get(), nullptr);
    // The shell's share went with the item; ours holds the table, contents and all.
    EXPECT_EQ(added->GetShareCount(), 1);
    EXPECT_EQ(world.TableTexts(*added), (std::vector<std::wstring> { L"alpha", L"beta", L"gamma" }));
    ref = CItemRef();
}

// Another thread looks the table up and reads it while the shell makes it, makes enough other
// items for the list's index to grow and shrink, and deletes them all again. Without the
// list's lock and the share the look-up walks an index being reallocated and reads tables
// being freed (the sanitizer builds report it; a plain build may crash).
TEST(ShellItemsTest, LookUpsFromAnotherThreadWhileTheShellMakesAndDeletesItems)
{
    CShellFixture world(EShellStart::threaded);
    constexpr int kOthers = 40;
    constexpr int kWantedFinds = 1000;
    std::atomic<bool> done { false };
    std::atomic<int> finds { 0 };
    std::atomic<int> badReads { 0 };
    std::thread reader([&] {
        while (!done.load()) {
            const CItemRef ref = world.Shell().FindItemShared(L"T", ITEM_TABLE);
            auto* table = static_cast<CShellTable*>(ref.Get());
            if (!table)
                continue;
            CShellTableLock hold(*table);
            // Every table T the shell makes is empty.
            if (table->GetNumEntries() != 0)
                ++badReads;
            ++finds;
        }
    });
    int rounds = 0;
    world.OnShell([&](CShell& shell) {
        const auto deadline = std::chrono::steady_clock::now() + test::kHangGuard / 2;
        while ((finds.load() < kWantedFinds || rounds < 300) && std::chrono::steady_clock::now() < deadline) {
            ++rounds;
            EXPECT_EQ(CShellFixture::RunStatement(shell, L"NEW TABLE T"), L"0");
            for (int i = 0; i < kOthers; ++i)
                CShellFixture::RunStatement(shell, L"NEW TABLE O" + std::to_wstring(i));
            for (int i = 0; i < kOthers; ++i)
                CShellFixture::RunStatement(shell, L"DELETE O" + std::to_wstring(i));
            EXPECT_EQ(CShellFixture::RunStatement(shell, L"DELETE T"), L"0");
        }
    });
    done.store(true);
    reader.join();
    EXPECT_GE(finds.load(), kWantedFinds) << rounds << " rounds";
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(world.Item(L"T"), nullptr);
}

} // namespace
} // namespace qor
