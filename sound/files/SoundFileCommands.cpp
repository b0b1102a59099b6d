// LOAD and UNLOAD SOUNDFILE work under the environment lock, so that other shells see either the
// old or the new set of loaded files; SEGMENT and SFTRUNCATE attach the current sound file for
// the length of the command.
#include "sound/files/SoundFileCommands.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/Units.h"
#include "platform/WideFormat.h"
#include "runtime/items/CommandHooks.h"
#include "runtime/items/HostExtension.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"
#include "sound/devices/SoundEnvironment.h"
#include "sound/files/SoundFile.h"
#include "sound/wave/SoundShell.h"

namespace qor {

namespace {

std::wstring_view Word(const SCommandCall& call, int index)
{
    return index >= 0 && index < call.argc()
        ? std::wstring_view(call.argv[static_cast<std::size_t>(index)].text)
        : std::wstring_view();
}

int FrameCountOf(const CSoundFile& file)
{
    return static_cast<int>(std::min<std::int64_t>(file.GetFrameCount(), 0x7FFFFFFF));
}

// The current sound file of the host's shell for the length of a command: attached when made
// (null, with the code of the failure, when there is none), let go of at the end.
class CAttachedSoundFile {
public:
    explicit CAttachedSoundFile(CItemHost& host)
        : m_sound(CSoundShell::Of(host))
    {
        if (m_sound && m_sound->UpdateCurrentSoundFile(&m_code))
            m_file = m_sound->GetCurrentSoundFile();
        else if (!m_sound)
            m_code = kNoSoundFile;
    }
    ~CAttachedSoundFile()
    {
        if (m_sound)
            m_sound->ResetCurrentSoundFile();
    }
    CAttachedSoundFile(const CAttachedSoundFile&) = delete;
    CAttachedSoundFile& operator=(const CAttachedSoundFile&) = delete;

    CSoundFile* Get() const { return m_file; }
    // The code of a failed attachment (0 when the sound state gave none).
    int GetCode() const { return m_code; }

private:
    CSoundShell* m_sound;
    CSoundFile* m_file = nullptr;
    int m_code = 0;
};

// One row per segment or marker of the file's directory.
bool ReadSegmentsInto(CSoundFile& file, CShellTable& table)
{
    std::vector<SSoundSegment> segments;
    if (!file.ReadSegments(segments))
        return false;
    for (const SSoundSegment& segment : segments)
        table.SetDirectoryEntry(segment.name, segment.begin, segment.end, true);
    return true;
}

int ReadSegmentDirectory(CItemHost& host, SCommandCall& call)
{
    const bool soft = HasOption(call.optv, L"sS?");
    auto* table = FindItem<CShellTable>(host, Word(call, 1));
    if (!table || !table->IsDirectory())
        return Soft(5, soft);
    CShellTableLock hold(*table);
    const CAttachedSoundFile file(host);
    int code = 0;
    if (!file.Get())
        code = kCannotAttachSoundFile;
    else if (!ReadSegmentsInto(*file.Get(), *table))
        code = kNotExecuted;
    return Soft(code, soft);
}

int SelectSoundFile(CSoundShell& sound, CSoundEnvironment& env, SCommandCall& call, bool soft)
{
    CriticalSectionLock hold(env.GetLock());
    const std::wstring word(Word(call, 1));
    SIdNode* node = nullptr;
    int index = 0;
    if (EvaluateInteger(word, index))
        node = index >= 0 ? env.GetSoundFiles().GetAt(index) : nullptr;
    else
        node = env.FindSoundFile(word);
    if (!node)
        return Soft(kSoundFileExpected, soft);
    int code = 0;
    if (!sound.DescribeSoundFile(node, code))
        return Soft(code != 0 ? code : 108, soft);
    return 0;
}

} // namespace

int LoadSoundFileCommand(CItemHost& host, SCommandCall& call)
{
    if (HasOption(call.optv, L"dD"))
        return ReadSegmentDirectory(host, call);
    CSoundShell* sound = CSoundShell::Of(host);
    CSoundEnvironment* env = sound ? sound->GetEnvironment() : nullptr;
    // Without the library's state the kind is as unknown as without the library.
    if (!env)
        return kBadArgument1;
    const bool soft = HasOption(call.optv, L"lL?");
    if (HasOption(call.optv, L"iIsS"))
        return SelectSoundFile(*sound, *env, call, soft);

    CriticalSectionLock hold(env->GetLock());
    SIdNode* node = nullptr;
    const int code = env->OpenSoundFile(call.argv.subspan(1), call.optv, &node, &call.message);
    if (!node)
        return Soft(code, soft);
    // A warning of the open (a file cut short) stands once the file is current.
    int described = 0;
    if (!sound->DescribeSoundFile(node, described)) {
        call.message.clear();
        return Soft(kOpenFailed, soft);
    }
    return code;
}

int UnloadSoundFileCommand(CItemHost& host, SCommandCall& call)
{
    CSoundShell* sound = CSoundShell::Of(host);
    CSoundEnvironment* env = sound ? sound->GetEnvironment() : nullptr;
    if (!env)
        return kBadArgument1;
    CriticalSectionLock hold(env->GetLock());
    bool failed = false;
    for (int i = 1; i < call.argc(); ++i)
        if (!env->CloseSoundFile(Word(call, i)))
            failed = true;
    // CSF and CSFH follow what is still loaded; the shell keeps no pointer to a closed file.
    int code = 0;
    sound->FindCurrentSoundFile(code);
    sound->ResetCurrentSoundFile();
    return failed ? Soft(kCannotUnloadSoundFile, HasOption(call.optv, L"sS?")) : 0;
}

int SoundFileSegmentCommand(CItemHost& host, SCommandCall& call)
{
    call.result.clear();
    if (call.argv.empty())
        return kTooFewArguments;
    int begin = 0;
    int end = 0;
    int code = 0;
    {
        const CAttachedSoundFile file(host);
        if (!file.Get()) {
            // Without a file the range was never read: the soft option keeps the code.
            code = file.GetCode();
            return code && code != kNoSoundFile ? code : kCannotAttachSoundFile;
        }
        if (!ParseRange(
                call.argv[0].text, begin, end, &code, file.Get()->GetSampleRate(), FrameCountOf(*file.Get())))
            code = code ? code : kBadSegment;
    }
    if (code)
        return HasOption(call.optv, L"sS?") ? kIllFormedSegment : code;
    call.result = FormatW(
        L"%ld %ld %ld", static_cast<long>(begin), static_cast<long>(end), static_cast<long>(end - begin));
    return 0;
}

int TruncateSoundFileCommand(CItemHost& host, SCommandCall& call)
{
    call.result.clear();
    if (call.argv.empty())
        return kTooFewArguments;
    const CAttachedSoundFile attached(host);
    CSoundFile* file = attached.Get();
    if (!file) {
        const int code = attached.GetCode();
        return code && code != kNoSoundFile ? code : kCannotAttachSoundFile;
    }
    int begin = 0;
    int end = 0;
    int code = 0;
    if (!ParseRange(call.argv[0].text, begin, end, &code, file->GetSampleRate(), FrameCountOf(*file)))
        return code ? code : kBadArgument1;
    if (begin == end)
        begin = 0;
    std::uint32_t error = 0;
    if (!file->Crop(begin, end, &error))
        return error ? MapWin32Error(error, false, kCannotTruncate) : kCannotTruncate;
    call.result = FormatW(L"%ld", static_cast<long>(file->GetFrameCount()));
    return 0;
}

bool RegisterSoundHooks(CHostExtensionRegistry& states, CCommandHookRegistry& commands)
{
    bool all = states.Add(SoundStateKind());
    all = commands.Add(CommandHook::LoadSoundFile, &LoadSoundFileCommand) && all;
    all = commands.Add(CommandHook::UnloadSoundFile, &UnloadSoundFileCommand) && all;
    all = commands.Add(CommandHook::SoundFileSegment, &SoundFileSegmentCommand) && all;
    all = commands.Add(CommandHook::TruncateSoundFile, &TruncateSoundFileCommand) && all;
    return all;
}

} // namespace qor
