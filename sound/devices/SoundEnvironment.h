// What the sound library keeps for one environment, shared by its shells: the open sound files
// (the environment's list 3, "Soundfiles") and the audio engines with their device lists.
//
// Locking: the environment lock guards both. Callers that work on the sound-file list hold it
// around their calls (the sound-file commands do); the engine operations take it themselves and
// may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shell/IdList.h"
#include "base/text/TextUtils.h"
#include "platform/Sync.h"
#include "runtime/items/HostExtension.h"

namespace qor {

class CQORWaveEngine;
class CWaveDeviceList;

class CSoundEnvironment final : public CEnvironmentExtension {
public:
    explicit CSoundEnvironment(CriticalSection& environmentLock);
    // Runs when the environment ends, after its shells: stops the engines (one still held
    // elsewhere lives on idle until its last holder lets go), drops the device lists and closes
    // the sound files; files that refuse to close are released all the same.
    ~CSoundEnvironment() override;
    CSoundEnvironment(const CSoundEnvironment&) = delete;
    CSoundEnvironment& operator=(const CSoundEnvironment&) = delete;

    // The sound state among an environment's states, or null when the sound library's state
    // kind was not registered when the environment was made.
    static CSoundEnvironment* Of(const CEnvironmentExtensions& states);

    // The environment lock.
    CriticalSection& GetLock() { return m_lock; }

    // --- The environment's lists (caller holds the lock) --------------------------------
    // List 3 ("Soundfiles"): full path -> CSoundFile*.
    CIdList* GetList(int number, std::wstring* name) override;
    // The debugger's rows of list 3: rate, channels, access, file type, sample kind, path.
    bool GetListRows(int number, std::vector<std::vector<std::wstring>>& rows) override;

    // --- Sound files (caller holds the lock) --------------------------------------------
    CIdList& GetSoundFiles() { return m_soundFiles; }
    // The loaded file of that name: its full path, or a name that leads there from the current
    // folder (made full as the file layer makes the path of a file it opens); null for none.
    SIdNode* FindSoundFile(std::wstring_view name);
    // LOAD SOUNDFILE: the words after the keyword (path, then optionally rate, channels,
    // sample kind and a fifth word) with the options C (create) and R (read only). *node is
    // set when the file is open: with 0, or with a warning (a Wave file cut short). message
    // (may be null) receives, where there is one, the text for the code that names its cause.
    int OpenSoundFile(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, SIdNode** node,
        std::wstring* message = nullptr);
    // Closes and forgets the named file; false for an unknown name, and with code 443 for a
    // file that is still in use.
    bool CloseSoundFile(std::wstring_view name, int* code = nullptr);

    // --- Audio engines and devices (any thread) -----------------------------------------
    // Makes the device lists and engines on first use (probe: try the devices).
    void InitWaveEngines(bool probe);
    CWaveDeviceList* GetDeviceList(bool input);
    // Direction 0 output (replacing an output engine whose run has ended), 1 input; null when
    // none starts, and for output while the output engine is taken (*taken then true). An
    // output engine is taken from the moment it is handed out: the caller ends its start with
    // EndWaveEngineStart once it runs, or with ReleaseWaveEngine when it did not start; from
    // then on it is taken while it runs. The environment and the callers share the engines:
    // one the environment let go of lives on while others hold it.
    std::shared_ptr<CQORWaveEngine> CreateWaveEngine(int direction, bool* taken = nullptr);
    // The start of engine is over: its run (or its end) alone decides whether it is taken.
    void EndWaveEngineStart(const CQORWaveEngine* engine);
    // Lets go of the environment's share of engine.
    void ReleaseWaveEngine(const CQORWaveEngine* engine);
    int GetEngineCount(int direction);
    // True while a registered engine of the direction is being started, plays or records.
    bool IsWaveEngineBusy(int direction);
    // True while engine is registered and is being started or runs (false for an engine the
    // environment let go of).
    bool IsWaveEngineRunning(const CQORWaveEngine* engine);
    // Makes the engines of CreateWaveEngine in place of the selected devices (tests run
    // engines on devices without hardware this way); an empty maker restores the devices.
    using WaveEngineMaker = std::function<std::unique_ptr<CQORWaveEngine>(int direction)>;
    void SetWaveEngineMaker(WaveEngineMaker maker);

private:
    struct SEngineSlot {
        std::shared_ptr<CQORWaveEngine> engine;
        int direction = 0;
        bool starting = true; // handed out, its start not yet over
    };

    CriticalSection& m_lock;
    CIdList m_soundFiles { true }; // full path -> CSoundFile*, owned
    std::optional<std::vector<SEngineSlot>> m_engines; // engaged once InitWaveEngines ran
    std::unique_ptr<CWaveDeviceList> m_outputDevices;
    std::unique_ptr<CWaveDeviceList> m_inputDevices;
    WaveEngineMaker m_engineMaker;
};

} // namespace qor
