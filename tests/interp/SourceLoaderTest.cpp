// Script sources and libraries: loading, replacing, failing without losing other files'
// sections, unloading, libraries made by AddSourceToLibrary and read back, and access styles.
#include "runtime/macro/SourceLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shell/IdList.h"
#include "runtime/macro/Library.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/SourceFile.h"
#include "runtime/macro/SourceText.h"
#include "runtime/spu/SPUnitCode.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::wstring>;

// Nine source lines, of which the leading comment line yields no code, so loading reports 9 source
// lines and 8 code lines. The three sections cover a global macro, a local one and an SPU. Several
// tests depend on these exact counts and names, so a change here has to be carried into their
// expected logs.
constexpr const char* kTwoMacrosAndSpu = "// demo\n"
                                         "[MACRO First]\n"
                                         "MSG one\n"
                                         "[local:MACRO Second]\n"
                                         "MSG two\n"
                                         "[SPU Filter in OUT out]\n"
                                         "x = ADD\n"
                                         "x $in 1\n"
                                         "out = x.Y\n";

class SourceLoaderTest : public testing::Test {
protected:
    // A forced unload with a null path clears all source files, and the zero counts prove that
    // nothing leaked from the lists. Forced unloading still keeps code whose use count is above
    // zero, so a test that raises a count must lower it again before it ends or these checks fail.
    void TearDown() override
    {
        UnloadSourceFiles(nullptr, true, macros, spus, nullptr);
        // The protection switch is not held by the fixture, so a test that turns it on would
        // otherwise pass it on to the next one.
        SetSystemLibraryProtection(false);
        EXPECT_EQ(SourceFileList().GetCount(), 0);
        EXPECT_EQ(macros.GetCount(), 0);
        EXPECT_EQ(spus.GetCount(), 0);
    }

    // Takes raw bytes, so a test decides the encoding and byte order mark itself. The full path
    // returned is also the text that the expected log lines contain.
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        folder.Write(name, bytes);
        return folder.File(name);
    }

    // Loads a file with a fresh log; the lines posted are in Log().
    bool Load(const std::wstring& path, CIdList* symbols = nullptr)
    {
        recorder.Clear();
        return LoadSourceCode(path, macros, spus, symbols, &recorder.log, nullptr);
    }
    // Loads from lines in memory. With no path to show, the log calls the source "shell-table",
    // and a rollback names it "*".
    bool LoadTable(const Lines& entries)
    {
        recorder.Clear();
        return LoadSourceCodeFromTable(entries, macros, spus, nullptr, &recorder.log, nullptr);
    }
    // Without force, a file whose code is in use elsewhere is refused with a single log line. With
    // force, whatever is free is removed in repeated passes and the rest stays.
    bool Unload(const std::wstring& path, bool force)
    {
        recorder.Clear();
        return UnloadSourceFiles(path.c_str(), force, macros, spus, &recorder.log);
    }
    Lines Log() const { return recorder.Lines(); }

    // Finds classes as well as macros, because both kinds live in the same list; SPUs have their
    // own. Gives null for an unknown name. The item belongs to the loaded code, so the pointer
    // must not be followed after its file is unloaded or reloaded.
    CCodeItem* Macro(const wchar_t* name)
    {
        SIdNode* node = macros.Find(name);
        return node ? static_cast<CCodeItem*>(node->data) : nullptr;
    }

    CIdNameList macros;
    CIdNameList spus;
    test::CLogRecorder recorder;
    test::CScratchFolder folder;
};

TEST_F(SourceLoaderTest, LoadsMacroAndSpuSections)
{
    const std::wstring path = Write("two.qor", kTwoMacrosAndSpu);
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(Log(),
        (Lines {
            L"load sources from file '" + path + L"'",
            L"9 source lines -> 8 code lines",
            L"-- section #1 - MACRO First - loaded",
            L"-- section #2 - local:MACRO Second - loaded",
            L"-- section #3 - SPU Filter - loaded",
            L"3 sections of 3 loaded",
        }));
    CSourceFile* file = SourceFileList().Find(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetCodeCount(), 3);
    ASSERT_NE(file->GetRawLines(), nullptr);
    // The raw lines keep the comment line that the code lines drop, hence 9 and not 8.
    EXPECT_EQ(file->GetRawLines()->GetCount(), 9);
    // Loading alone raises no use count.
    EXPECT_TRUE(file->IsUnused());

    // The section is spelled "First"; finding it as "first" shows that names are looked up without
    // regard to case. The SPU lookup below does the same with capitals.
    CCodeItem* first = Macro(L"first");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetTypeName(), L"MACRO");
    EXPECT_EQ(first->GetStyle(), CodeStyle::Global);
    // For a plain source file the first line is a zero-based index into the raw lines: the comment
    // is 0 and the header of First is 1. By the same count the SPU header, sixth in the text,
    // gives 5. The line numbers in log messages start at 1 instead.
    EXPECT_EQ(first->GetFirstLine(), 1);
    EXPECT_EQ(first->GetSourceFile(), file);
    ASSERT_NE(Macro(L"Second"), nullptr);
    EXPECT_EQ(Macro(L"Second")->GetStyle(), CodeStyle::Local);

    SIdNode* spuNode = spus.Find(L"FILTER");
    ASSERT_NE(spuNode, nullptr);
    // The node holds an untyped item, so it is first cast to the base type and only then checked
    // to be a real SPU.
    const auto* spu = dynamic_cast<CSPUnitCode*>(static_cast<CCodeItem*>(spuNode->data));
    ASSERT_NE(spu, nullptr);
    EXPECT_STREQ(spu->GetTypeName(), L"SPU");
    EXPECT_EQ(spu->GetFirstLine(), 5);
    EXPECT_EQ(spu->GetInputCount(), 1);
    EXPECT_EQ(spu->GetOutputCount(), 1);
    ASSERT_EQ(spu->GetElementCount(), 1);
    // Elements are numbered from 1.
    EXPECT_STREQ(spu->GetElementType(1, false), L"ADD");
    EXPECT_STREQ(spu->GetElementConnections(1), L"$in\0001\0");
}

TEST_F(SourceLoaderTest, LoadingAgainUnloadsTheFirstCopy)
{
    const std::wstring path = Write("two.qor", kTwoMacrosAndSpu);
    ASSERT_TRUE(Load(path));
    // Kept only to compare addresses; the item it points to is gone after the second load.
    const CCodeItem* before = Macro(L"First");
    ASSERT_TRUE(Load(path));
    // The old copy is unloaded before the new text is read, so its line comes first. One pass is
    // enough (ntry=1) because no section of the file depends on another, and no code is left
    // (ncode=0).
    EXPECT_EQ(Log(),
        (Lines {
            L"Sourcefile " + path + L" unloaded (ntry=1, ncode=0).",
            L"load sources from file '" + path + L"'",
            L"9 source lines -> 8 code lines",
            L"-- section #1 - MACRO First - loaded",
            L"-- section #2 - local:MACRO Second - loaded",
            L"-- section #3 - SPU Filter - loaded",
            L"3 sections of 3 loaded",
        }));
    EXPECT_NE(Macro(L"First"), nullptr);
    EXPECT_NE(Macro(L"First"), before);
    // The same path loaded twice still takes one entry in the file list.
    EXPECT_EQ(SourceFileList().GetCount(), 1);
}

// A file loads completely or not at all. Section 1 of the broken file takes the place of First,
// then section 2 fails, so the replacement is removed and the earlier item put back.
TEST_F(SourceLoaderTest, FailedLoadKeepsTheSectionsItWouldReplace)
{
    const std::wstring first = Write("two.qor", kTwoMacrosAndSpu);
    ASSERT_TRUE(Load(first));
    CSourceFile* firstFile = SourceFileList().Find(first);
    CCodeItem* original = Macro(L"First");

    const std::wstring broken = Write("broken.qor", "[MACRO First]\nMSG again\n[MACRO Bad]\ndup:\ndup:\n");
    EXPECT_FALSE(Load(broken));
    EXPECT_EQ(Log(),
        (Lines {
            L"load sources from file '" + broken + L"'",
            L"5 source lines -> 5 code lines",
            L"-- section #1 - MACRO First - loaded (replaced)",
            L"-- section #2 - MACRO Bad - [line 5] error: duplicate or invalid label DUP",
            L"1 sections of 2 loaded",
            L"Unload sourcefile " + broken + L". Trial #1",
            L"  1 code objects removed - finished",
        }));
    // The same pointer as before: the original item was set aside and restored, not loaded anew.
    // Its file again counts First, Second and Filter.
    EXPECT_EQ(Macro(L"First"), original);
    EXPECT_EQ(original->GetSourceFile(), firstFile);
    EXPECT_EQ(firstFile->GetCodeCount(), 3);
    EXPECT_EQ(Macro(L"Bad"), nullptr);
    EXPECT_EQ(SourceFileList().Find(broken), nullptr);
    // First and Second only; the SPU is in the other list.
    EXPECT_EQ(macros.GetCount(), 2);

    // A load that succeeds replaces the section for good.
    const std::wstring good = Write("good.qor", "[MACRO First]\nMSG three\n");
    ASSERT_TRUE(Load(good));
    EXPECT_EQ(Log()[2], L"-- section #1 - MACRO First - loaded (replaced)");
    EXPECT_EQ(Macro(L"First")->GetSourceFile(), SourceFileList().Find(good));
    // First now belongs to the new file, so the old one keeps just Second and Filter.
    EXPECT_EQ(firstFile->GetCodeCount(), 2);
}

TEST_F(SourceLoaderTest, CodeInUseIsNeitherReloadedNorReplaced)
{
    const std::wstring path = Write("two.qor", kTwoMacrosAndSpu);
    ASSERT_TRUE(Load(path));
    CCodeItem* first = Macro(L"First");
    // Stands in for a running macro, which holds a use count on its own code.
    first->ChangeUseCount(1);

    // Reloading while a macro of the file runs loads nothing, and says so.
    EXPECT_FALSE(Load(path));
    // A reload starts with an unload. As that is refused, the file is not read and no further
    // lines follow.
    EXPECT_EQ(
        Log(), Lines { L"Sourcefile " + path + L" unload failed because all/some code objects are in use" });
    EXPECT_EQ(Macro(L"First"), first);

    const std::wstring other = Write("other.qor", "[MACRO First]\nMSG x\n");
    EXPECT_FALSE(Load(other));
    // No "Unload sourcefile" lines here, unlike other failed loads: no section got in, so there is
    // nothing to roll back.
    EXPECT_EQ(Log(),
        (Lines {
            L"load sources from file '" + other + L"'",
            L"2 source lines -> 2 code lines",
            L"-- section #1 - cannot replace active MACRO \"First\"",
            L"0 sections of 1 loaded",
        }));
    EXPECT_EQ(Macro(L"First"), first);
    // Lets the forced unload in TearDown remove the macro.
    first->ChangeUseCount(-1);
}

TEST_F(SourceLoaderTest, SystemLibrarySectionsAreProtected)
{
    const std::wstring library = Write("two.qor", kTwoMacrosAndSpu);
    ASSERT_TRUE(Load(library));
    MarkSystemLibraryFiles();
    EXPECT_TRUE(SourceFileList().Find(library)->IsSystemLibrary());

    const std::wstring user = Write("user.qor", "[MACRO Fresh]\nMSG f\n[MACRO First]\nMSG x\n");
    // Before the switch is on, replacing is allowed.
    ASSERT_TRUE(Load(user));
    // First was replaced for good by the user file and goes away with it, so the library has to be
    // loaded again to bring it back.
    ASSERT_TRUE(Unload(user, false));
    ASSERT_TRUE(Load(library));
    // The reload made a new file entry, which does not carry the earlier mark.
    MarkSystemLibraryFiles();

    SetSystemLibraryProtection(true);
    EXPECT_FALSE(Load(user));
    // Fresh is accepted, but the refusal of First fails the whole file, so Fresh is removed again.
    EXPECT_EQ(Log(),
        (Lines {
            L"load sources from file '" + user + L"'",
            L"4 source lines -> 4 code lines",
            L"-- section #1 - MACRO Fresh - loaded",
            L"-- section #2 - cannot replace MACRO \"First\" loaded from system library",
            L"1 sections of 2 loaded",
            L"Unload sourcefile " + user + L". Trial #1",
            L"  1 code objects removed - finished",
        }));
    EXPECT_EQ(Macro(L"Fresh"), nullptr);
    EXPECT_EQ(Macro(L"First")->GetSourceFile(), SourceFileList().Find(library));
}

TEST_F(SourceLoaderTest, SectionHeaderSituations)
{
    // Each header is a separate situation, and a bad section does not stop the scan of those after
    // it. The table has 18 entries, but the empty one is not counted, so the log says 17 lines.
    const Lines table = {
        L"[MACRO A",
        L"MSG a",
        L"[MACRO B] x",
        L"MSG b",
        L"[MACRO]",
        L"[TEXT Notes]",
        L"some text",
        L"[main:SPU S]",
        L"[msgHandler:CLASS K]",
        L"[weird:MACRO W]",
        L"[CLASS Child Missing]",
        L"[MACRO Dup]",
        L"MSG 1",
        L"",
        L"[MACRO Dup]",
        L"MSG 2",
        L"[MSGHANDLER:macro Ok]",
        L"MSG ok",
    };
    EXPECT_FALSE(LoadTable(table));
    // Only the first Dup and Ok get in. Style and type are matched without regard to case, as
    // "MSGHANDLER:macro" shows, and the log repeats the spelling of the header. The other nine
    // sections make the load fail, so both loaded ones are taken out again.
    EXPECT_EQ(Log(),
        (Lines {
            L"load sources from shell-table",
            L"17 source lines -> 17 code lines",
            L"-- section #1 - missing ']'",
            L"-- section #2 - unexpected text or end-of-section behind header - skipped",
            L"-- section #3 - header does not contain type and/or name - skipped",
            L"-- section #4 - skipping non-source section of type \"TEXT\"",
            L"-- section #5 - invalid style \"main\" for spu \"S\"",
            L"-- section #6 - invalid style \"msgHandler\" for class \"K\"",
            L"-- section #7 - invalid style \"weird\" for macro \"W\"",
            L"-- section #8 - invalid parent class \"Missing\" for class \"Child\"",
            L"-- section #9 - MACRO Dup - loaded",
            L"-- section #10 - duplicate MACRO-name \"Dup\"",
            L"-- section #11 - MSGHANDLER:macro Ok - loaded",
            L"2 sections of 11 loaded",
            L"Unload sourcefile *. Trial #1",
            L"  2 code objects removed - finished",
        }));
    EXPECT_EQ(macros.GetCount(), 0);

    // A table with nothing but empty entries is reported as empty and counts as a failure.
    EXPECT_FALSE(LoadTable({ L"", L"" }));
    EXPECT_EQ(Log(), (Lines { L"load sources from shell-table", L"code table is empty" }));
}

TEST_F(SourceLoaderTest, ClassParentRules)
{
    const std::wstring base
        = Write("base.qor", "[local:CLASS Base]\nMSG b\n[shell:CLASS Top]\nMSG t\n[MACRO Plain]\nMSG p\n");
    ASSERT_TRUE(Load(base));
    struct Case {
        const char* source;
        const wchar_t* line; // the section's log line
        bool ok;
    };
    // Each source goes into a file of its own, so the parents always come from another file. D1
    // fails because Base is local to its file. D2 has no style prefix and is therefore global,
    // while Top is shell. D3 names something that exists but is a macro. D4 matches the style of
    // Top and loads.
    const Case cases[] = {
        { "[CLASS D1 Base]\nMSG d\n",
            L"-- section #1 - cannot derive class \"D1\" from a local-class defined in another sourcefile",
            false },
        { "[CLASS D2 Top]\nMSG d\n",
            L"-- section #1 - style \"global\" of class \"D2\" differs from parent-class style", false },
        { "[CLASS D3 Plain]\nMSG d\n", L"-- section #1 - invalid parent class \"Plain\" for class \"D3\"",
            false },
        { "[shell:CLASS D4 Top]\nMSG d\n", L"-- section #1 - shell:CLASS D4 - loaded", true },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::wstring path = Write("derived" + std::to_string(index++) + ".qor", c.source);
        EXPECT_EQ(Load(path), c.ok);
        // Guards the index below: entries 0 and 1 are the file name and the line counts, and entry
        // 2 is the first section.
        ASSERT_GE(Log().size(), 3u);
        EXPECT_EQ(Log()[2], c.line);
    }
    // Top is in use by D4 of another file, so its file stays.
    EXPECT_EQ(Macro(L"Top")->GetUseCount(), 1);
    EXPECT_FALSE(Unload(base, false));
    EXPECT_EQ(
        Log(), Lines { L"Sourcefile " + base + L" unload failed because all/some code objects are in use" });
}

TEST_F(SourceLoaderTest, UnloadsClassChainsOfAnyDepth)
{
    std::string text = "[CLASS C0]\nMSG 0\n";
    // Builds C1 to C6, each derived from the one before; for i = 1 the text is "[CLASS C1 C0]" and
    // "MSG 1".
    for (int i = 1; i < 7; ++i)
        text += "[CLASS C" + std::to_string(i) + " C" + std::to_string(i - 1) + "]\nMSG " + std::to_string(i)
            + "\n";
    const std::wstring path = Write("chain.qor", text);
    ASSERT_TRUE(Load(path));
    CSourceFile* file = SourceFileList().Find(path);
    EXPECT_EQ(Macro(L"C0")->GetUseCount(), 1);
    // C0 is used by C1, yet the file counts as unused, because uses from within the same file do
    // not hold it.
    EXPECT_TRUE(file->IsUnused());

    // Each pass frees only the last class of the chain.
    EXPECT_TRUE(Unload(path, false));
    // Seven classes need seven passes: C6 goes first, which frees C5, and so on down to C0.
    EXPECT_EQ(Log(), Lines { L"Sourcefile " + path + L" unloaded (ntry=7, ncode=0)." });
    EXPECT_EQ(SourceFileList().Find(path), nullptr);
    EXPECT_EQ(macros.GetCount(), 0);
}

TEST_F(SourceLoaderTest, ForcedUnloadKeepsWhatIsInUse)
{
    const std::wstring path = Write("two.qor", kTwoMacrosAndSpu);
    ASSERT_TRUE(Load(path));
    CCodeItem* second = Macro(L"Second");
    second->ChangeUseCount(1);
    EXPECT_FALSE(Unload(path, true));
    // Pass 1 removes First and Filter. Pass 2 finds only Second, which is still in use, so it
    // removes nothing and the attempt ends.
    EXPECT_EQ(Log(),
        (Lines {
            L"Unload sourcefile " + path + L". Trial #1",
            L"  2 code objects removed - try again",
            L"Unload sourcefile " + path + L". Trial #2",
            L"  1 remaining code objects - failed!",
        }));
    CSourceFile* file = SourceFileList().Find(path);
    // The file entry must outlive a partial unload, since the remaining macro still points to it.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetCodeCount(), 1);
    EXPECT_EQ(second->GetSourceFile(), file);
    EXPECT_EQ(spus.GetCount(), 0);

    second->ChangeUseCount(-1);
    // A path that was never loaded is a failure, not a silent success.
    EXPECT_FALSE(Unload(folder.File("nope.qor"), false));
    EXPECT_TRUE(Unload(path, true));
    EXPECT_EQ(SourceFileList().GetCount(), 0);

    ASSERT_TRUE(Load(path));
    recorder.Clear();
    // A null path covers all loaded files, without force as well.
    EXPECT_TRUE(UnloadSourceFiles(nullptr, false, macros, spus, &recorder.log));
    EXPECT_EQ(Log(), Lines { L"Sourcefile " + path + L" unloaded (ntry=1, ncode=0)." });
}

TEST_F(SourceLoaderTest, LibraryWrittenAndReadBack)
{
    const std::wstring first = Write("lib1.qor", "// lib\n[MACRO L1]\nMSG caf\xE9 // c\n");
    const std::wstring second = Write("lib2.qor", "\xEF\xBB\xBF[MACRO L2]\nMSG \xD0\x96\n");
    const std::wstring library = folder.File("test.lib");

    recorder.Clear();
    ASSERT_TRUE(AddSourceToLibrary(first, library, nullptr, &recorder.log));
    EXPECT_EQ(Log(),
        (Lines {
            L"load sources from file '" + first + L"'",
            L"3 source lines -> 2 code lines",
            L"add source file '" + first + L"' to library '" + library + L"'",
        }));
    // A library is the signature, then each code line closed by a null, then one more null as the
    // end mark. Comments are gone, along with the blank before the trailing one. The s suffix
    // keeps the embedded nulls in the expected string.
    EXPECT_EQ(folder.Read("test.lib"), "QORBCL[MACRO L1]\0MSG caf\xE9\0\0"s);

    // A line outside windows-1252 turns the whole library into UTF-8.
    ASSERT_TRUE(AddSourceToLibrary(second, library, nullptr, &recorder.log));
    // The new lines go in before the end mark, and the text already there is converted too: the
    // byte E9 becomes C3 A9. The byte order mark of the added file is not copied into its lines;
    // the one here stands before the signature.
    EXPECT_EQ(folder.Read("test.lib"),
        "\xEF\xBB\xBFQORBCL[MACRO L1]\0MSG caf\xC3\xA9\0[MACRO L2]\0MSG \xD0\x96\0\0"s);

    ASSERT_TRUE(Load(library));
    // A library already holds finished code lines, so there is one count and not a pair of source
    // and code lines.
    EXPECT_EQ(Log(),
        (Lines {
            L"load sources from file '" + library + L"'",
            L"4 code lines loaded",
            L"-- section #1 - MACRO L1 - loaded",
            L"-- section #2 - MACRO L2 - loaded",
            L"2 sections of 2 loaded",
        }));
    ASSERT_NE(Macro(L"L2"), nullptr);
    // Library lines are numbered by their position from 1.
    EXPECT_EQ(Macro(L"L1")->GetFirstLine(), 1);
    // L1 takes positions 1 and 2, so L2 starts at 3.
    EXPECT_EQ(Macro(L"L2")->GetFirstLine(), 3);

    const std::wstring plain = Write("plain.txt", "hello");
    recorder.Clear();
    EXPECT_FALSE(AddSourceToLibrary(first, plain, nullptr, &recorder.log));
    EXPECT_EQ(Log().back(), L"'" + plain + L"' is not a library file");
    // An existing file without the signature is refused and left as it was, not overwritten.
    EXPECT_EQ(folder.Read("plain.txt"), "hello");

    recorder.Clear();
    EXPECT_FALSE(AddSourceToLibrary(first, folder.File("no/such/folder.lib"), nullptr, &recorder.log));
    EXPECT_EQ(Log().back(), L"open/create library file '" + folder.File("no/such/folder.lib") + L"' failed");
}

TEST_F(SourceLoaderTest, LowerCaseSignatureIsNoLibrary)
{
    // The signature is matched with case. Here the first line is ordinary text in front of the
    // first header: it counts as a code line but belongs to no section, and the load still
    // succeeds.
    const std::wstring path = Write("lower.qor", "qorbcl\n[MACRO Low]\nMSG x\n");
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(Log()[1], L"3 source lines -> 3 code lines");
    EXPECT_NE(Macro(L"Low"), nullptr);
}

TEST_F(SourceLoaderTest, LoaderSymbolsAndWarnings)
{
    const std::wstring path = Write("sym.qor",
        "!ifdef QORRELEASE\n[MACRO Rel]\nMSG r\n!endif\n!ifdef QORDEBUG\n[MACRO Dbg]\nMSG d\n!endif\n");
    CIdList symbols(true);
    // Set on purpose to show that the caller's value does not count. The load takes QORDEBUG out
    // of this list and puts QORRELEASE in, so Rel is compiled and Dbg is skipped.
    symbols.Add(L"QORDEBUG", nullptr, 0);
    ASSERT_TRUE(Load(path, &symbols));
    EXPECT_NE(Macro(L"Rel"), nullptr);
    EXPECT_EQ(Macro(L"Dbg"), nullptr);
    EXPECT_NE(symbols.Find(L"QORRELEASE"), nullptr);
    EXPECT_EQ(symbols.Find(L"QORDEBUG"), nullptr);

    const std::wstring warn = Write("warn.qor", "[MACRO T arg: a =5]\nMSG x\n");
    const std::wstring warning = L"-- section #1 - MACRO T - [line 1] warning: invalid default argument "
                                 L"assignment (no name and/or value)";
    // A warning alone is enough to make the load fail.
    EXPECT_FALSE(Load(warn));
    EXPECT_EQ(Log()[2], warning);

    // With this symbol in the list the same warning is still logged, but the section is loaded
    // after it.
    symbols.Add(L"IgnoreLoaderWarnings", nullptr, 0);
    ASSERT_TRUE(Load(warn, &symbols));
    EXPECT_EQ(Log()[2], warning);
    EXPECT_EQ(Log()[3], L"-- section #1 - MACRO T - loaded");
}

TEST_F(SourceLoaderTest, ContinuedLinesKeepTheirLineNumbers)
{
    const std::wstring path = Write("cont.qor", "[MACRO C]\ndup:\nd`\nup:\n");
    EXPECT_FALSE(Load(path));
    EXPECT_EQ(Log()[2], L"-- section #1 - MACRO C - [line 4] error: duplicate or invalid label DUP");
}

TEST_F(SourceLoaderTest, IncludesFromTheSourceFolder)
{
    folder.Write("parts/body.qor", "MSG from include\n");
    const std::wstring path = Write("main.qor", "[MACRO Main]\n!include 'parts\\body.qor'\n");
    ASSERT_TRUE(Load(path));
    // The path is first tried as written and then relative to the folder of the including file.
    // The line is only logged after the first try has failed.
    EXPECT_EQ(Log()[2], L"...not found, now trying to include \"" + folder.Path() + L"\\parts\\body.qor\"");
    EXPECT_NE(Macro(L"Main"), nullptr);
}

TEST_F(SourceLoaderTest, ReadFailuresAndCodes)
{
    struct Case {
        const char* name;
        bool exists;
        std::string bytes;
        int code;
        Lines tail; // the lines after "load sources from file"
    };
    // The third case starts with FF FE, which alone would be the UTF-16 mark; the two nulls after
    // it make it the UTF-32 one, which is not supported. The s suffix is needed to keep those
    // nulls.
    const Case cases[] = {
        { "missing.qor", false, "", 46, {} },
        { "empty.qor", true, "", 107, { L"file has a size problem" } },
        { "utf32.qor", true, "\xFF\xFE\x00\x00x\x00\x00\x00"s, 441,
            { L"code buffer allocation failed", L"unsupported byte order mark" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder.File(c.name);
        if (c.exists)
            folder.Write(c.name, c.bytes);
        Lines expected = { L"load sources from file '" + path + L"'" };
        // A missing file stops at opening, so this line replaces the size or encoding messages of
        // the other cases.
        if (!c.exists)
            expected.push_back(L"open file '" + path + L"' failed");
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        recorder.Clear();
        int code = 0;
        EXPECT_FALSE(ReadSourceFile(path, recorder.log, &code).has_value());
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(Log(), expected);
        // The full load must fail for the same file as well, not just the reading step.
        EXPECT_FALSE(Load(path));
    }
}

TEST_F(SourceLoaderTest, AccessStyles)
{
    // Two files are needed because local access depends on the file: Second can be reached from
    // First beside it but not from M in the other file.
    ASSERT_TRUE(Load(Write("two.qor", kTwoMacrosAndSpu)));
    ASSERT_TRUE(Load(Write("styles.qor",
        "[main:MACRO M]\nMSG m\n[msgHandler:MACRO H]\nMSG h\n"
        "[shell:MACRO S]\nMSG s\n[MACRO APPMAIN]\nMSG a\n"
        "[MACRO GetMessage]\nMSG g\n[MACRO DispatchMsg]\nMSG d\n")));
    struct Case {
        const wchar_t* code;
        const wchar_t* caller; // null: outside any macro
        bool accessible;
    };
    // In these cases a null caller reaches every style tried. A main macro is open to APPMAIN, a
    // msgHandler macro to GetMessage and DispatchMsg, and a shell macro is closed even to APPMAIN.
    const Case cases[] = {
        { L"First", L"M", true },
        { L"Second", nullptr, true },
        { L"Second", L"First", true },
        { L"Second", L"M", false },
        { L"M", nullptr, true },
        { L"M", L"APPMAIN", true },
        { L"M", L"First", false },
        { L"H", nullptr, true },
        { L"H", L"GetMessage", true },
        { L"H", L"DispatchMsg", true },
        { L"H", L"APPMAIN", false },
        { L"S", nullptr, true },
        { L"S", L"APPMAIN", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.code)) << " from "
                                        << testing::PrintToString(std::wstring(c.caller ? c.caller : L"-")));
        const CCodeItem* code = Macro(c.code);
        ASSERT_NE(code, nullptr);
        const CCodeItem* caller = c.caller ? Macro(c.caller) : nullptr;
        EXPECT_EQ(IsAccessibleFrom(*code, caller, macros), c.accessible);
    }
    EXPECT_STREQ(GetStyleName(Macro(L"H")->GetStyle()), L"msgHandler");
    EXPECT_STREQ(GetStyleName(CodeStyle::Shell), L"shell");
    // A value outside the known styles gives an empty string, not a null pointer.
    EXPECT_STREQ(GetStyleName(static_cast<CodeStyle>(9)), L"");
}

} // namespace
} // namespace qor
