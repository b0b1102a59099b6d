// The rows of the atom families: each holds its family prefix, a type name no other row has
// (without regard to case), a maker and its line of description for the reference.
#include "zelatom/AtomPrototypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "base/text/TextUtils.h"
#include "platform/Text.h"

namespace qor {
namespace {

TEST(AtomPrototypesTest, EveryRowHasItsFamilyMakerAndDescription)
{
    // The family prefixes of the atom class names.
    const std::set<std::wstring> families = { L"UTIL", L"MATH", L"DSP", L"RT", L"SF", L"IO", L"PAR", L"ASC",
        L"FLT", L"TG", L"PSA", L"ADESC", L"TEST", L"NUMAC_", L"USER" };
    int rows = 0;
    for (std::span<const SAtomClass> family : AtomFamilies())
        for (const SAtomClass& row : family) {
            ++rows;
            ASSERT_NE(row.name, nullptr);
            SCOPED_TRACE(ToUtf8(row.name));
            EXPECT_FALSE(std::wstring(row.name).empty());
            ASSERT_NE(row.family, nullptr);
            EXPECT_TRUE(families.contains(row.family)) << ToUtf8(row.family);
            ASSERT_NE(row.make, nullptr);
            const std::unique_ptr<CSPAtom> prototype = row.make();
            ASSERT_NE(prototype, nullptr);
            EXPECT_TRUE(prototype->IsPrototype());
            ASSERT_NE(row.description, nullptr);
            EXPECT_GT(std::wstring(row.description).size(), 10u);
        }
    EXPECT_GT(rows, 0);
}

TEST(AtomPrototypesTest, TypeNamesAreUniqueWithoutRegardToCase)
{
    std::set<std::wstring> seen;
    for (std::span<const SAtomClass> family : AtomFamilies())
        for (const SAtomClass& row : family)
            EXPECT_TRUE(seen.insert(UpperText(row.name)).second) << ToUtf8(row.name);
}

} // namespace
} // namespace qor
