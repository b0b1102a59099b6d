/*
 * Checks how a pool lends sets of statement scratch storage through scoped leases: nested leases
 * get separate sets, a returned set is lent again with its contents, and oversized storage is
 * given back after a limited number of leases. The braces in the tests decide when a set returns
 * to the pool.
 */
#include "zellib/shell/StatementScratch.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

TEST(StatementScratchTest, NestedLeasesGetTheirOwnSetsAndReuseThemInTurn)
{
    CStatementScratchPool pool;
    SStatementScratch* outer = nullptr;
    SStatementScratch* inner = nullptr;
    {
        CStatementScratchPool::CLease first(pool);
        outer = &*first;
        first->command = std::wstring(100, L'a');
        {
            CStatementScratchPool::CLease second(pool);
            inner = &*second;
            EXPECT_NE(inner, outer);
            second->command = L"inner";
            EXPECT_EQ(first->command, std::wstring(100, L'a'));
        }
        // The inner set is free again: the next nested lease is the same one, with its text.
        CStatementScratchPool::CLease again(pool);
        // first is still held here, so this lease is again the second level and gets the inner
        // set.
        EXPECT_EQ(&*again, inner);
        EXPECT_EQ(again->command, L"inner");
    }
    // again ended before first, in reverse order of declaration, so both sets are free and the
    // outermost lease gets the outer one.
    CStatementScratchPool::CLease next(pool);
    EXPECT_EQ(&*next, outer);
    // The storage of an ordinary text stays for the next statement.
    EXPECT_GE(next->command.capacity(), 100u);
}

TEST(StatementScratchTest, HugeTextsAndWordListsAreGivenBackWithinABoundedNumberOfStatements)
{
    CStatementScratchPool pool;
    {
        CStatementScratchPool::CLease lease(pool);
        lease->result = std::wstring(100000, L'r');
        lease->words.assign(3, tARGV_EX { kPlainWord, std::wstring(50000, L'w') });
        lease->spareTexts.assign(2, std::wstring(50000, L's'));
        lease->target = L"kept";
    }
    // Each pass takes and returns the set unused, like a statement with small needs; 64 of them
    // must be enough to shed the storage.
    for (int i = 0; i < 64; ++i)
        CStatementScratchPool::CLease lease(pool);
    {
        CStatementScratchPool::CLease lease(pool);
        // Capacity is tested rather than size, since clearing a string may keep its buffer.
        EXPECT_LT(lease->result.capacity(), 100000u);
        EXPECT_EQ(lease->target, L"kept");
        // Three words are an ordinary list, so the entries stay and only their huge texts shrink.
        ASSERT_EQ(lease->words.size(), 3u);
        for (const tARGV_EX& word : lease->words)
            EXPECT_LT(word.text.capacity(), 50000u);
        for (const std::wstring& text : lease->spareTexts)
            EXPECT_LT(text.capacity(), 50000u);
        // Now the list itself is oversized while its texts are empty.
        lease->words.assign(1000, tARGV_EX {});
    }
    for (int i = 0; i < 64; ++i)
        CStatementScratchPool::CLease lease(pool);
    CStatementScratchPool::CLease lease(pool);
    // Unlike the list of three, the list of 1000 comes back empty and with less capacity.
    EXPECT_TRUE(lease->words.empty());
    EXPECT_LT(lease->words.capacity(), 1000u);
}

} // namespace
} // namespace qor
