// Every row of the built-in table has its line of description, and only the table's names have one.
#include "eval/BuiltinHelp.h"

#include <gtest/gtest.h>

#include <string>

#include "eval/BuiltinTable.h"
#include "platform/Text.h"

namespace qor {
namespace {

TEST(BuiltinHelpTest, EveryFunctionHasADescription)
{
    ASSERT_EQ(GetBuiltinRows().size(), static_cast<std::size_t>(kBuiltinCount));
    for (const SBuiltinRow& row : GetBuiltinRows()) {
        const wchar_t* text = GetBuiltinDescription(row.name);
        ASSERT_NE(text, nullptr) << ToUtf8(row.name);
        EXPECT_GT(std::wstring(text).size(), 5u) << ToUtf8(row.name);
    }
}

TEST(BuiltinHelpTest, NamesOutsideTheTableHaveNone)
{
    for (const wchar_t* name : { L"", L"NoSuchFunction", L"Sqr", L"Sqrtx" })
        EXPECT_EQ(GetBuiltinDescription(name), nullptr) << ToUtf8(name);
}

} // namespace
} // namespace qor
