// SYSTEM, SYSTEMX, SYSTEMCALL and SYSTEMCALLX: program calls with or without waiting, the
// command interpreter, documents opened or edited with the desktop's programs, folders made
// and removed, and the program's help. Programs always start from an argument vector; where
// the command interpreter must run a line, every argument is quoted for it, so no word of a
// script changes what the line does.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CmdSystem.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace qor {

namespace {

// The sub-commands and the argument counts they accept; another count makes a program call.
struct SSystemWord {
    const wchar_t* word;
    int (*run)(CShell&, SCommandCall&, bool soft);
    int minArgs;
    int maxArgs; // 0: no upper limit
};

bool WaitsForProgram(int variant)
{
    return variant == 0 || variant == 2;
}
bool IsSoft(int variant)
{
    return variant >= 2;
}

std::string Narrow(const std::wstring& text)
{
    return ToUtf8(text);
}

bool PathExists(const std::wstring& path, struct stat* info = nullptr)
{
    struct stat local { };
    return ::stat(Narrow(path).c_str(), info ? info : &local) == 0;
}

bool IsFolder(const std::wstring& path)
{
    struct stat info { };
    return PathExists(path, &info) && S_ISDIR(info.st_mode);
}

// The folder part of a path ("" for a bare name).
std::wstring ParentOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos)
        return {};
    return slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
}

// Splits an editor setting such as "code -w" into its words; the setting is the user's own.
std::vector<std::wstring> SplitSetting(const char* setting)
{
    std::vector<std::wstring> words;
    const std::wstring text = FromUtf8(setting ? setting : "");
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t begin = text.find_first_not_of(L" \t", pos);
        if (begin == std::wstring::npos)
            break;
        std::size_t end = text.find_first_of(L" \t", begin);
        if (end == std::wstring::npos)
            end = text.size();
        words.push_back(text.substr(begin, end - begin));
        pos = end;
    }
    return words;
}

// Starts a desktop program on a document without waiting; false when it cannot start.
bool StartViewer(std::vector<std::wstring> argv, const std::wstring& document)
{
    if (argv.empty())
        return false;
    argv.push_back(document);
    return SpawnProcess(argv, false).started;
}

bool OpenWithDesktop(const std::wstring& document)
{
    return StartViewer({ L"xdg-open" }, document);
}

// No arguments: the command interpreter, waiting or not.
int RunInterpreter(CShell&, SCommandCall& call)
{
    const std::wstring interpreter = CommandInterpreter();
    if (interpreter.empty())
        return kSystemCallError;
    const SpawnResult run = SpawnProcess({ interpreter }, WaitsForProgram(call.variant));
    return run.started ? 0 : kSystemCallError;
}

// EDIT file: the user's editor ($VISUAL, then $EDITOR), else the desktop's program for the
// document. A document that is not there fails as the desktop would report it.
int RunEdit(CShell&, SCommandCall& call, bool)
{
    const std::wstring& file = call.argv[1].text;
    if (!PathExists(file)) {
        const std::wstring folder = ParentOf(file);
        return !folder.empty() && !IsFolder(folder) ? kPathNotFound : kFileNotFound;
    }
    for (const char* setting : { "VISUAL", "EDITOR" }) {
        if (StartViewer(SplitSetting(std::getenv(setting)), file))
            return 0;
    }
    return OpenWithDesktop(file) ? 0 : kBadFileAssociation;
}

// OPEN file [parameters...]: a program file runs with the parameters as its arguments; any
// other document goes to the desktop's program for it. Always 0.
int RunOpen(CShell&, SCommandCall& call, bool)
{
    const std::wstring& file = call.argv[1].text;
    struct stat info { };
    if (PathExists(file, &info) && S_ISREG(info.st_mode) && ::access(Narrow(file).c_str(), X_OK) == 0) {
        std::vector<std::wstring> argv { file };
        for (std::size_t i = 2; i < call.argv.size(); ++i)
            argv.push_back(call.argv[i].text);
        SpawnProcess(argv, false);
        return 0;
    }
    OpenWithDesktop(file);
    return 0;
}

// The help file: "@ROOT/help/@HELPFILE", or argument 4 when it is given.
std::wstring HelpFile(CShell& shell, SCommandCall& call)
{
    if (call.argc() >= 4)
        return call.argv[3].text;
    CShellEnv* env = shell.GetEnv();
    if (!env)
        return {};
    return env->GetVariable(L"ROOT") + L"/help/" + env->GetVariable(L"HELPFILE");
}

// Shows a help document with the desktop's viewer; 365 when it is not there. A help folder
// opens at its index page when it has one: index.html, else index.md (the reference the build
// copies into help/reference). Without a viewer (a server, a container) the log says where
// the page is, and the help counts as shown: the page is there to be read.
int ShowHelp(CShell& shell, std::wstring document, bool soft)
{
    if (IsFolder(document))
        for (const wchar_t* index : { L"/index.html", L"/index.md" })
            if (PathExists(document + index)) {
                document += index;
                break;
            }
    if (document.empty() || !PathExists(document))
        return Soft(kNoSuchHelpFile, soft);
    if (!OpenWithDesktop(document) && shell.GetEnv())
        WriteLogLines(*shell.GetEnv(), L"no viewer for the help; the page is " + document, false, 0);
    return 0;
}

// HELP action [text] [helpfile]. The help is a document (or a folder of documents) that the
// desktop's viewer shows; its viewer has its own index and search, so INDEX, SEARCH and
// KEYWORD open the help at its start. CLOSE leaves closing to the viewer.
int RunHelp(CShell& shell, SCommandCall& call, bool soft)
{
    const std::wstring action = UpperText(call.argv[1].text);
    if (action == L"CLOSE")
        return 0;
    if (action == L"INDEX" || action == L"SEARCH" || action == L"KEYWORD")
        return ShowHelp(shell, HelpFile(shell, call), soft);
    if (call.argc() < 3)
        return 0;
    // Any other word names a help file, and argument 3 a topic in it: a help folder shows the
    // topic's document, a single help file the file itself.
    std::wstring file = call.argv[1].text;
    if (!file.empty() && file[0] != L'/' && shell.GetEnv())
        file = shell.GetEnv()->GetVariable(L"ROOT") + L"/help/" + file;
    if (IsFolder(file))
        file += L"/" + call.argv[2].text;
    return ShowHelp(shell, file, soft);
}

bool MakeFolder(const std::wstring& path, int& error)
{
    if (::mkdir(Narrow(path).c_str(), 0777) == 0)
        return true;
    error = errno;
    return error == EEXIST && IsFolder(path);
}

// MKDIR folder: the folder and any missing folders above it.
int RunMkdir(CShell&, SCommandCall& call, bool soft)
{
    const std::wstring& path = call.argv[1].text;
    int error = 0;
    if (path.empty())
        return Soft(kBadPath, soft);
    if (MakeFolder(path, error))
        return 0;
    for (std::size_t slash = path.find(L'/', 1); slash != std::wstring::npos;
         slash = path.find(L'/', slash + 1)) {
        if (!MakeFolder(path.substr(0, slash), error) && error == ENOENT)
            return Soft(kBadPath, soft);
    }
    // A folder that is still missing at the end is a failure whatever stopped it.
    if (!MakeFolder(path, error))
        return Soft(kBadPath, soft);
    return 0;
}

// RMDIR folder: removes an empty folder.
int RunRmdir(CShell&, SCommandCall& call, bool soft)
{
    return ::rmdir(Narrow(call.argv[1].text).c_str()) == 0 ? 0 : Soft(kBadPath, soft);
}

constexpr std::array<SSystemWord, 5> kSystemWords = { {
    { L"EDIT", RunEdit, 2, 0 },
    { L"OPEN", RunOpen, 2, 0 },
    { L"HELP", RunHelp, 2, 0 },
    { L"MKDIR", RunMkdir, 2, 2 },
    { L"RMDIR", RunRmdir, 2, 2 },
} };

const SSystemWord* FindSystemWord(const SCommandCall& call)
{
    const std::wstring first = UpperText(call.argv[0].text);
    for (const SSystemWord& row : kSystemWords) {
        if (first == row.word && call.argc() >= row.minArgs
            && (row.maxArgs == 0 || call.argc() <= row.maxArgs))
            return &row;
    }
    return nullptr;
}

// A program call: argument 1 is the program (searched on PATH), the others its arguments.
// When it cannot be started the words go to the command interpreter, each one quoted, so
// that interpreter commands still work while no word can add commands of its own.
int RunProgram(CShell& shell, SCommandCall& call)
{
    std::vector<std::wstring> argv;
    argv.reserve(call.argv.size());
    for (const tARGV_EX& word : call.argv)
        argv.push_back(word.text);
    const bool wait = WaitsForProgram(call.variant);
    SpawnResult run = SpawnProcess(argv, wait);
    if (!run.started) {
        std::wstring line;
        for (const std::wstring& word : argv) {
            if (!line.empty())
                line += L' ';
            line += QuoteForInterpreter(word);
        }
        run = SpawnProcess({ CommandInterpreter(), L"-c", line }, true);
        if (!run.started)
            return kSystemCallError;
        shell.SetVariable(L"XRC", std::to_wstring(run.exitCode));
        return run.exitCode == 0 ? 0 : Soft(kOsCommandFailed, IsSoft(call.variant));
    }
    shell.SetVariable(L"XRC", std::to_wstring(wait ? run.exitCode : run.pid));
    if (!wait || run.exitCode == 0)
        return 0;
    return Soft(kOsCommandFailed, IsSoft(call.variant));
}

} // namespace

std::wstring QuoteForInterpreter(std::wstring_view word)
{
    std::wstring quoted = L"'";
    for (const wchar_t c : word) {
        if (c == L'\'')
            quoted += L"'\\''";
        else
            quoted += c;
    }
    quoted += L'\'';
    return quoted;
}

int CmdSystem(CShell& shell, SCommandCall& call)
{
    try {
        if (call.argv.empty())
            return RunInterpreter(shell, call);
        if (const SSystemWord* row = FindSystemWord(call))
            return row->run(shell, call, IsSoft(call.variant));
        return RunProgram(shell, call);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

} // namespace qor
