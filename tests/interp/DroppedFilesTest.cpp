/*
 * Posts dropped file names to a shell and follows them to what a script sees, an event text that
 * ends in the name of a table with one file in each row, or no event if no name is left.
 */
#include "interp/shell/DroppedFiles.h"

#include <gtest/gtest.h>

#include "runtime/items/ShellTable.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

TEST(DroppedFilesTest, DroppedNamesBecomeATableAndAMainWindowEvent)
{
    SShellWorld world;
    CShell* shell = world.env->CreateShell(nullptr, nullptr);
    ASSERT_NE(shell, nullptr);

    std::wstring eventText;
    std::vector<std::wstring> cells;
    std::uint32_t message = 0;
    ASSERT_TRUE(world.interpreter.RunOnShell(*shell, [&](CShell& s) {
        ASSERT_TRUE(PostDroppedFiles(s, { L"/data/a.wav", L"", L"/data/b c.qor" }, 0));
        message = s.WaitMessageCommand(true);
        // The poll state comes first, then the queued message is taken, which puts its text into
        // #MSG.
        s.SetState(SHELL_MSG_POLL);
        s.TakeQueuedMessage();
        eventText = s.GetVariable(L"#MSG");
        // The table's name is generated, and the event's last word is where the test learns it.
        const std::wstring name = eventText.substr(eventText.rfind(L' ') + 1);
        auto* table = static_cast<CShellTable*>(s.FindItemObject(name, ITEM_TABLE));
        ASSERT_NE(table, nullptr);
        CShellTableLock hold(*table);
        EXPECT_TRUE(table->IsPlain());
        for (int entry = 0; entry < table->GetNumEntries(); ++entry) {
            std::wstring text;
            table->GetText(entry, 0, text);
            cells.push_back(text);
        }
    }));
    EXPECT_EQ(message, UWM_SHELL_DROPFILE);
    EXPECT_EQ(eventText.rfind(L"MAIN MAIN DROPFILE T", 0), 0u) << eventText;
    // The empty name got no row, and the blank in the last name did not split it.
    EXPECT_EQ(cells, (std::vector<std::wstring> { L"/data/a.wav", L"/data/b c.qor" }));
}

TEST(DroppedFilesTest, NothingIsPostedWithoutANonEmptyName)
{
    SShellWorld world;
    CShell* shell = world.env->CreateShell(nullptr, nullptr);
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(PostDroppedFiles(*shell, {}, 0));
    EXPECT_FALSE(PostDroppedFiles(*shell, { L"", L"" }, 0));
}

} // namespace
} // namespace qor::test
