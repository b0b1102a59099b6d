// WAVE items and the output engine they share through the environment: an engine that one
// shell's PLAY replaces stays valid for the items of other shells that still hold it, and an
// item's late end event never makes it forget a newer engine. The engines run on devices
// without hardware whose clock the test hands out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sound/devices/DeviceWaveEngine.h"
#include "sound/devices/SoundEnvironment.h"
#include "sound/devices/WaveDevice.h"
#include "sound/wave/ShellWave.h"
#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

// Long enough that a device the test does not clock never times out during a test.
constexpr int kDeviceTimeoutMs = 60000;
// The 0.1 s tone of every item, in frames at 8 kHz.
constexpr std::int64_t kToneFrames = 800;

// An engine whose start waits at its first step (the play gain, set before the stream opens)
// until the test lets it go on: the window in which its shell holds it but it does not run.
class CGatedEngine : public CDeviceWaveEngine {
public:
    CGatedEngine(
        std::unique_ptr<CWaveDevice> device, std::promise<void>& reached, std::shared_future<void> gate)
        : CDeviceWaveEngine(std::move(device), false, kDeviceTimeoutMs)
        , m_reached(reached)
        , m_gate(std::move(gate))
    {
    }
    void SetPlayGain(float gain) override
    {
        if (!m_passed) {
            m_passed = true;
            m_reached.set_value();
            m_gate.wait_for(kHangGuard);
        }
        CDeviceWaveEngine::SetPlayGain(gain);
    }

private:
    std::promise<void>& m_reached;
    std::shared_future<void> m_gate;
    bool m_passed = false;
};

struct SWaveShareWorld : SInterpreterWorld {
    CShell* other = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    CSoundEnvironment& sound = *CSoundEnvironment::Of(env->GetExtensions());
    // Frames the device of the next engine lets pass at once.
    std::int64_t allowance = 0;
    // When set, the next output engine made is gated by it.
    std::shared_future<void> gate;
    std::promise<void> gateReached;

    SWaveShareWorld()
    {
        sound.InitWaveEngines(false);
        sound.SetWaveEngineMaker([this](int direction) -> std::unique_ptr<CQORWaveEngine> {
            auto device = std::make_unique<CNullWaveDevice>();
            device->Advance(allowance);
            if (direction == 0 && gate.valid())
                return std::make_unique<CGatedEngine>(
                    std::move(device), gateReached, std::exchange(gate, {}));
            return std::make_unique<CDeviceWaveEngine>(std::move(device), direction == 1, kDeviceTimeoutMs);
        });
    }

    // Runs a script line as a statement of shell s on the calling thread, without touching
    // the fixture's shell; returns RC.
    static std::wstring Execute(CShell* s, std::wstring_view line)
    {
        std::wstring marked(line);
        MarkQuotes(marked, false);
        SMacroStatement statement;
        std::wstring error;
        EXPECT_TRUE(ParseStatementText(statement, marked, error)) << error;
        s->ExecuteStatements(statement, nullptr);
        return s->GetVariable(L"RC");
    }

    // Runs a script line as a statement of shell s; returns RC.
    std::wstring RunOn(CShell* s, std::wstring_view line)
    {
        CShell* const own = std::exchange(shell, s);
        std::wstring rc = Run(line);
        shell = own;
        return rc;
    }

    // A one-channel 8 kHz item holding a 0.1 s tone, made in shell s.
    void MakeTone(CShell* s, const std::wstring& name)
    {
        for (const std::wstring& line : { L"NEW WAVE " + name + L" /Q 1 8000",
                 name + L" SIGNAL * 0 * Tone 0.1s 0.25 1000", name + L" END /E" })
            ASSERT_EQ(RunOn(s, line), L"0") << line;
    }

    std::wstring Attribute(CShell* s, std::wstring_view item, const wchar_t* attribute)
    {
        const std::vector<std::wstring> words { attribute };
        std::wstring text = L"(untouched)";
        s->GetItemAttribute(item, words, text);
        return text;
    }

    // Waits until no output engine plays; false when one still plays after the hang guard.
    bool WaitOutputIdle()
    {
        const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
        while (sound.IsWaveEngineBusy(0)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The event texts of the messages queued for shell s, handed out through "#MSG".
    static std::vector<std::wstring> Events(CShell* s)
    {
        while (s->WaitMessageCommand(false) != 0) { }
        std::vector<std::wstring> texts;
        while (s->GetQueuedEventCount() > 0) {
            s->SetState(SHELL_MSG_POLL);
            s->TakeQueuedMessage();
            texts.push_back(s->GetVariable(L"#MSG"));
        }
        return texts;
    }

    // The last event of item's that is not a RUN progress event, or "".
    static std::wstring EndEvent(const std::vector<std::wstring>& events, const std::wstring& item)
    {
        std::wstring end;
        for (const std::wstring& text : events)
            if (text.starts_with(L"WAVE " + item + L" ") && !text.starts_with(L"WAVE " + item + L" RUN "))
                end = text;
        return end;
    }
};

TEST(WaveEngineShareTest, ItemOfAnotherShellOutlivesTheEngineThatAPlayReplaced)
{
    SWaveShareWorld w;
    CShell* first = w.shell;
    CShell* second = w.other;
    w.MakeTone(first, L"a");
    w.MakeTone(second, L"b");

    // a plays to its end; its shell has not yet taken the end event.
    w.allowance = kToneFrames;
    ASSERT_EQ(w.RunOn(first, L"a PLAY"), L"0");
    ASSERT_TRUE(w.WaitOutputIdle());
    // b's PLAY in the other shell makes the next output engine in place of a's ended one.
    w.allowance = 0;
    ASSERT_EQ(w.RunOn(second, L"b PLAY"), L"0");
    EXPECT_EQ(w.sound.GetEngineCount(0), 1);
    EXPECT_EQ(w.Attribute(second, L"b", L"!DEVICE"), L"Play");

    // a still names its ended engine: STOP, the queries and DELETE act on that engine only.
    EXPECT_EQ(w.RunOn(first, L"a STOP"), L"0");
    EXPECT_EQ(w.Attribute(first, L"a", L"!DEVICE"), L"");
    EXPECT_EQ(w.Attribute(first, L"a", L"!POSITION"), L"0");
    EXPECT_EQ(w.Attribute(first, L"a", L"!PLAYGAIN"), L"1");
    EXPECT_EQ(w.Attribute(second, L"b", L"!DEVICE"), L"Play");
    EXPECT_EQ(SWaveShareWorld::EndEvent(SWaveShareWorld::Events(first), L"a"), L"WAVE a STOP 800");
    EXPECT_EQ(w.RunOn(first, L"DELETE a"), L"0");
    EXPECT_EQ(w.Attribute(second, L"b", L"!DEVICE"), L"Play");

    // b's run is untouched by all of it and ends by its STOP.
    EXPECT_EQ(w.RunOn(second, L"b STOP"), L"0");
    EXPECT_FALSE(w.sound.IsWaveEngineBusy(0));
    EXPECT_EQ(SWaveShareWorld::EndEvent(SWaveShareWorld::Events(second), L"b"), L"WAVE b EXIT 0");
    EXPECT_EQ(w.Attribute(second, L"b", L"!DEVICE"), L"");
}

TEST(WaveEngineShareTest, DeletingAnItemOfAnotherShellAfterItsEngineWasReplaced)
{
    SWaveShareWorld w;
    w.MakeTone(w.shell, L"a");
    w.MakeTone(w.other, L"b");
    w.allowance = kToneFrames;
    ASSERT_EQ(w.RunOn(w.shell, L"a PLAY"), L"0");
    ASSERT_TRUE(w.WaitOutputIdle());
    ASSERT_EQ(w.RunOn(w.other, L"b PLAY"), L"0");
    ASSERT_TRUE(w.WaitOutputIdle());
    // The item goes before its shell took the end event of the engine it still names.
    EXPECT_EQ(w.RunOn(w.shell, L"DELETE a"), L"0");
    EXPECT_EQ(SWaveShareWorld::EndEvent(SWaveShareWorld::Events(w.shell), L"a"), L"");
    EXPECT_EQ(SWaveShareWorld::EndEvent(SWaveShareWorld::Events(w.other), L"b"), L"WAVE b STOP 800");
}

TEST(WaveEngineShareTest, LateEndEventOfAnOldRunLeavesTheNewerRunPlaying)
{
    SWaveShareWorld w;
    w.MakeTone(w.shell, L"x");
    w.MakeTone(w.shell, L"y");
    // x's run and then y's end; neither end event has been taken yet.
    w.allowance = kToneFrames;
    ASSERT_EQ(w.Run(L"x PLAY"), L"0");
    ASSERT_TRUE(w.WaitOutputIdle());
    ASSERT_EQ(w.Run(L"y PLAY"), L"0");
    ASSERT_TRUE(w.WaitOutputIdle());
    // x plays again on a newer engine; then its first run's end event arrives.
    w.allowance = 0;
    ASSERT_EQ(w.Run(L"x PLAY"), L"0");
    const std::vector<std::wstring> events = SWaveShareWorld::Events(w.shell);
    EXPECT_EQ(SWaveShareWorld::EndEvent(events, L"x"), L"WAVE x STOP 800");
    EXPECT_EQ(SWaveShareWorld::EndEvent(events, L"y"), L"WAVE y STOP 800");
    ASSERT_EQ(w.Attribute(w.shell, L"x", L"!DEVICE"), L"Play");
    EXPECT_EQ(w.Run(L"y PLAY"), L"453"); // the output is still x's
    // STOP reaches the newer run.
    EXPECT_EQ(w.Run(L"x STOP"), L"0");
    EXPECT_FALSE(w.sound.IsWaveEngineBusy(0));
    EXPECT_EQ(SWaveShareWorld::EndEvent(SWaveShareWorld::Events(w.shell), L"x"), L"WAVE x EXIT 0");
    EXPECT_EQ(w.Attribute(w.shell, L"x", L"!DEVICE"), L"");
    EXPECT_EQ(w.Run(L"y PLAY"), L"0");
    EXPECT_EQ(w.Run(L"y STOP"), L"0");
}

TEST(WaveEngineShareTest, PlayOfAnotherShellIsRefusedWhileAnEngineIsBeingStarted)
{
    SWaveShareWorld w;
    CShell* first = w.shell;
    CShell* second = w.other;
    w.MakeTone(first, L"a");
    w.MakeTone(second, L"b");
    w.allowance = kToneFrames;
    std::promise<void> release;
    w.gate = release.get_future().share();
    std::future<void> reached = w.gateReached.get_future();

    // a's PLAY has its engine from the environment but has not started it yet.
    std::future<std::wstring> playA
        = std::async(std::launch::async, [&] { return SWaveShareWorld::Execute(first, L"a PLAY"); });
    const bool inWindow = reached.wait_for(kHangGuard) == std::future_status::ready;
    EXPECT_TRUE(inWindow);
    EXPECT_TRUE(w.sound.IsWaveEngineBusy(0));
    const std::wstring rcB = SWaveShareWorld::Execute(second, L"b PLAY");
    const std::wstring deviceB = w.Attribute(second, L"b", L"!DEVICE");
    const int engines = w.sound.GetEngineCount(0);
    release.set_value();
    ASSERT_EQ(playA.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(playA.get(), L"0");
    EXPECT_EQ(rcB, L"453");
    EXPECT_EQ(deviceB, L"");
    EXPECT_EQ(engines, 1);

    // a plays to its end on its own engine; then the output makes way for b.
    ASSERT_TRUE(w.WaitOutputIdle());
    EXPECT_EQ(SWaveShareWorld::EndEvent(SWaveShareWorld::Events(first), L"a"), L"WAVE a STOP 800");
    EXPECT_EQ(SWaveShareWorld::EndEvent(SWaveShareWorld::Events(second), L"b"), L"");
    w.allowance = 0;
    EXPECT_EQ(w.RunOn(second, L"b PLAY"), L"0");
    EXPECT_EQ(w.Attribute(second, L"b", L"!DEVICE"), L"Play");
    EXPECT_EQ(w.RunOn(second, L"b STOP"), L"0");
    EXPECT_FALSE(w.sound.IsWaveEngineBusy(0));
}

TEST(WaveEngineShareTest, OutputEngineIsTakenFromItsHandOutUntilItsStartEnds)
{
    SWaveShareWorld w;
    bool taken = false;
    const std::shared_ptr<CQORWaveEngine> first = w.sound.CreateWaveEngine(0, &taken);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(taken);
    // Handed out, not started: the output is taken, input engines are not.
    EXPECT_TRUE(w.sound.IsWaveEngineBusy(0));
    EXPECT_TRUE(w.sound.IsWaveEngineRunning(first.get()));
    EXPECT_EQ(w.sound.CreateWaveEngine(0, &taken), nullptr);
    EXPECT_TRUE(taken);
    const std::shared_ptr<CQORWaveEngine> input = w.sound.CreateWaveEngine(1, &taken);
    EXPECT_NE(input, nullptr);
    EXPECT_FALSE(taken);
    w.sound.ReleaseWaveEngine(input.get());
    // Its start over (it never ran), the engine makes way for the next.
    w.sound.EndWaveEngineStart(first.get());
    EXPECT_FALSE(w.sound.IsWaveEngineBusy(0));
    const std::shared_ptr<CQORWaveEngine> second = w.sound.CreateWaveEngine(0, &taken);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(taken);
    EXPECT_EQ(w.sound.GetEngineCount(0), 1);
    EXPECT_FALSE(w.sound.IsWaveEngineRunning(first.get()));
    w.sound.ReleaseWaveEngine(second.get());
    EXPECT_FALSE(w.sound.IsWaveEngineBusy(0));
}

TEST(WaveEngineShareTest, FailedStartFreesTheOutput)
{
    SWaveShareWorld w;
    w.MakeTone(w.shell, L"a");
    w.MakeTone(w.other, L"b");
    // 3 buffers of 1 frame: too small a block, so the engine does not start.
    EXPECT_NE(w.RunOn(w.shell, L"a PLAY 3 1"), L"0");
    EXPECT_FALSE(w.sound.IsWaveEngineBusy(0));
    EXPECT_EQ(w.sound.GetEngineCount(0), 0);
    EXPECT_EQ(w.RunOn(w.other, L"b PLAY"), L"0");
    EXPECT_EQ(w.RunOn(w.other, L"b STOP"), L"0");
}

TEST(WaveEngineShareTest, PlayGainAssignedDuringAPlayReachesTheEngine)
{
    SWaveShareWorld w;
    w.MakeTone(w.shell, L"a");
    // Without allowance the device keeps the run going until STOP.
    ASSERT_EQ(w.Run(L"a PLAY"), L"0");
    auto* item = static_cast<CShellWave*>(static_cast<CShellItem*>(w.shell->FindItemObject(L"a", ITEM_WAVE)));
    ASSERT_NE(item, nullptr);
    const std::shared_ptr<CQORWaveEngine> engine = item->GetEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(w.Run(L"a[!PLAYGAIN] := 0.25"), L"0");
    EXPECT_EQ(engine->GetPlayGain(), 0.25f);
    EXPECT_EQ(w.Attribute(w.shell, L"a", L"!PLAYGAIN"), L"0.25");
    EXPECT_EQ(w.Run(L"a[!PLAYGAIN] := loud"), L"298");
    EXPECT_EQ(engine->GetPlayGain(), 0.25f);
    EXPECT_EQ(w.Run(L"a STOP"), L"0");
}

} // namespace
} // namespace qor::test
