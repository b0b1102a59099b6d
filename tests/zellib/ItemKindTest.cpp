/*
 * Checks that a registry of item kinds keeps one row per kind and refuses kinds out of range, and
 * that NEW depends on the rows the process-wide registry holds when the command runs. The first
 * two tests use a registry of their own; the last empties the shared one for a scope and then has
 * it restored.
 */
#include <gtest/gtest.h>

#include "runtime/items/ItemKind.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// The tests compare only the address. The differing return values keep a linker that folds
// identical functions from giving both handlers one address.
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

// The process's rows are gone for the guard's lifetime and come back after it.
class CRowsTakenAway {
public:
    CRowsTakenAway()
        : m_saved(ItemKindRegistry())
    {
        // The copy in m_saved is taken in the initializer list, before this call; the other way
        // round there would be nothing to restore.
        ItemKindRegistry().Clear();
    }
    ~CRowsTakenAway() { ItemKindRegistry() = m_saved; }
    CRowsTakenAway(const CRowsTakenAway&) = delete;
    CRowsTakenAway& operator=(const CRowsTakenAway&) = delete;

private:
    CItemKindRegistry m_saved;
};

TEST(ItemKindRegistryTest, NewOfAKindWithoutARowAnswersAsForAnUnknownKind)
{
    // Built before the guard and outliving it, so one shell sees the registry both without and
    // with its rows.
    SInterpreterWorld w;
    {
        CRowsTakenAway away;
        for (const wchar_t* line :
            { L"NEW WAVE w", L"NEW IP ip *", L"NEW DDECONV c svc topic", L"NEW DCOM d prog" }) {
            const auto outcome = w.Command(line);
            EXPECT_EQ(outcome.code, 64) << line;
            EXPECT_EQ(outcome.result, L"*") << line;
        }
        // A refused NEW must leave no item behind.
        EXPECT_EQ(w.shell->GetItems().GetHead(), nullptr);
    }
    // The same line as in the loop now succeeds, which shows that code 64 came from the absent row
    // and not from the arguments.
    const auto outcome = w.Command(L"NEW IP ip *");
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.result, L"ip");
}

} // namespace
} // namespace qor::test
