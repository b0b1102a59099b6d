/*
 * Exercises the shell environment through a fixture world that owns an environment, an interpreter
 * and a window recording output lines and close messages. Shells are created by the environment,
 * told to exit by message, waited for, and then deleted, and that order matters because deletion
 * fails while a shell still runs. Code items, source files, variables and sound files are checked
 * by their effect on the environment's lists and on the window. The sound environment is reached
 * through the environment's extensions. Tests that touch the code lists hold the environment's
 * lock first.
 */
#include "interp/shell/ShellEnv.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/codes/ErrorCodes.h"
#include "base/shell/CodeItem.h"
#include "base/shell/CommandRegistry.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"
#include "runtime/macro/SourceFile.h"
#include "sound/devices/SoundEnvironment.h"
#include "sound/devices/WaveDeviceList.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::SShellWorld;

// Builds the plain-word half of an argument list, keeping the order given, since the commands
// under test read words by position.
std::vector<tARGV_EX> Words(std::initializer_list<const wchar_t*> texts)
{
    std::vector<tARGV_EX> words;
    for (const wchar_t* text : texts) {
        tARGV_EX word;
        word.Set(kPlainWord, text);
        words.push_back(word);
    }
    return words;
}

// Builds the option half of an argument list: the letter takes the place that kPlainWord has for
// words, and the text is empty.
std::vector<tARGV_EX> Options(std::initializer_list<wchar_t> letters)
{
    std::vector<tARGV_EX> options;
    for (wchar_t letter : letters) {
        tARGV_EX option;
        option.Set(letter, L"");
        options.push_back(option);
    }
    return options;
}

// Stops a running shell and waits until its thread has ended.
void StopShell(CShell* shell)
{
    // A failed ASSERT returns from this helper alone, so the calling test carries on after it. The
    // message must be posted before the wait, or the shell would have no reason to end.
    ASSERT_NE(shell->PostShellMessage(0, UWM_SHELL_EXIT, 0), 0);
    ASSERT_TRUE(shell->WaitForEnd(30000));
}

TEST(ShellEnvTest, CodeListsByNumber)
{
    SShellWorld world;
    struct Row {
        int number;
        const wchar_t* name;
        bool exists;
    };
    const Row rows[] = {
        { 1, L"Shell Macros", true },
        { 2, L"Signal Processing Units", true },
        { 3, L"Soundfiles", true },
        { 4, L"<< list 4 not defined >>", false },
        { 0, L"<< list 0 not defined >>", false },
    };
    for (const Row& row : rows) {
        // Declared inside the loop so that a name left by the previous row cannot satisfy the
        // check for this one. Rows 4 and 0 show that a number without a list still fills in a
        // placeholder name.
        std::wstring name;
        CIdList* list = world.env->GetCodeList(row.number, &name);
        EXPECT_EQ(list != nullptr, row.exists) << row.number;
        EXPECT_EQ(name, row.name);
    }
    EXPECT_NE(world.env->GetCodeList(1), world.env->GetCodeList(2));
}

TEST(ShellEnvTest, CodeIsFoundByNameAndNamedByObject)
{
    SShellWorld world;
    // The lists keep the addresses of these local items, as the lookups below return the same
    // pointers.
    CCodeItem macro, spu;
    CriticalSectionLock hold(world.env->GetLock());
    world.env->GetCodeList(CODELIST_MACROS)->Add(L"Main", &macro, 0);
    world.env->GetCodeList(CODELIST_SPUS)->Add(L"Filter", &spu, 0);
    // Lookup ignores case, so MAIN finds Main, but stays within one list: Filter is an SPU and is
    // not found among the macros.
    EXPECT_EQ(world.env->FindMacroCode(L"MAIN"), &macro);
    EXPECT_EQ(world.env->FindMacroCode(L"Filter"), nullptr);
    EXPECT_EQ(world.env->FindSpuCode(L"filter"), &spu);
    EXPECT_EQ(world.env->GetMacroName(&macro), L"Main");
    // An object that is not in the list yields an empty name rather than an error.
    EXPECT_EQ(world.env->GetMacroName(&spu), L"");
    EXPECT_EQ(world.env->GetSpuName(&spu), L"Filter");
    EXPECT_STREQ(macro.GetTypeName(), L"'type'");
    EXPECT_EQ(macro.GetFirstLine(), -1);
    EXPECT_EQ(macro.ChangeUseCount(2), 2);
    // The items are destroyed before the world, being declared after it, so they must leave the
    // lists first or the lists would hold dangling pointers.
    world.env->GetCodeList(CODELIST_MACROS)->RemoveAll();
    world.env->GetCodeList(CODELIST_SPUS)->RemoveAll();
}

TEST(ShellEnvTest, LoadsAndUnloadsSourceFilesIntoItsCodeLists)
{
    const test::CScratchFolder scratch("shell-env");
    const std::filesystem::path path = scratch / "loaded.qor";
    {
        // The enclosing block ends before the load, so that the stream is flushed and closed and
        // the whole text is on disk.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "[MACRO First]\nMSG one\n";
    }
    const std::wstring file = FromUtf8(path.string());
    {
        SShellWorld world;
        // Declared after the world, so the lock is released before the environment that owns it is
        // destroyed.
        CriticalSectionLock hold(world.env->GetLock());
        EXPECT_TRUE(world.env->LoadSourceFile(file, nullptr, true, nullptr));
        CCodeItem* code = world.env->FindMacroCode(L"FIRST");
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(world.env->GetMacroName(code), L"First");
        const std::vector<std::wstring> lines = world.window.Lines();
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), L"-- section #1 - MACRO First - loaded"), lines.end());
        // An empty file name still unloads the file loaded above, and its macro disappears from
        // the list with it.
        EXPECT_TRUE(world.env->UnloadSourceFile(L"", false, 0));
        EXPECT_EQ(world.env->FindMacroCode(L"First"), nullptr);
        // Loaded again, the code goes with the environment.
        EXPECT_TRUE(world.env->LoadSourceFile(file, nullptr, false, nullptr));
    }
    // The source file list is reached without the environment, so it can be checked after the
    // world is gone.
    EXPECT_EQ(SourceFileList().GetCount(), 0);
}

TEST(ShellEnvTest, ShellsAreNamedByUniqueIdentities)
{
    SShellWorld world;
    CShell* first = world.env->CreateShell(nullptr, nullptr);
    CShell* second = world.env->CreateShell(nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), L"X00000001");
    EXPECT_EQ(second->GetName(), L"X00000002");
    EXPECT_EQ(first->GetVariable(L"SHELL"), L"X00000001");

    EXPECT_EQ(world.env->FindShell(L"x00000002"), second);
    // An empty name selects the first shell in the list. Once that one is deleted, the same call
    // gives the second.
    EXPECT_EQ(world.env->FindShell(L""), first);
    // Passing null starts the walk, and null comes back after the last shell.
    EXPECT_EQ(world.env->GetNextShell(nullptr), first);
    EXPECT_EQ(world.env->GetNextShell(first), second);
    EXPECT_EQ(world.env->GetNextShell(second), nullptr);
    EXPECT_EQ(world.env->FindShell(L"X00000003"), nullptr);

    StopShell(first);
    EXPECT_TRUE(world.env->DeleteStoppedShells(first, true));
    EXPECT_EQ(world.env->FindShell(L""), second);
    // A new shell never takes a name that a live shell has.
    std::set<std::wstring> names { second->GetName() };
    // The set starts with the surviving shell's name, and insert reports false for a duplicate, so
    // this catches a clash with that shell as well as among the new ones.
    for (int i = 0; i < 3; ++i) {
        CShell* shell = world.env->CreateShell(nullptr, nullptr);
        EXPECT_TRUE(names.insert(shell->GetName()).second);
    }
}

TEST(ShellEnvTest, DeleteStoppedShellsLeavesRunningShells)
{
    SShellWorld world;
    CShell* stopping = world.env->CreateShell(nullptr, nullptr);
    CShell* running = world.env->CreateShell(nullptr, nullptr);
    StopShell(stopping);
    // The result tells whether the shells asked about are gone. Both calls return false because
    // one still runs, yet the stopped shell is removed and the count drops from 2 to 1.
    EXPECT_FALSE(world.env->DeleteStoppedShells(running, true));
    EXPECT_FALSE(world.env->DeleteStoppedShells(nullptr, true));
    EXPECT_EQ(world.env->GetShellCount(), 1);
    EXPECT_EQ(world.env->FindShell(L""), running);
    StopShell(running);
    EXPECT_TRUE(world.env->DeleteStoppedShells(nullptr, true));
    EXPECT_EQ(world.env->GetShellCount(), 0);
    EXPECT_TRUE(world.window.WaitForCloses(2));
    EXPECT_EQ(world.window.CloseCount(), 2);
}

TEST(ShellEnvTest, ChildShellKnowsItsParentAndParentItsChild)
{
    SShellWorld world;
    CShell* parent = world.env->CreateShell(nullptr, nullptr);
    CShell* child = nullptr;
    // The child is created on the parent's own thread of control, with the parent passed in, which
    // is what links the two.
    ASSERT_TRUE(world.interpreter.RunOnShell(*parent, [&](CShell& self) {
        child = world.env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), &self);
    }));
    ASSERT_NE(child, nullptr);
    std::wstring parentSees, childSees;
    ASSERT_TRUE(world.interpreter.RunOnShell(
        *parent, [&](CShell& self) { parentSees = self.GetVariable(L"#SHELL"); }));
    // The child's thread is suspended until its first frame is set up: read it from here.
    childSees = child->GetVariable(L"SHELL");
    EXPECT_EQ(parentSees, child->GetName());
    // The child's variable holds its own name, a space and the parent's name, for example
    // "X00000002 X00000001".
    EXPECT_EQ(childSees, child->GetName() + L" " + parent->GetName());
    // A zero timeout merely polls: the child must not have ended.
    EXPECT_FALSE(child->WaitForEnd(0));
}

TEST(ShellEnvTest, DyingShellIsRemovedAndReportedWhenSwitchedOn)
{
    SShellWorld world;
    CShell* shell = world.env->CreateShell(nullptr, nullptr);
    StopShell(shell);
    HeadlessPrompt prompt;
    prompt.ForceAnswer(PromptAnswer::No);
    // The prompt is a local object, so the previous one is put back right after the call that asks
    // the question.
    UserPrompt* previous = UserPrompt::Install(&prompt);
    // Switched on first so that the prompt appears, and so that the later false result can be put
    // down to the No answer.
    SetReportRuntimeErrors(true);
    world.env->OnShellDeath(shell);
    UserPrompt::Install(previous);
    EXPECT_EQ(world.env->GetShellCount(), 0);
    ASSERT_EQ(prompt.AskedCount(), 1);
    EXPECT_NE(
        prompt.LastRequest().text.find(L"This shell was registered with me, and has been removed "
                                       L"successfully. Answering \"No\" will suppress future runtime error "
                                       L"reporting."),
        std::wstring::npos);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(prompt.LastRequest().text.rfind(L"Help, one of my shells is dying. I am CShellEnv ", 0), 0u);
    EXPECT_FALSE(ReportRuntimeErrors());
    // The environment has dropped the shell from its list without deleting it, so the test takes
    // ownership and frees it here.
    std::unique_ptr<CShell> owned(shell);
}

TEST(ShellEnvTest, DestroyingTheEnvironmentStopsShellsThatStillRun)
{
    auto world = std::make_unique<SShellWorld>();
    world->env->CreateShell(nullptr, nullptr);
    world->env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr); // never resumed
    // Resetting just the environment keeps the window alive, so its close count can still be read.
    world->env.reset();
    // Only the shell whose thread ran posts its WM_CLOSE.
    EXPECT_EQ(world->window.CloseCount(), 1);
}

TEST(ShellEnvTest, GlobalVariablesAndLog)
{
    SShellWorld world;
    world.env->SetVariable(L"ROOT", L"/opt/qor");
    EXPECT_EQ(world.env->GetVariable(L"root"), L"/opt/qor");
    // Setting an empty value removes the variable, which brings the count back to 0.
    world.env->SetVariable(L"ROOT", L"");
    EXPECT_EQ(world.env->GetVariables().GetCount(), 0);
    // The percent sign shows that the text is not used as a format string: "% d" would be read as
    // a conversion.
    world.env->WriteLog(L"100% done");
    EXPECT_EQ(world.window.Lines(), (std::vector<std::wstring> { L"100% done" }));
    EXPECT_EQ(world.env->GetMainWindow(), &world.window);
    EXPECT_FALSE(world.env->GetProgramCheck());
}

TEST(ShellEnvTest, SecondEnvironmentRegistersNoCommandsAgain)
{
    // The registry is shared across environments, so earlier tests in the same process may already
    // have filled it. Hence the weak comparison with this count and the exact one between the two
    // worlds.
    const int before = GetShellCommandRegistry().GetCount();
    SShellWorld first;
    const int registered = GetShellCommandRegistry().GetCount();
    SShellWorld second;
    EXPECT_EQ(GetShellCommandRegistry().GetCount(), registered);
    EXPECT_GE(registered, before);
}

TEST(ShellEnvTest, OpenSoundFileArgumentErrors)
{
    SShellWorld world;
    struct Case {
        std::vector<tARGV_EX> words;
        std::vector<tARGV_EX> options;
        int code;
    };
    const std::wstring missing = L"/nonexistent/qor-shell-test.wav";
    // From the second row on, one word at a time is bad: the second gives 65, the third 66, the
    // fourth 67 and the fifth 68. Four words with option C give 2, and a missing file with R gives
    // 46.
    const Case cases[] = {
        { Words({ missing.c_str(), L"16000", L"1", L"PCM16" }), Options({ L'C' }), 2 },
        { Words({ missing.c_str(), L"16000", L"1", L"PCM16", L"wav" }), Options({ L'c' }), 68 },
        { Words({ missing.c_str(), L"0.5", L"1", L"PCM16", L"WAVE" }), Options({ L'C' }), 65 },
        { Words({ missing.c_str(), L"16000", L"0", L"PCM16", L"WAVE" }), Options({ L'C' }), 66 },
        { Words({ missing.c_str(), L"16000", L"2", L"PCM12", L"WAVE" }), Options({ L'C' }), 67 },
        { Words({ missing.c_str(), L"16000", L"2", L"float", L"-1" }), Options({}), 68 },
        { Words({ missing.c_str() }), Options({ L'R' }), 46 },
    };
    CriticalSectionLock hold(world.env->GetLock());
    CSoundEnvironment& sound = *CSoundEnvironment::Of(world.env->GetExtensions());
    for (const Case& c : cases) {
        // A non-null dummy that is never dereferenced, so the null check afterwards proves that
        // the failing call cleared it.
        SIdNode* node = reinterpret_cast<SIdNode*>(1);
        EXPECT_EQ(sound.OpenSoundFile(c.words, c.options, &node), c.code) << c.words.size();
        EXPECT_EQ(node, nullptr);
    }
    // None of the failed opens may leave an entry behind, and closing a file that was never opened
    // reports false.
    EXPECT_EQ(world.env->GetCodeList(CODELIST_SOUNDFILES)->GetCount(), 0);
    int code = 0;
    EXPECT_FALSE(sound.CloseSoundFile(missing, &code));
}

TEST(ShellEnvTest, WaveEnginesNeedDevices)
{
    SShellWorld world;
    CSoundEnvironment& sound = *CSoundEnvironment::Of(world.env->GetExtensions());
    // The device lists do not exist until InitWaveEngines has run, so the same calls are tried
    // before and after it.
    EXPECT_EQ(sound.GetDeviceList(false), nullptr);
    EXPECT_EQ(sound.CreateWaveEngine(0), nullptr);
    sound.InitWaveEngines(false);
    CWaveDeviceList* output = sound.GetDeviceList(false);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetDirection(), 0);
    EXPECT_EQ(sound.GetDeviceList(true)->GetDirection(), 1);
    sound.InitWaveEngines(true);
    // A second initialisation keeps the output list object, so pointers taken earlier stay valid.
    EXPECT_EQ(sound.GetDeviceList(false), output);
    // No device is selected, so no engine starts.
    EXPECT_EQ(sound.CreateWaveEngine(0), nullptr);
    EXPECT_EQ(sound.GetEngineCount(0), 0);
}

} // namespace
} // namespace qor
