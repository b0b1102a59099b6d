// The Qt clipboard service on the offscreen platform, whose clipboard lives in the process.
#include "app/QtServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <QClipboard>
#include <QGuiApplication>

#include "tests/support/AppFixture.h"

namespace qor::test {
namespace {

// Installs a Qt dispatcher for the length of a test and puts the earlier one back. The destructor
// body runs before the members are destroyed, so m_dispatcher is taken out of use while it still
// exists.
class DispatcherScope {
public:
    DispatcherScope() { m_previous = GuiDispatcher::Install(&m_dispatcher); }
    ~DispatcherScope() { GuiDispatcher::Install(m_previous); }

private:
    CQtGuiDispatcher m_dispatcher;
    GuiDispatcher* m_previous = nullptr;
};

TEST(QtServicesTest, ClipboardRoundTripOnTheGuiThread)
{
    DispatcherScope scope;
    CQtClipboard clipboard;
    ASSERT_TRUE(clipboard.SetText(L"a;1\r\nb;2\r\n\u00e4"));
    EXPECT_EQ(ClipboardService::LastError(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdWString(L"a;1\r\nb;2\r\n\u00e4"));
    std::wstring text;
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, L"a;1\r\nb;2\r\n\u00e4");

    ASSERT_TRUE(clipboard.Empty());
    // A failed read must leave the caller's string alone, hence a value that could not come from
    // the clipboard.
    text = L"unchanged";
    EXPECT_FALSE(clipboard.GetText(text));
    EXPECT_EQ(ClipboardService::LastError(), kClipboardNoText);
    EXPECT_EQ(text, L"unchanged");
}

TEST(QtServicesTest, ClipboardFromAnotherThreadWaitsForTheGuiThread)
{
    DispatcherScope scope;
    CQtClipboard clipboard;
    QGuiApplication::clipboard()->setText(QStringLiteral("from the GUI"));
    // The worker returns its results instead of checking them; a dash stands for a failed read.
    auto reader = std::async(std::launch::async, [&clipboard] {
        std::wstring text;
        const bool read = clipboard.GetText(text);
        const bool written = clipboard.SetText(L"from a shell");
        return std::make_pair(read ? text : std::wstring(L"-"), written);
    });
    // The worker's calls run here, as the GUI thread serves its queued calls.
    while (reader.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        ProcessPostedEvents();
    const auto [text, written] = reader.get();
    EXPECT_EQ(text, L"from the GUI");
    EXPECT_TRUE(written);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("from a shell"));
}

TEST(QtServicesTest, ClipboardWithoutDispatcherIsUnavailable)
{
    // No dispatcher means no way to the GUI thread, so each call fails at once instead of waiting.
    // The checks are EXPECT, not ASSERT, so that a failure still reaches the line that restores
    // the dispatcher.
    GuiDispatcher* previous = GuiDispatcher::Install(nullptr);
    CQtClipboard clipboard;
    std::wstring text;
    EXPECT_FALSE(clipboard.GetText(text));
    EXPECT_EQ(ClipboardService::LastError(), kClipboardUnavailable);
    EXPECT_FALSE(clipboard.SetText(L"x"));
    EXPECT_EQ(ClipboardService::LastError(), kClipboardUnavailable);
    EXPECT_FALSE(clipboard.Empty());
    GuiDispatcher::Install(previous);
}

} // namespace
} // namespace qor::test
