/*
 * Checks the registry that links command hooks to their handlers, and what the commands answer
 * when the process has no handlers. The registry behind CommandHookRegistry() is shared by the
 * whole process, so a test that empties it must put it back before other tests run. A last test
 * follows a function that posts messages to a shell and may outlive it.
 */
#include "runtime/items/CommandHooks.h"

#include <gtest/gtest.h>

#include "base/shell/RestEvent.h"
#include "base/shell/ShellMessages.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

int AnswerOne(CItemHost&, SCommandCall&)
{
    return 1;
}

int AnswerTwo(CItemHost&, SCommandCall&)
{
    return 2;
}

TEST(CommandHookRegistryTest, ASecondHandlerForAHookIsRefusedAndTheFirstStays)
{
    CCommandHookRegistry registry;
    EXPECT_EQ(registry.Find(CommandHook::Rest), nullptr);
    EXPECT_FALSE(registry.Add(CommandHook::Rest, nullptr));
    ASSERT_TRUE(registry.Add(CommandHook::Rest, &AnswerOne));
    EXPECT_FALSE(registry.Add(CommandHook::Rest, &AnswerTwo));
    EXPECT_EQ(registry.Find(CommandHook::Rest), &AnswerOne);
    EXPECT_EQ(registry.Find(CommandHook::LoadSoundFile), nullptr);
    registry.Clear();
    EXPECT_EQ(registry.Find(CommandHook::Rest), nullptr);
}

// The process's hooks are gone for the guard's lifetime and come back after it.
class CHooksTakenAway {
public:
    CHooksTakenAway()
        : m_saved(CommandHookRegistry())
    {
        CommandHookRegistry().Clear();
    }
    // Restores by destructor, so the handlers also come back when a failed assertion leaves the
    // scope early.
    ~CHooksTakenAway() { CommandHookRegistry() = m_saved; }
    CHooksTakenAway(const CHooksTakenAway&) = delete;
    CHooksTakenAway& operator=(const CHooksTakenAway&) = delete;

private:
    CCommandHookRegistry m_saved;
};

// The first and last LOAD give 46 for a file that isn't there, which shows that the handlers are
// present before and after the scope. Inside it the same line gives 64, because the kind itself is
// no longer known.
TEST(CommandHookRegistryTest, CommandsWithoutTheirLibrarysHooksAnswerClearCodes)
{
    SInterpreterWorld w;
    ASSERT_EQ(w.Command(L"LOAD SOUNDFILE '/nonexistent/qor-hooks.wav'").code, 46);
    {
        CHooksTakenAway away;
        const struct {
            const wchar_t* line;
            int code;
        } cases[] = {
            // The kind is as unknown as any other word of the kind table.
            { L"LOAD SOUNDFILE '/nonexistent/qor-hooks.wav'", 64 },
            { L"LOAD SOUNDFILE /I 0", 64 },
            { L"UNLOAD SOUNDFILE x.wav", 64 },
            // No sound file can be attached; the soft option keeps that code.
            { L"SEGMENT 1_3", 204 },
            { L"SEGMENT 1_3 /S", 204 },
            { L"SFTRUNCATE 1_3", 204 },
            { L"REST tag GET 'http://127.0.0.1:9/'", 157 },
        };
        for (const auto& c : cases) {
            const SCommandOutcome outcome = w.Command(c.line);
            EXPECT_EQ(outcome.code, c.code) << std::wstring(c.line);
        }
        // The interpreter's own forms stay: a range at a rate and length needs no sound file.
        const SCommandOutcome segment = w.Command(L"SEGMENT 1000_+500 8000 20000");
        EXPECT_EQ(segment.code, 0);
        EXPECT_EQ(segment.result, L"1000 1500 500");
    }
    EXPECT_EQ(w.Command(L"LOAD SOUNDFILE '/nonexistent/qor-hooks.wav'").code, 46);
}

TEST(LatePosterTest, PostsWhileTheShellLivesAndDropsAfterwards)
{
    SInterpreterWorld w;
    CShell* other = w.env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    ASSERT_NE(other, nullptr);
    // The function is taken while the shell lives and is called again after the shell's deletion,
    // when the pointer other must not be used any more.
    const std::function<void(Message &&)> post = other->MakeLatePoster();
    post(MakeMessage(UWM_SHELL_RESTRESULT, 0, 0, SRestEventTexts { L"tag1", L"body" }));
    // Works off the waiting messages until none is left, so that the result has reached the
    // shell's own event queue before it is counted.
    while (other->WaitMessageCommand(false) != 0) { }
    ASSERT_EQ(other->GetQueuedEventCount(), 1);
    other->SetState(SHELL_MSG_POLL);
    other->TakeQueuedMessage();
    EXPECT_EQ(other->GetVariable(L"#MSG"), L"SHELL " + other->GetName() + L" RESTRESULT tag1 body");

    other->SetState(SHELL_STOPPED);
    ASSERT_TRUE(w.env->DeleteStoppedShells(other, true));
    // Counts how often the payload is freed. A message posted to a deleted shell has no receiver,
    // so the post itself must release it, exactly once.
    std::atomic<int> freed { 0 };
    post(MakeMessage(UWM_SHELL_RESTRESULT, 0, 0, SCountedPayload(&freed)));
    EXPECT_EQ(freed.load(), 1);
}

} // namespace
} // namespace qor::test
