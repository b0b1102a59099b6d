/*
 * Exercises the in-memory clipboard and the replaceable service through which a clipboard is
 * reached. A read without a text fails and sets an error code for the calling thread; a successful
 * call sets that thread's code back to 0.
 */
#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace qor {
namespace {

TEST(ClipboardTest, MemoryClipboardKeepsOneText)
{
    MemoryClipboard clipboard;
    std::wstring text = L"unchanged";
    // A failed read must leave the caller's string as it was, which the starting value makes
    // visible.
    EXPECT_FALSE(clipboard.GetText(text));
    EXPECT_EQ(ClipboardService::LastError(), kClipboardNoText);
    EXPECT_EQ(text, L"unchanged");

    ASSERT_TRUE(clipboard.SetText(L"a\r\nb\r\n"));
    EXPECT_EQ(ClipboardService::LastError(), 0);
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, L"a\r\nb\r\n");
    ASSERT_TRUE(clipboard.SetText(L""));
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, L"") << "an empty text is a text";

    ASSERT_TRUE(clipboard.Empty());
    EXPECT_FALSE(clipboard.GetText(text));
    EXPECT_EQ(ClipboardService::LastError(), kClipboardNoText);
}

TEST(ClipboardTest, LastErrorBelongsToTheCallingThread)
{
    MemoryClipboard clipboard;
    std::wstring text;
    EXPECT_FALSE(clipboard.GetText(text));
    // Starts at neither expected code, so the 0 found later must have been stored by the other
    // thread.
    int otherThreadError = -1;
    std::thread other([&] {
        clipboard.SetText(L"x");
        otherThreadError = ClipboardService::LastError();
    });
    other.join();
    EXPECT_EQ(otherThreadError, 0);
    EXPECT_EQ(ClipboardService::LastError(), kClipboardNoText);
}

TEST(ClipboardTest, InstalledServiceIsUsedUntilRemoved)
{
    ClipboardService& original = ClipboardService::Instance();
    MemoryClipboard installed;
    // Install hands back the service it replaces. It has to be put back before the local clipboard
    // is destroyed, or Instance would refer to a dead object.
    ClipboardService* previous = ClipboardService::Install(&installed);
    EXPECT_EQ(&ClipboardService::Instance(), &installed);
    ClipboardService::Instance().SetText(L"here");
    std::wstring text;
    EXPECT_TRUE(installed.GetText(text));
    EXPECT_EQ(ClipboardService::Install(previous), &installed);
    EXPECT_EQ(&ClipboardService::Instance(), &original);
}

} // namespace
} // namespace qor
