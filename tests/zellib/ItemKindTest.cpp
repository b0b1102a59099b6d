#include <gtest/gtest.h>

#include "runtime/items/ItemKind.h"

namespace qor::test {
namespace {

int AnswerOne(CItemHost&, SItemCommandCall&)
{
    return 1;
}

int AnswerTwo(CItemHost&, SItemCommandCall&)
{
    return 2;
}

TEST(ItemKindRegistryTest, ASecondRowForAKindIsRefusedAndTheFirstStays)
{
    CItemKindRegistry registry;
    EXPECT_EQ(registry.Find(ITEM_IP), nullptr);
    ASSERT_TRUE(registry.Add(SItemKind { .kind = ITEM_IP, .command = &AnswerOne }));
    EXPECT_FALSE(registry.Add(SItemKind { .kind = ITEM_IP, .command = &AnswerTwo }));
    const SItemKind* row = registry.Find(ITEM_IP);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->command, &AnswerOne);
    EXPECT_EQ(registry.Find(ITEM_DCOM), nullptr);
}

TEST(ItemKindRegistryTest, KindsOutsideTheItemKindsAreRefused)
{
    CItemKindRegistry registry;
    for (const int kind : { int(ITEM_ANY), 1, kLastItemKind + 1, -1 }) {
        EXPECT_FALSE(registry.Add(SItemKind { .kind = kind, .command = &AnswerOne })) << kind;
        EXPECT_EQ(registry.Find(kind), nullptr) << kind;
    }
}

} // namespace
} // namespace qor::test
