// Every atom class of the families has its line of description, and only atom types have one.
#include "zelatom/AtomHelp.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "runtime/spu/AtomRegistry.h"
#include "zelatom/AtomPrototypes.h"

namespace qor {
namespace {

TEST(AtomHelpTest, EveryAtomClassHasADescription)
{
    int classes = 0;
    for (std::span<const SAtomClass> family : AtomFamilies())
        for (const SAtomClass& row : family) {
            ++classes;
            const wchar_t* text = GetAtomDescription(row.name);
            // A null text has to end the test here, since building a std::wstring from a null
            // pointer is undefined.
            ASSERT_NE(text, nullptr) << ToUtf8(row.name);
            EXPECT_GT(std::wstring(text).size(), 10u) << ToUtf8(row.name);
        }
    // With no families or only empty ones the loops would check nothing and still pass.
    EXPECT_GT(classes, 0);
}

TEST(AtomHelpTest, EveryTypeOfTheTypeTableHasADescription)
{
    // The pointer is only compared, so the loop can go on and report each missing name in one run.
    for (const SAtomTypeName& row : AtomTypeNames())
        EXPECT_NE(GetAtomDescription(row.name), nullptr) << ToUtf8(row.name);
}

TEST(AtomHelpTest, NamesOutsideTheTypesHaveNone)
{
    // Null is required even for the empty name, not an empty text.
    for (const wchar_t* name : { L"", L"NOSUCHATOM", L"klattsyn", L"ADDX" })
        EXPECT_EQ(GetAtomDescription(name), nullptr) << ToUtf8(name);
}

} // namespace
} // namespace qor
