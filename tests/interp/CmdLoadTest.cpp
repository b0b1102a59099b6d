// LOAD and UNLOAD: script sources from files, libraries and table items with their log lines,
// the unloading of unused sources pass after pass, the sound-file forms as far as this build
// opens sound files, and the failure codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/macro/SourceFile.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using Lines = std::vector<std::wstring>;

constexpr int kSoundFile = 0;
constexpr int kSourceCode = 1;

class CmdLoadTest : public test::CommandTest {
protected:
    // The kind is passed twice, as the first word of the line and as the handler's variant, and
    // the two have to agree.
    int Load(int kind, const std::wstring& rest)
    {
        return Call(CmdLoad, (kind == kSoundFile ? L"SOUNDFILE " : L"SOURCECODE ") + rest, kind);
    }
    int Unload(int kind, const std::wstring& rest)
    {
        return Call(CmdUnload, (kind == kSoundFile ? L"SOUNDFILE " : L"SOURCECODE ") + rest, kind);
    }
    std::wstring Write(const std::string& name, const std::string& text)
    {
        folder.Write(name, text);
        return folder.File(name);
    }
    // The list of sources is searched under the environment's lock, and only the answer leaves it,
    // not the pointer to the file.
    bool IsLoaded(const std::wstring& name)
    {
        CriticalSectionLock hold(env->GetLock());
        return SourceFileList().Find(name) != nullptr;
    }
    bool HasMacro(const std::wstring& name)
    {
        CriticalSectionLock hold(env->GetLock());
        return env->FindMacroCode(name) != nullptr;
    }
    // Null means either that the file is not loaded or that it has no owner, so a test for a file
    // without owner also needs IsLoaded.
    CShell* OwnerOf(const std::wstring& name)
    {
        CriticalSectionLock hold(env->GetLock());
        CSourceFile* file = SourceFileList().Find(name);
        return file ? file->GetShell() : nullptr;
    }

    test::CScratchFolder folder;
};

TEST_F(CmdLoadTest, LoadsAndUnloadsASourceFile)
{
    const std::wstring path = Write("hello.qor", "[MACRO Hello]\nWRITELOG hi\n");
    EXPECT_EQ(Load(kSourceCode, L"'" + path + L"'"), 0);
    EXPECT_TRUE(HasMacro(L"Hello"));
    EXPECT_EQ(OwnerOf(path), shell);
    EXPECT_EQ(Unload(kSourceCode, L"'" + path + L"'"), 0);
    EXPECT_FALSE(HasMacro(L"Hello"));
    EXPECT_FALSE(IsLoaded(path));
    // The whole log is compared, so an extra line fails as much as a missing one, and the unload
    // line has to follow those of the load.
    EXPECT_EQ(window.Log(),
        (Lines {
            L"load sources from file '" + path + L"'",
            L"2 source lines -> 2 code lines",
            L"-- section #1 - MACRO Hello - loaded",
            L"1 sections of 1 loaded",
            L"Sourcefile " + path + L" unloaded (ntry=1, ncode=0).",
        }));
}

TEST_F(CmdLoadTest, QuietLoadWithoutOwner)
{
    const std::wstring path = Write("quiet.qor", "[MACRO Quiet]\nWRITELOG hi\n");
    // /N keeps the log empty and /Z leaves the file without an owning shell; the macro is
    // available all the same.
    EXPECT_EQ(Load(kSourceCode, L"/N /Z '" + path + L"'"), 0);
    EXPECT_TRUE(HasMacro(L"Quiet"));
    EXPECT_TRUE(IsLoaded(path));
    EXPECT_EQ(OwnerOf(path), nullptr);
    EXPECT_EQ(Unload(kSourceCode, L"/N '" + path + L"'"), 0);
    EXPECT_TRUE(window.Log().empty());
}

TEST_F(CmdLoadTest, SymbolsOfDReachThePreprocessor)
{
    // Both branches define a macro, so the one that exists afterwards shows whether FAST reached
    // the preprocessor.
    const std::wstring path
        = Write("sym.qor", "!ifdef FAST\n[MACRO Fast]\n!else\n[MACRO Slow]\n!endif\nMSG x\n");
    EXPECT_EQ(Load(kSourceCode, L"/N /D=FAST '" + path + L"'"), 0);
    EXPECT_TRUE(HasMacro(L"Fast"));
    EXPECT_FALSE(HasMacro(L"Slow"));
}

TEST_F(CmdLoadTest, IllFormedSymbolLoadsNothing)
{
    const std::wstring path = Write("sym.qor", "[MACRO Any]\nMSG x\n");
    // A symbol that starts with a digit, is left out or contains a hyphen gives 156. The log stays
    // empty although /N is not given, so the load fails before its first log line.
    EXPECT_EQ(Load(kSourceCode, L"/D=1abc '" + path + L"'"), 156);
    EXPECT_EQ(Load(kSourceCode, L"/D '" + path + L"'"), 156);
    EXPECT_EQ(Load(kSourceCode, L"/S /D=a-b '" + path + L"'"), 156 | 0x8000);
    EXPECT_FALSE(IsLoaded(path));
    EXPECT_TRUE(window.Log().empty());
}

TEST_F(CmdLoadTest, CKeepsALoadedFileAsItIs)
{
    const std::wstring path = Write("keep.qor", "[MACRO Keep]\nMSG x\n");
    ASSERT_EQ(Load(kSourceCode, L"'" + path + L"'"), 0);
    const std::size_t lines = window.Log().size();
    // Without /N a second load would write to the log, so an unchanged line count shows that the
    // file was not read again.
    EXPECT_EQ(Load(kSourceCode, L"/C '" + path + L"'"), 0);
    EXPECT_EQ(window.Log().size(), lines);
    EXPECT_TRUE(HasMacro(L"Keep"));
}

TEST_F(CmdLoadTest, StopsAtTheFirstFailingSource)
{
    const std::wstring first = Write("first.qor", "[MACRO First]\nMSG x\n");
    const std::wstring last = Write("last.qor", "[MACRO Last]\nMSG x\n");
    const std::wstring missing = folder.File("missing.qor");
    // The sources are taken in order: the first stays loaded, the missing one ends the command
    // with 377, and the last is never reached. Nothing is rolled back.
    EXPECT_EQ(Load(kSourceCode, L"/N '" + first + L"' '" + missing + L"' '" + last + L"'"), 377);
    EXPECT_TRUE(HasMacro(L"First"));
    EXPECT_FALSE(HasMacro(L"Last"));
    EXPECT_EQ(Load(kSourceCode, L"/N /S '" + missing + L"'"), 377 | 0x8000);
    EXPECT_EQ(Load(kSourceCode, L"/N /? '" + missing + L"'"), 377 | 0x8000);
}

TEST_F(CmdLoadTest, LoadsTheTextOfATableItem)
{
    // The empty entry is not counted, so three entries are logged as two source lines. The loaded
    // text is listed under the name *, not under that of the table item.
    AddPlainTable(L"code", { L"[MACRO FromTable]", L"", L"MSG x" });
    EXPECT_EQ(Load(kSourceCode, L"code"), 0);
    EXPECT_TRUE(HasMacro(L"FromTable"));
    EXPECT_EQ(OwnerOf(L"*"), shell);
    EXPECT_EQ(window.Log(),
        (Lines {
            L"load sources from shell-table",
            L"2 source lines -> 2 code lines",
            L"-- section #1 - MACRO FromTable - loaded",
            L"1 sections of 1 loaded",
        }));
}

TEST_F(CmdLoadTest, AppendsASourceToALibrary)
{
    const std::wstring source = Write("lib-src.qor", "[MACRO InLib]\nMSG x\n");
    const std::wstring library = folder.File("my.lib");
    // /M needs a library name after the source, so one path alone is too few arguments. The next
    // line names a library file that does not exist yet, and the command creates it.
    EXPECT_EQ(Load(kSourceCode, L"/M '" + source + L"'"), 2);
    EXPECT_EQ(Load(kSourceCode, L"/M /N '" + source + L"' '" + library + L"'"), 0);
    EXPECT_EQ(folder.Read("my.lib").substr(0, 6), "QORBCL");
    EXPECT_FALSE(HasMacro(L"InLib")); // appended, not loaded
    EXPECT_EQ(Load(kSourceCode, L"/N '" + library + L"'"), 0);
    EXPECT_TRUE(HasMacro(L"InLib"));
    EXPECT_EQ(
        Load(kSourceCode, L"/M /N /S '" + folder.File("none.qor") + L"' '" + library + L"'"), 377 | 0x8000);
}

TEST_F(CmdLoadTest, UnloadUnusedTakesChainsInSuccessivePasses)
{
    // The base file is in use while the derived one is loaded: the first pass can only take
    // the derived file, the second the base.
    const std::wstring base = Write("base.qor", "[CLASS Base]\nMSG b\n");
    const std::wstring derived = Write("derived.qor", "[CLASS Derived Base]\nMSG d\n");
    ASSERT_EQ(Load(kSourceCode, L"/N '" + base + L"' '" + derived + L"'"), 0);
    EXPECT_EQ(Unload(kSourceCode, L"/U *"), 0);
    EXPECT_FALSE(IsLoaded(base));
    EXPECT_FALSE(IsLoaded(derived));
    // The order of the lines proves the passes: the base was named first when loading, yet the
    // derived file goes first. The load used /N, so the log holds only the unloading.
    EXPECT_EQ(window.Log(),
        (Lines {
            L"Sourcefile " + derived + L" unloaded (ntry=1, ncode=0).",
            L"Sourcefile " + base + L" unloaded (ntry=1, ncode=0).",
        }));
}

TEST_F(CmdLoadTest, UnloadUnusedWithOKeepsOtherOwners)
{
    const std::wstring foreign = Write("foreign.qor", "[MACRO Foreign]\nMSG f\n");
    const std::wstring own = Write("own.qor", "[MACRO Own]\nMSG o\n");
    ASSERT_EQ(Load(kSourceCode, L"/N /Z '" + foreign + L"'"), 0);
    ASSERT_EQ(Load(kSourceCode, L"/N '" + own + L"'"), 0);
    // The foreign file was loaded with /Z and so has no owner. It is unused as well, but /O limits
    // the unloading to files of the calling shell.
    EXPECT_EQ(Unload(kSourceCode, L"/U /O /N *"), 0);
    EXPECT_TRUE(IsLoaded(foreign));
    EXPECT_FALSE(IsLoaded(own));
}

TEST_F(CmdLoadTest, UnloadFailuresAreCountedAndTheRestGoesOn)
{
    const std::wstring path = Write("stay.qor", "[MACRO Stay]\nMSG s\n");
    const std::wstring other = Write("other.qor", "[MACRO Other]\nMSG o\n");
    ASSERT_EQ(Load(kSourceCode, L"/N '" + path + L"' '" + other + L"'"), 0);
    // Unlike LOAD, the command goes on past a failing name: other is unloaded although the name
    // before it gave 329.
    EXPECT_EQ(Unload(kSourceCode, L"/N notloaded.qor '" + other + L"'"), 329);
    EXPECT_FALSE(IsLoaded(other));
    EXPECT_EQ(Unload(kSourceCode, L"/S notloaded.qor"), 329 | 0x8000);
    // An empty name names no file; it does not unload them all.
    EXPECT_EQ(Unload(kSourceCode, L"''"), 329);
    EXPECT_TRUE(IsLoaded(path));
}

TEST_F(CmdLoadTest, SoundFileOpeningAnswersAsThisBuildAllows)
{
    const std::wstring missing = folder.File("missing.wav");
    // The file exists but holds only four bytes, so it gets past the 46 for a missing file and
    // fails with 94 as a sound file.
    const std::wstring present = Write("present.wav", "RIFF");
    EXPECT_EQ(Load(kSoundFile, L"'" + missing + L"'"), 46); // file not found
    EXPECT_EQ(Load(kSoundFile, L"/L '" + missing + L"'"), 46 | 0x8000);
    EXPECT_EQ(Load(kSoundFile, L"'" + present + L"'"), 94); // no sound file: "cannot attach soundfile"
    // A failed opening must not leave a current sound file behind.
    EXPECT_EQ(Variable(L"CSF"), L"");
}

TEST_F(CmdLoadTest, SoundFileSelectionAndDirectoryFailures)
{
    AddPlainTable(L"plain", {});
    // A directory table passes the check that turns plain away with 5, so /D gets as far as 204.
    OnShell([](CShell& s) {
        CShellTablePtr table(new CShellTable(&s, 0, CShellTable::KIND_DIRECTORY, 0, 0));
        s.AddItem(L"dir", static_cast<CShellItem*>(table.release()), MakeItemWord(ITEM_TABLE, 0));
    });
    // Which option adds 0x8000 depends on the form: /L together with /I, but /S or /? together
    // with /D. /S in front of a file name alone leaves the plain 214.
    const struct {
        const wchar_t* line;
        int code;
    } cases[] = {
        { L"/I 0", 214 }, // no sound file is loaded
        { L"/S some.wav", 214 },
        { L"/I /L 0", 214 | 0x8000 },
        { L"/D plain", 5 }, // not a directory table
        { L"/D nothing", 5 },
        { L"/D /S nothing", 5 | 0x8000 },
        { L"/D dir", 204 }, // no current sound file
        { L"/D /? dir", 204 | 0x8000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(kSoundFile, c.line), c.code) << std::wstring(c.line);
}

TEST_F(CmdLoadTest, UnloadingAnUnknownSoundFile)
{
    EXPECT_EQ(Unload(kSoundFile, L"nothing.wav"), 307);
    // For unloading a sound file it is /S that adds 0x8000, where loading one by its path used /L.
    EXPECT_EQ(Unload(kSoundFile, L"/S nothing.wav"), 307 | 0x8000);
}

} // namespace
} // namespace qor
