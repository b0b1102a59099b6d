/*
 * Tests the registry that maps an item kind to the row through which the interpreter reaches that
 * kind. The registry's own rules are checked on local CItemKindRegistry objects, which leave the
 * process's rows alone. The interpreter's side is checked by emptying the process-wide registry
 * through CRowsTakenAway while an SInterpreterWorld goes on running commands. There the world is
 * built first and the guard lives in an inner scope, so commands can be run again once the rows
 * are back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/commands/CoreItemKinds.h"
#include "runtime/items/ItemKind.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// The handlers are compared by address, so AnswerOne and AnswerTwo need different bodies: a linker
// that folds identical functions could give both one address.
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
    // The value just past kLastItemKind and -1 try both ends of the range. Find has to answer null
    // for them as well, since callers may ask for a kind that could never be added.
    for (const int kind : { int(ITEM_ANY), 1, kLastItemKind + 1, -1 }) {
        EXPECT_FALSE(registry.Add(SItemKind { .kind = kind, .command = &AnswerOne })) << kind;
        EXPECT_EQ(registry.Find(kind), nullptr) << kind;
    }
}

// The process's rows are gone for the guard's lifetime and come back after it.
class CRowsTakenAway {
public:
    // The copy is taken in the initialiser, before Clear empties the registry; the other order
    // would save nothing to restore.
    CRowsTakenAway()
        : m_saved(ItemKindRegistry())
    {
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
    SInterpreterWorld w;
    {
        CRowsTakenAway away;
        for (const wchar_t* line :
            { L"NEW TABLE t", L"NEW FILE f", L"NEW VALUE v", L"NEW SPU s def x", L"NEW INSTANCE i K",
                L"NEW WAVE w", L"NEW IP ip *", L"NEW DDECONV c svc topic", L"NEW DCOM d prog" }) {
            const auto outcome = w.Command(line);
            EXPECT_EQ(outcome.code, 64) << line;
            EXPECT_EQ(outcome.result, L"*") << line;
        }
        EXPECT_EQ(w.shell->GetItems().GetHead(), nullptr);
    }
    // The same line succeeds now, so the 64 above came from the missing row and not from the line.
    const auto outcome = w.Command(L"NEW IP ip *");
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.result, L"ip");
}

// The interpreter reaches a kind only through its row: without it an item of the kind has no
// command (261), no attributes and no description.
TEST(ItemKindRegistryTest, ItemsOfAKindWithoutARowHaveNoCommandsAndNoAttributes)
{
    SInterpreterWorld w;
    ASSERT_EQ(w.Command(L"NEW TABLE t 2 a b").code, 0);
    // The text starts with a marker, so an empty result proves that the call cleared it rather
    // than left it alone.
    auto attribute = [&w] {
        std::wstring text = L"(untouched)";
        w.shell->GetItemAttribute(L"t", std::vector<std::wstring> { L"!NCOL" }, text);
        return text;
    };
    auto description = [&w] {
        std::wstring text = L"(untouched)";
        w.shell->DescribeItem(*w.Item(L"t"), text);
        return text;
    };
    EXPECT_EQ(w.Run(L"t SORT"), L"0");
    EXPECT_EQ(attribute(), L"2");
    EXPECT_EQ(description(), L"type=extended, fields=2, size=0, visible=all");
    {
        CRowsTakenAway away;
        EXPECT_EQ(w.Run(L"t SORT"), L"261");
        EXPECT_EQ(attribute(), L"");
        EXPECT_EQ(description(), L"");
    }
    EXPECT_EQ(w.Run(L"t SORT"), L"0");
    EXPECT_EQ(attribute(), L"2");
}

TEST(ItemKindRegistryTest, TheInterpretersKindsAreRegisteredOnce)
{
    CItemKindRegistry registry;
    ASSERT_TRUE(RegisterCoreItemKinds(registry));
    for (const int kind : { int(ITEM_TABLE), int(ITEM_FILE), int(ITEM_VALUE), int(ITEM_SPU),
             int(ITEM_INSTANCE), int(ITEM_NUMBER) })
        EXPECT_NE(registry.Find(kind), nullptr) << kind;
    EXPECT_FALSE(RegisterCoreItemKinds(registry));
    EXPECT_EQ(registry.Find(ITEM_WAVE), nullptr);
}

} // namespace
} // namespace qor::test
