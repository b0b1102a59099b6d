/*
 * Checks how questions to the user are answered when no one is there to click. HeadlessPrompt
 * takes a forced answer first, then the word in QOR_MSGBOX_ANSWER if it names a button of the set,
 * and otherwise the default button. Ask also writes the question to standard error, so the tests
 * capture that stream around each call. The installed prompt and the log sink are shared by the
 * whole process, and a test that sets one must put it back before its locals go away.
 */
#include "platform/UserPrompt.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace qor {
namespace {

// The default button is a zero-based position within the set, not an answer value: 1 means No for
// YesNo but Cancel for OkCancel.
PromptRequest Request(PromptButtons buttons, int defaultButton = 0)
{
    PromptRequest r;
    r.text = L"Proceed?";
    r.caption = L"QOR";
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return r;
}

TEST(UserPrompt, DefaultButtonOfEachSet)
{
    struct Row {
        PromptButtons set;
        int defaultButton;
        PromptAnswer expected;
    };
    // An index outside the set falls back to the first button instead of being clamped to the
    // nearest one, so YesNo with 2 gives Yes, not No.
    const Row rows[] = {
        { PromptButtons::Ok, 0, PromptAnswer::Ok },
        { PromptButtons::OkCancel, 0, PromptAnswer::Ok },
        { PromptButtons::OkCancel, 1, PromptAnswer::Cancel },
        { PromptButtons::YesNo, 0, PromptAnswer::Yes },
        { PromptButtons::YesNo, 1, PromptAnswer::No },
        { PromptButtons::YesNoCancel, 1, PromptAnswer::No },
        { PromptButtons::YesNoCancel, 2, PromptAnswer::Cancel },
        { PromptButtons::AbortRetryIgnore, 0, PromptAnswer::Abort },
        { PromptButtons::AbortRetryIgnore, 1, PromptAnswer::Retry },
        { PromptButtons::AbortRetryIgnore, 2, PromptAnswer::Ignore },
        { PromptButtons::RetryCancel, 0, PromptAnswer::Retry },
        { PromptButtons::RetryCancel, 1, PromptAnswer::Cancel },
        // A default beyond the set is the first button.
        { PromptButtons::YesNo, 2, PromptAnswer::Yes },
        { PromptButtons::OkCancel, -1, PromptAnswer::Ok },
    };
    // The expected answers must come from the default button alone, and a word in this variable
    // would take precedence over it.
    test::ScopedEnv env("QOR_MSGBOX_ANSWER", nullptr);
    for (const Row& row : rows) {
        const PromptRequest request = Request(row.set, row.defaultButton);
        EXPECT_EQ(DefaultAnswer(request), row.expected);
        HeadlessPrompt prompt;
        // GoogleTest allows one capture of standard error at a time, so the capture is closed
        // within the same pass of the loop. The text itself is not of interest here and is
        // dropped.
        testing::internal::CaptureStderr();
        const PromptAnswer answer = prompt.Ask(request);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, row.expected);
    }
}

// Case and surrounding spaces do not matter, but the whole word has to match: "yess" gives no
// answer rather than Yes.
TEST(UserPrompt, AnswerWords)
{
    EXPECT_EQ(ParsePromptAnswer("yes"), PromptAnswer::Yes);
    EXPECT_EQ(ParsePromptAnswer("NO"), PromptAnswer::No);
    EXPECT_EQ(ParsePromptAnswer("Retry"), PromptAnswer::Retry);
    EXPECT_EQ(ParsePromptAnswer(" ok "), PromptAnswer::Ok);
    EXPECT_EQ(ParsePromptAnswer("abort"), PromptAnswer::Abort);
    EXPECT_EQ(ParsePromptAnswer("ignore"), PromptAnswer::Ignore);
    EXPECT_EQ(ParsePromptAnswer("cancel"), PromptAnswer::Cancel);
    EXPECT_EQ(ParsePromptAnswer("maybe"), std::nullopt);
    EXPECT_EQ(ParsePromptAnswer("yess"), std::nullopt);
    EXPECT_EQ(ParsePromptAnswer(""), std::nullopt);
    // These numbers equal IDYES and IDNO of the Windows API, so reordering the enumeration would
    // break code that relies on them.
    EXPECT_EQ(static_cast<int>(PromptAnswer::Yes), 6);
    EXPECT_EQ(static_cast<int>(PromptAnswer::No), 7);
}

TEST(UserPrompt, EnvironmentAnswerOnlyWhenInTheSet)
{
    struct Row {
        const char* env;
        PromptButtons set;
        int defaultButton;
        PromptAnswer expected;
    };
    // A word has to pass two tests, being known and being a button of the set. "maybe" fails the
    // first and gives default 1, No; an empty value also leaves the choice to the default.
    const Row rows[] = {
        { "no", PromptButtons::YesNo, 0, PromptAnswer::No },
        { "Cancel", PromptButtons::YesNoCancel, 0, PromptAnswer::Cancel },
        { "retry", PromptButtons::AbortRetryIgnore, 2, PromptAnswer::Retry },
        { "no", PromptButtons::OkCancel, 1, PromptAnswer::Cancel }, // not a button: default
        { "yes", PromptButtons::Ok, 0, PromptAnswer::Ok },
        { "maybe", PromptButtons::YesNo, 1, PromptAnswer::No },
        { "", PromptButtons::YesNo, 0, PromptAnswer::Yes },
    };
    for (const Row& row : rows) {
        test::ScopedEnv env("QOR_MSGBOX_ANSWER", row.env);
        HeadlessPrompt prompt;
        testing::internal::CaptureStderr();
        const PromptAnswer answer = prompt.Ask(Request(row.set, row.defaultButton));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, row.expected) << "QOR_MSGBOX_ANSWER=" << row.env;
    }
}

TEST(UserPrompt, ForcedAnswerOverridesEnvironmentAndDefault)
{
    test::ScopedEnv env("QOR_MSGBOX_ANSWER", "no");
    HeadlessPrompt prompt;
    prompt.ForceAnswer(PromptAnswer::Retry);
    testing::internal::CaptureStderr();
    // YesNo has no Retry button, yet the forced answer is returned as it is. Unlike the
    // environment word, it is not checked against the set.
    EXPECT_EQ(prompt.Ask(Request(PromptButtons::YesNo)), PromptAnswer::Retry);
    prompt.ForceAnswer(std::nullopt);
    // Clearing the forced answer brings the environment back into play: "no" wins over the
    // default, which would be Yes.
    EXPECT_EQ(prompt.Ask(Request(PromptButtons::YesNo)), PromptAnswer::No);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(prompt.AskedCount(), 2);
}

TEST(UserPrompt, TextGoesToStandardErrorAndLogSink)
{
    test::ScopedEnv env("QOR_MSGBOX_ANSWER", nullptr);
    std::vector<std::wstring> logged;
    UserPrompt::SetLogSink([&](const std::wstring& line) { logged.push_back(line); });

    HeadlessPrompt prompt;
    PromptRequest request = Request(PromptButtons::YesNo, 1);
    request.caption = L"Error";
    request.text = L"Help, one of my shells is dying \u00E9";
    request.icon = PromptIcon::Error;
    request.systemModal = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(prompt.Ask(request), PromptAnswer::No);
    const std::string err = testing::internal::GetCapturedStderr();
    // The sink holds a reference to the local vector, so it has to be removed before the test
    // returns; a later prompt would otherwise write to a dead object.
    UserPrompt::SetLogSink(nullptr);

    // Standard error gets UTF-8 with a line end, where U+00E9 becomes C3 A9. The sink gets the
    // same line as wide text without the line end.
    EXPECT_EQ(err, "Error: Help, one of my shells is dying \xC3\xA9\n");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], L"Error: Help, one of my shells is dying \u00E9");

    // The printed line shows only caption and text, so the remaining fields can be checked only
    // through the stored request.
    const PromptRequest last = prompt.LastRequest();
    EXPECT_EQ(last.text, request.text);
    EXPECT_EQ(last.caption, L"Error");
    EXPECT_EQ(last.buttons, PromptButtons::YesNo);
    EXPECT_EQ(last.icon, PromptIcon::Error);
    EXPECT_EQ(last.defaultButton, 1);
    EXPECT_TRUE(last.systemModal);
    EXPECT_EQ(prompt.AskedCount(), 1);
}

// Keeps a copy of the last request and gives a fixed answer, so a test can see what reached the
// installed service.
class RecordingPrompt final : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override
    {
        last = request;
        return PromptAnswer::Ignore;
    }
    PromptRequest last;
};

TEST(UserPrompt, InstallAndRestoreTheService)
{
    // Holds only while no prompt is installed, so it depends on other tests restoring the service.
    EXPECT_NE(dynamic_cast<HeadlessPrompt*>(&UserPrompt::Instance()), nullptr);

    RecordingPrompt recording;
    // Install returns the prompt installed before. The built-in headless one does not count as
    // such, hence null here.
    EXPECT_EQ(UserPrompt::Install(&recording), nullptr);
    EXPECT_EQ(&UserPrompt::Instance(), &recording);
    // Text and caption are both strings and easy to swap, so they get different values and are
    // checked one by one below.
    EXPECT_EQ(AskUser(L"text", L"caption", PromptButtons::AbortRetryIgnore, PromptIcon::Warning, 2, true),
        PromptAnswer::Ignore);
    EXPECT_EQ(recording.last.text, L"text");
    EXPECT_EQ(recording.last.caption, L"caption");
    EXPECT_EQ(recording.last.buttons, PromptButtons::AbortRetryIgnore);
    EXPECT_EQ(recording.last.icon, PromptIcon::Warning);
    EXPECT_EQ(recording.last.defaultButton, 2);
    EXPECT_TRUE(recording.last.systemModal);

    // Must happen before the local prompt is destroyed, because the service refers to that very
    // object. Installing null brings the headless prompt back.
    EXPECT_EQ(UserPrompt::Install(nullptr), &recording);
    EXPECT_NE(dynamic_cast<HeadlessPrompt*>(&UserPrompt::Instance()), nullptr);
}

TEST(UserPrompt, ManyThreadsAskAtOnce)
{
    test::ScopedEnv env("QOR_MSGBOX_ANSWER", nullptr);
    HeadlessPrompt prompt;
    constexpr int kThreads = 8;
    constexpr int kAsks = 50;
    // One slot per thread means no two threads write the same element, so the counts need no lock.
    std::vector<int> wrong(kThreads, 0);
    testing::internal::CaptureStderr();
    {
        // The jthread destructors join at the end of this block, so all 400 questions are finished
        // before the capture is closed and the counts are read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The index is captured by value because the loop changes it while earlier threads are
            // still running.
            threads.emplace_back([&, t] {
                for (int i = 0; i < kAsks; ++i)
                    if (prompt.Ask(Request(PromptButtons::RetryCancel, 1)) != PromptAnswer::Cancel)
                        ++wrong[t];
            });
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(prompt.AskedCount(), kThreads * kAsks);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0);
}

} // namespace
} // namespace qor
