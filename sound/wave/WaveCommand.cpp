// The WAVE item command: COPY between WAVE items, tables and output ports, PLAY, RECORD, STOP
// and DEVICE; the sequence sub-commands are in WaveSequenceCommand.
#include <algorithm>
#include <memory>
#include <utility>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/Units.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"
#include "runtime/spu/SPOutAccess.h"
#include "sound/devices/SoundEnvironment.h"
#include "sound/devices/WaveDeviceList.h"
#include "sound/files/SFIO.h"
#include "sound/wave/ShellWave.h"
#include "sound/wave/SoundShell.h"
#include "sound/wave/WaveKind.h"
#include "sound/wave/WaveSequenceCommand.h"

namespace qor {

namespace {

constexpr int kDefaultBlock = 10000;

constexpr int kReadFloat = SOUNDFILE_READ | SAMPLE_FLOAT;
constexpr int kWriteFloat = SOUNDFILE_READWRITE | SAMPLE_FLOAT;

enum WaveVerb { kCopy, kPlay, kRecord, kStop, kDevice, kSignal };

using Words = std::span<const tARGV_EX>;

// Argument k after the sub-command (1-based); empty when missing.
std::wstring_view Arg(Words words, int k)
{
    const std::size_t i = static_cast<std::size_t>(k) + 1;
    return i < words.size() ? std::wstring_view(words[i].text) : std::wstring_view();
}

// A stream (or a view of one) over a sound file that is open for reading: LOAD SOUNDFILE /R,
// or /C of a file that was there already. Writes into it are refused with "file is not open
// for writing" rather than with the codes of streams that take no writes at all.
bool ShowsFileOpenForReading(const CSFIO* stream)
{
    return stream && stream->GetKind() == SFIO_STREAM && stream->IsValid() && !stream->IsWritable();
}

// Cursors over the whole stream ask for [0, -1): a slave reads -1 as its end, other streams
// an invalid range as the whole.
std::unique_ptr<CSFIOAccess> OpenCursor(CSFIO* stream, int mode, int frames)
{
    int error = 0;
    return std::unique_ptr<CSFIOAccess>(stream ? stream->CreateAccess(mode, error, frames, 0, -1) : nullptr);
}

// Blocks from this item's stream into the target's, until the source ends or the target
// takes fewer frames than offered.
int CopyWaveToWave(Words words, CSFIO* source, CSFIO* target, bool backwards)
{
    int block = kDefaultBlock;
    if (!Arg(words, 2).empty() && (!EvaluateInteger(Arg(words, 2), block) || block < 2))
        return kBadArgument4;
    int error = 0;
    std::unique_ptr<CSFIOAccess> reader(source ? source->CreateAccess(kReadFloat, error, 0, 0, -1) : nullptr);
    if (!reader)
        return kBadArgument3;
    if (!reader->SetBuffer(block))
        return kNullBuffer;
    std::unique_ptr<CSFIOAccess> writer(
        target->CreateAccess(kWriteFloat | (backwards ? SOUNDFILE_BACKWARDS : 0), error, 0, 0, -1));
    if (!writer)
        return ShowsFileOpenForReading(target) ? kNotOpenForWriting : kBadArgument3;
    if (reader->GetChannelCount() != writer->GetChannelCount())
        return kChannelsMismatch;
    std::int64_t moved = 0;
    for (;;) {
        const int n = reader->Transfer();
        if (n < 0)
            return kSfioTransferFailed;
        if (n == 0)
            break;
        writer->SetBuffer(n, reader->GetBuffer<void>());
        const int written = writer->Transfer();
        if (written > 0)
            moved += written;
        if (written < n) {
            // A target that ended takes fewer frames; one that failed took none of them.
            return written < 0 || (written == 0 && moved == 0) ? kSfioTransferFailed : 0;
        }
    }
    return 0;
}

// One FLOAT cursor over the whole stream with a buffer of its length: a reading cursor for a
// copy from the stream, else a writing one.
int OpenWholeStream(CSFIO* stream, bool fromStream, std::unique_ptr<CSFIOAccess>& cursor)
{
    const std::int64_t length = stream->GetLength();
    if (length > 0x7FFFFFFF)
        return kWaveOutOfRange;
    cursor = OpenCursor(stream, fromStream ? kReadFloat : kWriteFloat, 0);
    if (!cursor)
        return !fromStream && ShowsFileOpenForReading(stream) ? kNotOpenForWriting : kNotForThisSignal;
    if (!cursor->SetBuffer(static_cast<int>(length)))
        return kNullBuffer;
    return 0;
}

// One transfer of the whole stream between the stream and a table, from field first on.
int CopyWithTable(Words words, CSFIO* stream, CShellTable& table, bool fromStream)
{
    CShellTableLock hold(table);
    const int first = Arg(words, 2).empty() ? 0 : table.FindField(Arg(words, 2));
    if (first < 0)
        return kNoSuchField;
    const int channels = stream->GetChannelCount();
    if (!table.AreNumericFields(first, channels))
        return kFieldTypeNotPossible;
    std::unique_ptr<CSFIOAccess> cursor;
    if (const int code = OpenWholeStream(stream, fromStream, cursor))
        return code;
    const std::int64_t length = cursor->GetBufferFrames();
    float* frames = cursor->GetBuffer<float>();
    const std::size_t samples = static_cast<std::size_t>(length) * channels;
    if (fromStream) {
        if (cursor->Transfer() != length)
            return kSfioTransferFailed;
        int entry = 0;
        if (!table.AppendEntries(&entry, static_cast<int>(length)))
            return kCannotGrow;
        for (std::int64_t r = 0; r < length; ++r)
            for (int c = 0; c < channels; ++c)
                table.SetNumber(entry + static_cast<int>(r), first + c, frames[r * channels + c]);
        return 0;
    }
    std::fill(frames, frames + samples, 0.0f);
    const std::int64_t rows = std::min<std::int64_t>(length, table.GetNumEntries());
    for (std::int64_t r = 0; r < rows; ++r) {
        for (int c = 0; c < channels; ++c) {
            double value = 0;
            if (table.GetNumber(static_cast<int>(r), first + c, value))
                frames[r * channels + c] = static_cast<float>(value);
        }
    }
    return cursor->Transfer() == length ? 0 : kSfioTransferFailed;
}

// One transfer of the whole stream between the stream and the current value of an output
// port, held for the whole copy (a running SPU's output once its consumers have taken the
// previous value): channel c and column first + c of a vector (column 0, one channel) or an
// array, for the frames both have. Other values move no frames.
int CopyWithPort(Words words, CSFIO* stream, CSPOut& port, bool fromStream)
{
    CSPOutAccess access(port);
    const CSPData& data = access.Data();
    const SSPDataColumns columns { data };
    const int channels = stream->GetChannelCount();
    int first = 0;
    switch (data.GetType()) {
    case SPDATA_EMPTY:
        return kNoSuchOutput;
    case SPDATA_VECTOR:
        if (channels != 1)
            return kNoSuchOutput;
        break;
    case SPDATA_ARRAY:
        if (!Arg(words, 2).empty()) {
            int code = 0;
            if (!EvaluateInteger(Arg(words, 2), first, &code))
                return code ? code : kNoSuchOutput;
        }
        if (first < 0 || first > columns.Count() - channels)
            return kNoSuchOutput;
        break;
    default:
        break;
    }
    std::unique_ptr<CSFIOAccess> cursor;
    if (const int code = OpenWholeStream(stream, fromStream, cursor))
        return code;
    if (data.GetType() != SPDATA_VECTOR && data.GetType() != SPDATA_ARRAY)
        return 0;
    const int length = cursor->GetBufferFrames();
    float* frames = cursor->GetBuffer<float>();
    const int rows = std::min(length, columns.Rows());
    if (fromStream) {
        if (cursor->Transfer() != length)
            return kSfioTransferFailed;
        for (int c = 0; c < channels; ++c) {
            double* values = columns.Column(first + c);
            for (int r = 0; r < rows; ++r)
                values[r] = frames[static_cast<std::size_t>(r) * channels + c];
        }
        access.MarkWritten();
        return 0;
    }
    std::fill(frames, frames + static_cast<std::size_t>(length) * channels, 0.0f);
    for (int c = 0; c < channels; ++c) {
        const double* values = columns.Column(first + c);
        for (int r = 0; r < rows; ++r)
            frames[static_cast<std::size_t>(r) * channels + c] = static_cast<float>(values[r]);
    }
    return cursor->Transfer() == length ? 0 : kSfioTransferFailed;
}

int WaveCopy(CItemHost& shell, Words words, Words options, CShellWave& wave)
{
    if (Arg(words, 1).empty())
        return kTooFewArguments;
    if (auto* target = FindItem<CShellWave>(shell, Arg(words, 1))) {
        if (!target->GetSFIO())
            return kBadArgument3;
        return CopyWaveToWave(words, wave.GetSFIO(), target->GetSFIO(), HasOption(options, L"rR"));
    }
    const bool fromStream = HasOption(options, L"wW");
    if (auto* table = FindItem<CShellTable>(shell, Arg(words, 1))) {
        if (!wave.GetSFIO())
            return kNoDataStream;
        return CopyWithTable(words, wave.GetSFIO(), *table, fromStream);
    }
    if (CSPOut* port = shell.GetInputPort(Arg(words, 1))) {
        if (!wave.GetSFIO())
            return kNoDataStream;
        return CopyWithPort(words, wave.GetSFIO(), *port, fromStream);
    }
    return kBadArgument3;
}

// The environment lets go of an output engine whose run has ended when the next output
// engine is made; the shell's WAVE items that still name it let go too, without waiting for
// its end event, so that they may start again at once.
void ForgetEndedEngines(CItemHost& shell, CSoundEnvironment& env)
{
    for (SIdNode* node = shell.NextItemOfKind(nullptr, ITEM_WAVE); node;
         node = shell.NextItemOfKind(node, ITEM_WAVE)) {
        auto* item = ItemCast<CShellWave>(node);
        if (!item)
            continue;
        if (const std::shared_ptr<CQORWaveEngine> engine = item->GetEngine();
            engine && !env.IsWaveEngineRunning(engine.get()))
            item->ForgetEngine(engine);
    }
}

// The start of an engine the environment handed out: it ends with Started() once the engine
// runs; otherwise the environment lets go of the engine, so that a failed start frees the
// output for the next one.
class CEngineStart {
public:
    CEngineStart(CSoundEnvironment& env, const CQORWaveEngine& engine)
        : m_env(env)
        , m_engine(&engine)
    {
    }
    CEngineStart(const CEngineStart&) = delete;
    CEngineStart& operator=(const CEngineStart&) = delete;
    ~CEngineStart()
    {
        if (m_engine)
            m_env.ReleaseWaveEngine(m_engine);
    }
    void Started() { m_env.EndWaveEngineStart(std::exchange(m_engine, nullptr)); }

private:
    CSoundEnvironment& m_env;
    const CQORWaveEngine* m_engine;
};

int WavePlayOrRecord(CItemHost& shell, Words words, Words options, CShellWave& wave, bool record)
{
    CSFIO* stream = wave.GetSFIO();
    if (!stream)
        return kNoDataStream;
    static constexpr struct {
        const wchar_t* letters;
        int kind;
    } kKinds[]
        = { { L"1", SAMPLE_PCM8 }, { L"2", SAMPLE_PCM16 }, { L"3", SAMPLE_PCM24 }, { L"4", SAMPLE_PCM32 } };
    int kind = SAMPLE_PCM16;
    for (const auto& row : kKinds)
        if (HasOption(options, row.letters))
            kind = row.kind;
    int mode = kind | (record ? SOUNDFILE_READWRITE : SOUNDFILE_READ);
    if (HasOption(options, L"rR"))
        mode |= SOUNDFILE_BACKWARDS;

    // A bad buffer count answers with the evaluator's code when it has one; a bad frame count
    // always with its own.
    auto integer = [&](int k, int& value, int bad, bool ownCode) {
        int code = 0;
        if (Arg(words, k).empty() || Arg(words, k) == L"*")
            return 0;
        return EvaluateInteger(Arg(words, k), value, &code) ? 0 : (code && !ownCode ? code : bad);
    };
    int buffers = 0;
    int frames = 0;
    if (const int code = integer(1, buffers, kBadArgument3, false))
        return code;
    if (const int code = integer(2, frames, kBadArgument4, true))
        return code;
    const auto length = static_cast<int>(std::min<std::int64_t>(stream->GetLength(), 0x7FFFFFFF));
    int first = 0;
    int last = length;
    if (!Arg(words, 3).empty() && Arg(words, 3) != L"*"
        && !ParsePosition(Arg(words, 3), first, stream->GetSampleRate(), length))
        return kBadArgument5;
    if (!Arg(words, 4).empty() && Arg(words, 4) != L"*"
        && !ParsePosition(Arg(words, 4), last, stream->GetSampleRate(), length))
        return kBadArgument6;
    if (last < first)
        std::swap(first, last);
    if (first < 0 || first >= last || last > length)
        return kWaveOutOfRange;
    auto* progress = FindItem<CShellValue>(shell, Arg(words, 5));

    double gain = 1.0;
    CShellTable* routingTable = nullptr;
    int routingField = 0;
    auto table = [&](std::wstring_view name) { return FindItem<CShellTable>(shell, name); };
    if (!Arg(words, 6).empty()) {
        if ((routingTable = table(Arg(words, 6))) != nullptr) {
            EvaluateInteger(Arg(words, 7), routingField);
        } else {
            int code = 0;
            if (Arg(words, 6) != L"*" && !EvaluateDouble(Arg(words, 6), gain, &code))
                return code ? code : kBadArgument8;
            if (!Arg(words, 7).empty() && !(routingTable = table(Arg(words, 7))))
                return kBadArgument9;
            EvaluateInteger(Arg(words, 8), routingField);
        }
    }
    WaveRouting routing;
    if (routingTable) {
        CShellTableLock hold(*routingTable);
        for (int e = 0; e < routingTable->GetNumEntries(); ++e) {
            double source = 0;
            double device = 0;
            if (routingTable->GetNumber(e, routingField, source)
                && routingTable->GetNumber(e, routingField + 1, device))
                routing.emplace_back(static_cast<int>(source), static_cast<int>(device));
        }
    }
    if (wave.GetEngine())
        return kWaveAlreadyStarted;
    if (record && ShowsFileOpenForReading(stream))
        return kNotOpenForWriting;
    // The environment shares the engine of the direction with the item; the item lets go of
    // it by its end events, the environment when the next one replaces it or the start fails.
    CSoundEnvironment* env = CSoundShell::EnvironmentOf(shell);
    if (!env)
        return kNoWaveDevice;
    if (!record) {
        // A play that runs keeps the output; an ended one gives it up to this one.
        if (env->IsWaveEngineBusy(0))
            return kCannotStartWaveDevice;
        ForgetEndedEngines(shell, *env);
    }
    // Another shell may have taken the output since the check above.
    bool taken = false;
    const std::shared_ptr<CQORWaveEngine> engine = env->CreateWaveEngine(record ? 1 : 0, &taken);
    if (!engine)
        return taken ? kCannotStartWaveDevice : kNoWaveDevice;
    CEngineStart start(*env, *engine);
    int error = 0;
    if (!wave.Start(engine, mode, first, last, buffers, frames, error, progress,
            routing.empty() ? nullptr : &routing, static_cast<float>(gain)))
        return error ? error : kWaveStartFailed;
    start.Started();
    return 0;
}

// "Auto" selects the default device (index 0); a valid number that index; anything else
// leaves the selection.
void SelectDevice(CWaveDeviceList* devices, std::wstring_view word)
{
    if (!devices || word.empty())
        return;
    int index = -1;
    if (EqualNoCase(word, L"AUTO"))
        index = 0;
    else if (!EvaluateInteger(word, index))
        return;
    devices->SelectDevice(index);
}

int WaveDevice(CItemHost& shell, Words words, Words options)
{
    CSoundEnvironment* env = CSoundShell::EnvironmentOf(shell);
    if (!env)
        return 0;
    if (HasOption(options, L"iI"))
        env->InitWaveEngines(HasOption(options, L"aA"));
    SelectDevice(env->GetDeviceList(true), Arg(words, 1));
    SelectDevice(env->GetDeviceList(false), Arg(words, 2));
    return 0;
}

} // namespace

int WaveCommand(
    CItemHost& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellWave* wave)
{
    if (words.size() < 2)
        return kTooFewArguments;
    const int verb = GetKeywordTable(KeywordTableId::WaveCommands).Find(words[1].text);
    if (verb < 0)
        return kBadArgument2;
    if (!wave)
        return kNoDataStream;
    switch (verb) {
    case kCopy:
        return WaveCopy(shell, words, options, *wave);
    case kPlay:
    case kRecord:
        return WavePlayOrRecord(shell, words, options, *wave, verb == kRecord);
    case kStop:
        wave->Stop();
        return 0;
    case kDevice:
        return WaveDevice(shell, words, options);
    default:
        // SIGNAL, ENVELOPE, FILTER, AMOD, FMOD and END build a sequence.
        return WaveSequenceCommand(shell, verb - kSignal, words, options, *wave);
    }
}

} // namespace qor
