#include "sound/devices/SoundEnvironment.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/FilePaths.h"
#include "platform/WideFormat.h"
#include "sound/devices/WaveDeviceList.h"
#include "sound/devices/WaveEngine.h"
#include "sound/files/SampleKinds.h"
#include "sound/files/SoundFile.h"
#include "sound/wave/SoundShell.h"

namespace qor {

namespace {

constexpr int kSoundFileInUse = -200;

bool HasOptionLetter(std::span<const tARGV_EX> options, wchar_t upper)
{
    const wchar_t letters[] = { upper, static_cast<wchar_t>(upper - L'A' + L'a'), 0 };
    return HasOption(options, letters);
}

// A file that is no sound file of ours says so ("cannot attach soundfile") rather than
// passing for a failed system call, and names what in it was refused.
int SoundFileOpenCode(
    int result, std::uint32_t win32Error, int defaultCode, const CSoundFile& file, std::wstring* message)
{
    if (result == SOUNDFILE_BAD_ARGUMENTS)
        return kInvalidArgument;
    if (result == SOUNDFILE_UNKNOWN_FORMAT) {
        if (const std::wstring refusal = file.GetRefusal(); message && !refusal.empty())
            *message = FormatW(L"%s (%s)", GetErrorMessageText(kNotASoundFile), refusal.c_str());
        return kNotASoundFile;
    }
    return MapWin32Error(win32Error, false, defaultCode);
}

struct SValueName {
    int value;
    const wchar_t* name;
};

// The names of the debugger's view of the sound files.
constexpr std::array<SValueName, 2> kAccessNames = { { { 0x1000, L"read" }, { 0x3000, L"write" } } };
constexpr std::array<SValueName, 3> kFileTypeNames
    = { { { 256, L"binary" }, { 512, L"QO5" }, { 768, L"wave" } } };
constexpr std::array<SValueName, 5> kSampleKindNames = { { { 1, L"8 bit PCM" }, { 2, L"16 bit PCM" },
    { 3, L"24 bit PCM" }, { 4, L"32 bit PCM" }, { 20, L"32 bit IEEE" } } };

template <std::size_t N> std::wstring NameOf(const std::array<SValueName, N>& names, int value)
{
    for (const SValueName& row : names)
        if (row.value == value)
            return row.name;
    return L"unknown";
}

bool IsRunning(CQORWaveEngine& engine)
{
    std::uint32_t flags = 0;
    std::int64_t position = 0;
    std::int64_t total = 0;
    int percent = 0;
    return engine.GetProgress(flags, position, total, percent) && flags != 0;
}

template <class Slot> bool IsTaken(const Slot& slot)
{
    return slot.starting || IsRunning(*slot.engine);
}

} // namespace

CSoundEnvironment::CSoundEnvironment(CriticalSection& environmentLock)
    : m_lock(environmentLock)
{
}

CSoundEnvironment* CSoundEnvironment::Of(const CEnvironmentExtensions& states)
{
    return static_cast<CSoundEnvironment*>(states.Find(SoundStateKind()));
}

CSoundEnvironment::~CSoundEnvironment()
{
    CriticalSectionLock hold(m_lock);
    if (m_engines) {
        // The shells and their items are gone; an engine still held elsewhere ends its run
        // here and lives on idle until its last holder lets go.
        for (SEngineSlot& slot : *m_engines)
            slot.engine->Stop();
        m_engines->clear();
        m_outputDevices.reset();
        m_inputDevices.reset();
        m_engines.reset();
    }
    std::vector<std::wstring> files;
    for (SIdNode* node = m_soundFiles.GetHead(); node; node = node->next)
        files.emplace_back(node->Name());
    for (const std::wstring& name : files)
        CloseSoundFile(name);
    // Files that refused to close are still in use by streams that are gone with the
    // engines and shells; they are released with the list.
    while (SIdNode* node = m_soundFiles.GetHead()) {
        std::unique_ptr<CSoundFile> owned(static_cast<CSoundFile*>(m_soundFiles.Remove(node)));
    }
}

// ---------------------------------------------------------------------------------------
// The environment's lists

CIdList* CSoundEnvironment::GetList(int number, std::wstring* name)
{
    if (number != CODELIST_SOUNDFILES)
        return nullptr;
    if (name)
        *name = L"Soundfiles";
    return &m_soundFiles;
}

bool CSoundEnvironment::GetListRows(int number, std::vector<std::vector<std::wstring>>& rows)
{
    if (number != CODELIST_SOUNDFILES)
        return false;
    for (const SIdNode* node = m_soundFiles.GetHead(); node; node = node->next) {
        const auto* file = static_cast<const CSoundFile*>(node->data);
        std::wstring path;
        if (!file || !file->GetPathName(path)) {
            rows.push_back({ L"", L"", L"closed", L"N/A", L"N/A", std::wstring(node->Name()) });
            continue;
        }
        rows.push_back({ FormatW(L"%g", file->GetSampleRate()), FormatW(L"%d", file->GetChannelCount()),
            NameOf(kAccessNames, file->GetAccessMode()), NameOf(kFileTypeNames, file->GetFileType()),
            NameOf(kSampleKindNames, file->GetSampleKind()), path });
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Sound files

SIdNode* CSoundEnvironment::FindSoundFile(std::wstring_view name)
{
    if (name.empty())
        return nullptr;
    // The list holds full paths: a name is made full as the file layer made the path of the
    // file it opened, so that "take.wav", "./take.wav" and the full path find one file.
    if (SIdNode* node = m_soundFiles.Find(name))
        return node;
    return m_soundFiles.Find(ResolvedPath(name));
}

int CSoundEnvironment::OpenSoundFile(
    std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, SIdNode** node, std::wstring* message)
{
    if (node)
        *node = nullptr;
    if (words.empty())
        return 2;
    const std::wstring& path = words[0].text;
    if (SIdNode* open = FindSoundFile(path)) {
        if (node)
            *node = open;
        return 0;
    }

    int channels = -1;
    double rate = -1;
    int kind = 0;
    if (words.size() >= 5) {
        int code = 0;
        if (!EvaluateDouble(words[1].text, rate, &code) || rate < 1)
            return kBadArgument2;
        double value = 0;
        code = 0;
        if (!EvaluateDouble(words[2].text, value, &code) || value < 1)
            return code ? code : kBadArgument3;
        channels = static_cast<int>(value);
        kind = ParseSampleKindName(words[3].text);
        if (kind == 0)
            return kBadArgument4;
    }

    auto file = std::make_unique<CSoundFile>();
    std::uint32_t win32Error = 0;
    if (HasOptionLetter(options, L'C')) {
        if (words.size() < 5)
            return 2;
        int type = 0;
        if (EqualNoCase(words[4].text, L"WAVE"))
            type = SOUNDFILE_WAVE;
        else if (EqualNoCase(words[4].text, L"QO5"))
            type = SOUNDFILE_QO5;
        else
            return kBadArgument5;
        const int result = file->Create(path, kind | type, channels, rate, 0, &win32Error);
        if (result != 0)
            return SoundFileOpenCode(result, win32Error, kCannotCreateFileNoReason, *file, message);
    } else {
        int mode = HasOptionLetter(options, L'R') ? SOUNDFILE_READ : SOUNDFILE_READWRITE;
        int headerSize = 0;
        if (words.size() >= 5) {
            double value = 0;
            int code = 0;
            if (!EvaluateDouble(words[4].text, value, &code) || value < 0 || value > 2147483647.0)
                return code ? code : kBadArgument5;
            headerSize = static_cast<int>(value);
            // A raw file has no header to name its kind: it travels in the low byte.
            mode |= SOUNDFILE_BINARY | kind;
        }
        const int result = file->Open(path, mode, channels, rate, headerSize, &win32Error);
        if (result != 0)
            return SoundFileOpenCode(result, win32Error, kSystemCallFailed, *file, message);
    }
    // A file cut short opens with the frames it holds, and says how many it lacks.
    int code = 0;
    if (const std::int64_t announced = file->GetAnnouncedFrameCount(); announced >= 0) {
        code = Soft(kUnexpectedEndOfFile);
        if (message)
            *message = FormatW(L"%s (the header announces %lld frames, the file holds %lld)",
                GetErrorMessageText(code), static_cast<long long>(announced),
                static_cast<long long>(file->GetFrameCount()));
    }

    std::wstring fullPath;
    if (!file->GetPathName(fullPath))
        fullPath = path;
    SIdNode* added = m_soundFiles.Add(fullPath.c_str(), file.get(), 0);
    if (!added)
        return 1;
    file.release();
    if (node)
        *node = added;
    return code;
}

bool CSoundEnvironment::CloseSoundFile(std::wstring_view name, int* code)
{
    SIdNode* node = FindSoundFile(name);
    if (!node)
        return false;
    auto* file = static_cast<CSoundFile*>(node->data);
    if (file->Close() == kSoundFileInUse) {
        if (code)
            *code = kSoundFileActive;
        return false;
    }
    m_soundFiles.Remove(node);
    std::unique_ptr<CSoundFile> owned(file);
    return true;
}

// ---------------------------------------------------------------------------------------
// Audio engines

void CSoundEnvironment::InitWaveEngines(bool probe)
{
    CriticalSectionLock hold(m_lock);
    if (m_engines)
        return;
    m_engines.emplace();
    m_outputDevices = std::make_unique<CWaveDeviceList>(0, probe);
    m_inputDevices = std::make_unique<CWaveDeviceList>(1, probe);
}

CWaveDeviceList* CSoundEnvironment::GetDeviceList(bool input)
{
    CriticalSectionLock hold(m_lock);
    return input ? m_inputDevices.get() : m_outputDevices.get();
}

std::shared_ptr<CQORWaveEngine> CSoundEnvironment::CreateWaveEngine(int direction, bool* taken)
{
    CriticalSectionLock hold(m_lock);
    if (taken)
        *taken = false;
    if (!m_engines)
        return nullptr;
    // One output engine at a time: an ended one makes way; one being started or running is
    // not cut off by another item's start. Items that still name the ended engine keep it
    // alive. The check and the hand-out are one step under the lock, so that of two shells
    // starting at once only one gets the output.
    if (direction == 0) {
        const auto output = std::ranges::find(*m_engines, 0, &SEngineSlot::direction);
        if (output != m_engines->end()) {
            if (IsTaken(*output)) {
                if (taken)
                    *taken = true;
                return nullptr;
            }
            output->engine->Stop();
            m_engines->erase(output);
        }
    }
    CWaveDeviceList* devices = direction == 0 ? m_outputDevices.get() : m_inputDevices.get();
    std::shared_ptr<CQORWaveEngine> engine
        = m_engineMaker ? m_engineMaker(direction) : devices->CreateEngine();
    if (engine)
        m_engines->push_back(SEngineSlot { engine, direction });
    return engine;
}

void CSoundEnvironment::EndWaveEngineStart(const CQORWaveEngine* engine)
{
    CriticalSectionLock hold(m_lock);
    if (!m_engines)
        return;
    for (SEngineSlot& slot : *m_engines)
        if (slot.engine.get() == engine)
            slot.starting = false;
}

void CSoundEnvironment::ReleaseWaveEngine(const CQORWaveEngine* engine)
{
    CriticalSectionLock hold(m_lock);
    if (m_engines)
        std::erase_if(*m_engines, [engine](const SEngineSlot& slot) { return slot.engine.get() == engine; });
}

bool CSoundEnvironment::IsWaveEngineBusy(int direction)
{
    CriticalSectionLock hold(m_lock);
    return m_engines && std::ranges::any_of(*m_engines, [direction](const SEngineSlot& slot) {
        return slot.direction == direction && IsTaken(slot);
    });
}

bool CSoundEnvironment::IsWaveEngineRunning(const CQORWaveEngine* engine)
{
    CriticalSectionLock hold(m_lock);
    return m_engines && engine && std::ranges::any_of(*m_engines, [engine](const SEngineSlot& slot) {
        return slot.engine.get() == engine && IsTaken(slot);
    });
}

void CSoundEnvironment::SetWaveEngineMaker(WaveEngineMaker maker)
{
    CriticalSectionLock hold(m_lock);
    m_engineMaker = std::move(maker);
}

int CSoundEnvironment::GetEngineCount(int direction)
{
    CriticalSectionLock hold(m_lock);
    return m_engines ? static_cast<int>(std::ranges::count(*m_engines, direction, &SEngineSlot::direction))
                     : 0;
}

} // namespace qor
