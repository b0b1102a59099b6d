/*
 * Checks how a pool lends sets of working texts to nested statements. Each open lease holds a set
 * of its own, and a closed lease leaves its set, contents included, to the next one at that depth.
 * Oversized storage is given back only after a number of further leases, so the tests open and
 * close empty leases in between.
 */
#include "interp/shell/StatementScratch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace {

// Sets are told apart by address, which can still be compared after a lease has closed because the
// pool keeps the set.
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
        EXPECT_EQ(&*again, inner);
        EXPECT_EQ(again->command, L"inner");
    }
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
    // Each pass opens and closes one lease, standing for 64 later statements, the bound within
    // which the storage must shrink.
    for (int i = 0; i < 64; ++i)
        CStatementScratchPool::CLease lease(pool);
    {
        CStatementScratchPool::CLease lease(pool);
        EXPECT_LT(lease->result.capacity(), 100000u);
        EXPECT_EQ(lease->target, L"kept");
        ASSERT_EQ(lease->words.size(), 3u);
        for (const tARGV_EX& word : lease->words)
            EXPECT_LT(word.text.capacity(), 50000u);
        for (const std::wstring& text : lease->spareTexts)
            EXPECT_LT(text.capacity(), 50000u);
        // Now the list itself is oversized: 1000 words without text test the storage of the vector
        // and not that of the strings.
        lease->words.assign(1000, tARGV_EX {});
    }
    for (int i = 0; i < 64; ++i)
        CStatementScratchPool::CLease lease(pool);
    CStatementScratchPool::CLease lease(pool);
    EXPECT_TRUE(lease->words.empty());
    EXPECT_LT(lease->words.capacity(), 1000u);
}

TEST(StatementScratchTest, UnwindingADeepNestingKeepsFewSetsAndTrimsThose)
{
    // A runaway recursion nests one statement per call; once it unwinds, the pool keeps a
    // few free sets, and every huge text in them is given back.
    CStatementScratchPool pool;
    constexpr int kDepth = 20000;
    std::vector<std::unique_ptr<CStatementScratchPool::CLease>> leases;
    for (int i = 0; i < kDepth; ++i) {
        leases.push_back(std::make_unique<CStatementScratchPool::CLease>(pool));
        (*leases.back())->command = std::wstring(5000, L'c');
    }
    EXPECT_EQ(pool.SetCount(), static_cast<std::size_t>(kDepth));
    // Closes from the innermost lease outwards and leaves the first one open, so its set stays in
    // use while the others are trimmed.
    while (leases.size() > 1)
        leases.pop_back();
    for (int i = 0; i < 64; ++i)
        CStatementScratchPool::CLease lease(pool);
    // The bound includes the set that the remaining lease still holds.
    EXPECT_LE(pool.SetCount(), 17u);
    // With the outermost lease open, i more nested leases are needed to reach set i, and the last
    // of them holds it.
    for (std::size_t i = 1; i < pool.SetCount(); ++i) {
        std::vector<std::unique_ptr<CStatementScratchPool::CLease>> nested;
        for (std::size_t j = 1; j <= i; ++j)
            nested.push_back(std::make_unique<CStatementScratchPool::CLease>(pool));
        EXPECT_LT((*nested.back())->command.capacity(), 5000u) << "set " << i;
        // A vector does not promise the order in which it destroys its elements, so the leases are
        // closed explicitly from the back.
        while (!nested.empty())
            nested.pop_back();
    }
}

} // namespace
} // namespace qor
