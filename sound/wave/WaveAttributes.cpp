// Attribute queries of WAVE items: the stream's kind, range, channels and rate, the engine's
// state, the device lists, samples into number items, and the one-line description.
#include <iterator>
#include <memory>

#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "sound/devices/SoundEnvironment.h"
#include "sound/devices/WaveDeviceList.h"
#include "sound/devices/WaveEngine.h"
#include "sound/files/SFIO.h"
#include "sound/wave/ShellWave.h"
#include "sound/wave/SoundShell.h"
#include "sound/wave/WaveKind.h"

namespace qor {

namespace {

using Words = std::span<const std::wstring>;

// What every attribute handler gets. Word 0 is the attribute's name, so arguments start at word 1.
// The words are a view of the caller's strings, so a query must not outlive them. Stream() can be
// null: GetWaveAttribute checks it before it calls a handler from the table, and DescribeWave
// checks it itself.
struct SWaveQuery {
    CItemHost& shell;
    CShellWave& wave;
    Words words;
    CSFIO* Stream() const { return wave.GetSFIO(); }
    // Word k as an integer; 0 when missing, "*" or not a number.
    int IntegerWord(std::size_t k) const
    {
        int value = 0;
        if (k < words.size() && words[k] != L"*" && !EvaluateInteger(words[k], value))
            value = 0;
        // Missing, "*" and unreadable words cannot be told from a written 0, so handlers treat 0
        // as the default.
        return value;
    }
};

using WaveAttribute = void (*)(const SWaveQuery& query, std::wstring& text);

// The defaults are what handlers see when the item has no engine: not running, and no flags, which
// Direction turns into an empty text.
struct SEngineState {
    bool running = false;
    std::uint32_t flags = 0;
    std::int64_t position = 0;
    std::int64_t total = 0;
    int percent = 0;
};

SEngineState EngineState(const CShellWave& wave)
{
    SEngineState state;
    // The local shared pointer keeps the engine alive during the call even if the item lets go of
    // it meanwhile.
    if (const std::shared_ptr<CQORWaveEngine> engine = wave.GetEngine())
        state.running = engine->GetProgress(state.flags, state.position, state.total, state.percent);
    return state;
}

// Goes by the flags alone, not by running; the playing bit is tested first and wins if both are
// set.
const wchar_t* Direction(const SEngineState& state)
{
    if (state.flags & ENGINE_PLAYING)
        return L"Play";
    if (state.flags & ENGINE_RECORDING)
        return L"Record";
    return L"";
}

CWaveDeviceList* Devices(const SWaveQuery& q, bool input)
{
    CSoundEnvironment* env = CSoundShell::EnvironmentOf(q.shell);
    return env ? env->GetDeviceList(input) : nullptr;
}

// One keyword answers two questions: alone it gives the number of devices, with a further word the
// name of that device. A "*" or unreadable word asks for device 0.
void DeviceCount(const SWaveQuery& q, bool input, std::wstring& text)
{
    CWaveDeviceList* devices = Devices(q, input);
    if (!devices)
        return;
    if (q.words.size() >= 2)
        devices->GetDeviceName(q.IntegerWord(1), text);
    else
        text = FormatW(L"%d", devices->GetDeviceCount());
}

void DeviceSelected(const SWaveQuery& q, bool input, std::wstring& text)
{
    if (CWaveDeviceList* devices = Devices(q, input))
        text = FormatW(L"%d", devices->GetSelectedDevice());
}

// Builds one record of fixed layout. A selected MME device with 2 channels, a default rate of
// 44100 and no maximum rate flagged gives its name followed by ";MME;2 44100 * 1;;;". Without a
// device word, or when the list refuses the number, the text stays empty.
void DeviceCaps(const SWaveQuery& q, bool input, std::wstring& text)
{
    CWaveDeviceList* devices = Devices(q, input);
    std::wstring name;
    std::uint32_t flags = 0;
    int channels = 0;
    double defaultRate = 0;
    double maximumRate = 0;
    if (!devices || q.words.size() < 2
        || !devices->GetDeviceCaps(q.IntegerWord(1), name, flags, channels, defaultRate, maximumRate))
        return;
    text = name + L";";
    text += (flags & DEVCAPS_ASIO) ? L"ASIO;"
        : (flags & DEVCAPS_DAQ)    ? L"DAQ;"
        : (flags & DEVCAPS_MME)    ? L"MME;"
                                   : L"*;";
    // Each flag says whether its value was given; the "*" written otherwise keeps the later fields
    // in place.
    text += (flags & DEVCAPS_CHANNELS) ? FormatW(L"%d ", channels) : L"* ";
    text += (flags & DEVCAPS_DEFAULT_RATE) ? FormatW(L"%lg ", defaultRate) : L"* ";
    text += (flags & DEVCAPS_MAXIMUM_RATE) ? FormatW(L"%lg ", maximumRate) : L"* ";
    text += devices->GetSelectedDevice() == q.IntegerWord(1) ? L"1;" : L"0;";
    text += L";;";
}

// The text becomes the name of a new number item that holds the samples, not the samples
// themselves. Omitted words are passed as 0, and a count of 0 reads the whole range. If the read
// or the adding of the item fails, the text stays empty.
void ReadSignal(const SWaveQuery& q, std::wstring& text)
{
    qorNumber number;
    if (!number.ReadSignal(q.wave, q.IntegerWord(1), q.IntegerWord(2), q.IntegerWord(3)))
        return;
    std::wstring name;
    if (q.shell.AddNumberItem(name, std::move(number)))
        text = name;
}

// Sets the gain first when word 1 is a number, then reports it, so the answer already shows the
// change. An engine in use is asked for its own gain; otherwise the item's is given. The gain is
// kept as a float but printed with 20 digits: with no engine, setting 0.1 answers
// 0.10000000149011611938.
void PlayGain(const SWaveQuery& q, std::wstring& text)
{
    double gain = 0;
    const std::shared_ptr<CQORWaveEngine> engine = q.wave.GetEngine();
    if (q.words.size() >= 2 && EvaluateDouble(q.words[1], gain))
        q.wave.SetPlayGain(static_cast<float>(gain));
    text = FormatW(L"%.20lg", static_cast<double>(engine ? engine->GetPlayGain() : q.wave.m_playGain));
}

void PlayRate(const SWaveQuery& q, std::wstring& text)
{
    double rate = 0;
    if (q.words.size() >= 2 && EvaluateDouble(q.words[1], rate))
        q.Stream()->SetDeviceRate(rate);
    // Reports the rate the stream now has, which need not be the one asked for, so a caller can
    // compare the two.
    text = FormatW(L"%.20lg", q.Stream()->GetDeviceRate());
}

// By keyword index: TYPE BEGIN LENGTH CHANNELS SRATE DEVICE POSITION PROGRESS INDEVICES
// INSELECTED OUTDEVICES OUTSELECTED INCAPS OUTCAPS SIGNAL PLAYGAIN PLAYSRATE MODE.
const WaveAttribute kWaveAttributes[] = {
    [](const SWaveQuery& q, std::wstring& text) { q.Stream()->GetKindName(text); },
    [](const SWaveQuery& q, std::wstring& text) {
        text = FormatW(L"%ld", static_cast<long>(q.Stream()->GetFirst()));
    },
    [](const SWaveQuery& q, std::wstring& text) {
        text = FormatW(L"%ld", static_cast<long>(q.Stream()->GetLength()));
    },
    [](const SWaveQuery& q, std::wstring& text) { text = FormatW(L"%d", q.Stream()->GetChannelCount()); },
    [](const SWaveQuery& q, std::wstring& text) { text = FormatW(L"%lg", q.Stream()->GetSampleRate()); },
    [](const SWaveQuery& q, std::wstring& text) { text = Direction(EngineState(q.wave)); },
    [](const SWaveQuery& q, std::wstring& text) {
        // The text stays empty unless the engine runs, which tells an idle item from one at
        // position 0.
        if (const SEngineState state = EngineState(q.wave); state.running)
            text = FormatW(L"%ld", static_cast<long>(state.position));
    },
    [](const SWaveQuery& q, std::wstring& text) {
        if (const SEngineState state = EngineState(q.wave); state.running)
            text = FormatW(L"%d", state.percent);
    },
    [](const SWaveQuery& q, std::wstring& text) { DeviceCount(q, true, text); },
    [](const SWaveQuery& q, std::wstring& text) { DeviceSelected(q, true, text); },
    [](const SWaveQuery& q, std::wstring& text) { DeviceCount(q, false, text); },
    [](const SWaveQuery& q, std::wstring& text) { DeviceSelected(q, false, text); },
    [](const SWaveQuery& q, std::wstring& text) { DeviceCaps(q, true, text); },
    [](const SWaveQuery& q, std::wstring& text) { DeviceCaps(q, false, text); },
    &ReadSignal,
    &PlayGain,
    &PlayRate,
    [](const SWaveQuery& q, std::wstring& text) { text = q.Stream()->IsWritable() ? L"Write" : L"Read"; },
};

void DescribeWave(const SWaveQuery& q, std::wstring& text)
{
    CSFIO* stream = q.Stream();
    if (!stream) {
        text = L"no signal assigned! ";
        return;
    }
    std::wstring kind;
    stream->GetKindName(kind);
    const double rate = stream->GetSampleRate();
    // A rate of 0 would divide by zero, so the times are then given as 0.
    const double begin = rate > 0 ? static_cast<double>(stream->GetFirst()) / rate : 0;
    const double length = rate > 0 ? static_cast<double>(stream->GetLength()) / rate : 0;
    text = FormatW(L"type=%s, %lgHz, %d channels, %lgs_%lgs (%lgs),", kind.c_str(), rate,
        stream->GetChannelCount(), begin, begin + length, length);
    if (const SEngineState state = EngineState(q.wave); state.running) {
        text += FormatW(L"%s, %s position=%lgs (%d%%)", Direction(state), L"",
            rate > 0 ? state.position / rate : 0.0, state.percent);
    }
}

} // namespace

// Null words ask for the description, an empty list gives an empty text, and otherwise the first
// word picks the handler. Clearing the text up front lets handlers return early without setting
// it.
void GetWaveAttribute(CItemHost& shell, std::wstring& text, const Words* words, CShellWave& wave)
{
    text.clear();
    if (words && words->empty())
        return;
    const SWaveQuery query { shell, wave, words ? *words : Words() };
    if (!words) {
        DescribeWave(query, text);
        return;
    }
    // Without a stream every attribute stays empty.
    if (!wave.GetSFIO())
        return;
    // The keyword's index is used directly on kWaveAttributes, so the handlers must stay in the
    // order of the keyword table. AssignWavePart depends on the same order with its numbers 14 to
    // 16 for SIGNAL, PLAYGAIN and PLAYSRATE.
    const int keyword
        = FindAttributeKeyword(query.words[0], GetKeywordTable(KeywordTableId::WaveAttributes), true);
    // The check keeps a negative index, or a keyword beyond the last handler, from reading outside
    // the array; the text then stays empty.
    if (keyword >= 0 && keyword < static_cast<int>(std::size(kWaveAttributes)))
        kWaveAttributes[keyword](query, text);
}

} // namespace qor
