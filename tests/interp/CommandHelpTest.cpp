// Every row of the command table has its line of description, and only the table's words have one.
#include "interp/commands/CommandHelp.h"

#include <gtest/gtest.h>

#include <string>

#include "interp/commands/CommandTable.h"
#include "platform/Text.h"

namespace qor {
namespace {

TEST(CommandHelpTest, EveryCommandHasADescription)
{
    for (const SShellCommandRow& row : GetShellCommandTable()) {
        const wchar_t* text = GetCommandDescription(row.name);
        ASSERT_NE(text, nullptr) << ToUtf8(row.name);
        EXPECT_GT(std::wstring(text).size(), 10u) << ToUtf8(row.name);
    }
}

TEST(CommandHelpTest, WordsOutsideTheTableHaveNone)
{
    for (const wchar_t* word : { L"", L"NOSUCHCOMMAND", L"int", L"EVA", L"EVALX" })
        EXPECT_EQ(GetCommandDescription(word), nullptr) << ToUtf8(word);
}

} // namespace
} // namespace qor
