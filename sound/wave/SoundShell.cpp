/*
 * Ties the sound library's state to a shell: it resolves the shell variable CSF to an open sound
 * file and makes wave engines from the environment's device lists. The kind record hands the host
 * two factory functions, and the same record is what Of and OfUnitHost pass to get the shell's
 * object back. UpdateCurrentSoundFile looks the name up under the environment lock and lets
 * DescribeSoundFile rewrite CSF and CSFH; the result stays in m_current until the next update or
 * reset.
 */
#include "sound/wave/SoundShell.h"

#include "base/codes/ErrorCodes.h"
#include "base/shell/IdList.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemHost.h"
#include "runtime/spu/SPUnitHost.h"
#include "sound/devices/SoundEnvironment.h"
#include "sound/devices/WaveDeviceList.h"
#include "sound/devices/WaveEngine.h"
#include "sound/files/SampleKinds.h"
#include "sound/files/SoundFile.h"

namespace qor {

namespace {

const wchar_t* FileTypeName(int type)
{
    switch (type) {
    case SOUNDFILE_BINARY:
        return L"Binary";
    case SOUNDFILE_QO5:
        return L"QO5";
    case SOUNDFILE_WAVE:
        return L"Wave";
    default:
        return L"?";
    }
}

const wchar_t* AccessName(int mode)
{
    switch (mode) {
    case SOUNDFILE_READ:
        return L"Read";
    case SOUNDFILE_READWRITE:
        return L"Write";
    default:
        return L"?";
    }
}

std::unique_ptr<CEnvironmentExtension> MakeEnvironmentState(CriticalSection& environmentLock)
{
    return std::make_unique<CSoundEnvironment>(environmentLock);
}

std::unique_ptr<CShellExtension> MakeShellState(CItemHost& shell, CEnvironmentExtension* environment)
{
    // The cast relies on the environment state coming from MakeEnvironmentState of the same kind;
    // a null one stays null.
    return std::make_unique<CSoundShell>(shell, static_cast<CSoundEnvironment*>(environment));
}

constexpr SHostExtensionKind kSoundStateKind {
    .makeEnvironment = &MakeEnvironmentState,
    .makeShell = &MakeShellState,
};

} // namespace

const SHostExtensionKind& SoundStateKind()
{
    return kSoundStateKind;
}

CSoundShell::CSoundShell(CItemHost& shell, CSoundEnvironment* environment)
    : m_shell(shell)
    , m_environment(environment)
{
}

CSoundShell* CSoundShell::Of(const CItemHost& host)
{
    // The cast holds because MakeShellState makes nothing but CSoundShell objects for this kind.
    return static_cast<CSoundShell*>(host.GetExtension(kSoundStateKind));
}

CSoundShell* CSoundShell::OfUnitHost(const CSPUnitHost& host)
{
    return static_cast<CSoundShell*>(host.GetExtension(kSoundStateKind));
}

CSoundEnvironment* CSoundShell::EnvironmentOf(const CItemHost& host)
{
    const CSoundShell* sound = Of(host);
    return sound ? sound->m_environment : nullptr;
}

bool CSoundShell::UpdateCurrentSoundFile(int* code)
{
    m_current = nullptr;
    int result = 0;
    if (m_environment) {
        // The environment lock waits without time-out, so it is always taken.
        CriticalSectionLock hold(m_environment->GetLock());
        m_current = FindCurrentSoundFile(result);
    } else {
        // The null node takes the failure path of DescribeSoundFile, so CSF and CSFH are cleared
        // and the code is set just as after a failed lookup.
        m_current = DescribeSoundFile(nullptr, result);
    }
    if (code)
        *code = m_current ? 0 : result;
    return m_current != nullptr;
}

CSoundFile* CSoundShell::FindCurrentSoundFile(int& code)
{
    const std::wstring name = m_shell.GetVariable(L"CSF");
    SIdNode* node = name.empty() || !m_environment ? nullptr : m_environment->FindSoundFile(name);
    return DescribeSoundFile(node, code);
}

CSoundFile* CSoundShell::DescribeSoundFile(SIdNode* node, int& code)
{
    auto* file = node ? static_cast<CSoundFile*>(node->data) : nullptr;
    // A name not in the list, a node without data and a closed file all end here, so the variables
    // do not go on describing a file that cannot be used.
    if (!file || !file->IsOpen()) {
        m_shell.SetVariable(L"CSF", L"");
        m_shell.SetVariable(L"CSFH", L"");
        code = kNoSoundFile;
        return nullptr;
    }
    const wchar_t* kindName = GetSampleKindName(file->GetSampleKind());
    m_shell.SetVariable(L"CSF", node->Name());
    // A mono file of 32000 frames at 16000 Hz, of type Wave and opened for reading, gives "16000 1
    // 32000", the sample kind's name, then "Wave Read".
    m_shell.SetVariable(L"CSFH",
        FormatW(L"%lg %d %ld %s %s %s", file->GetSampleRate(), file->GetChannelCount(),
            static_cast<long>(file->GetFrameCount()), kindName ? kindName : L"?",
            FileTypeName(file->GetFileType()), AccessName(file->GetAccessMode())));
    code = 0;
    return file;
}

std::unique_ptr<CQORWaveEngine> CSoundShell::CreateWaveEngine(bool record)
{
    CWaveDeviceList* devices = m_environment ? m_environment->GetDeviceList(record) : nullptr;
    return devices ? devices->CreateEngine() : nullptr;
}

} // namespace qor
