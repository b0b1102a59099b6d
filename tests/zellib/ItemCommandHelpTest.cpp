// Every item kind whose row has an item command has its help: a description and the tables of
// its sub-commands; kinds without an item command have none.
#include "interp/commands/ItemCommandHelp.h"

#include <gtest/gtest.h>

#include <string>

#include "interp/commands/CoreItemKinds.h"
#include "ipc/IpcKinds.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/items/ItemKind.h"
#include "sound/WaveKind.h"

namespace qor {
namespace {

TEST(ItemCommandHelpTest, EveryItemCommandHasItsHelp)
{
    CItemKindRegistry registry;
    ASSERT_TRUE(RegisterCoreItemKinds(registry));
    ASSERT_TRUE(RegisterWaveKind(registry));
    ASSERT_TRUE(RegisterIpcItemKinds(registry));
    ASSERT_TRUE(RegisterDisplayKinds(registry));
    int commands = 0;
    for (int kind = kFirstItemKind; kind <= kLastItemKind; ++kind) {
        const SItemKind* row = registry.Find(kind);
        const SItemCommandHelp* help = GetItemCommandHelp(kind);
        if (!row || !row->command) {
            EXPECT_EQ(help, nullptr) << kind;
            continue;
        }
        ++commands;
        ASSERT_NE(help, nullptr) << kind;
        EXPECT_EQ(help->kind, kind);
        EXPECT_GT(std::wstring(help->text).size(), 10u) << kind;
        EXPECT_GT(GetKeywordTable(help->commands).GetCount(), 0) << kind;
    }
    EXPECT_GT(commands, 0);
}

TEST(ItemCommandHelpTest, KindsOutsideTheItemKindsHaveNone)
{
    for (const int kind : { 0, 1, kLastItemKind + 1, -1 })
        EXPECT_EQ(GetItemCommandHelp(kind), nullptr) << kind;
}

} // namespace
} // namespace qor
