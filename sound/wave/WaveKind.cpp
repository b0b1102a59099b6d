// The WAVE kind's row: NEW WAVE makes a view of the current sound file, a synthesised
// sequence, a live device stream or a slave of another WAVE item's stream.
#include "sound/wave/WaveKind.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/Units.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "sound/devices/WaveEngine.h"
#include "sound/files/SFIORealTime.h"
#include "sound/files/SFIOSequence.h"
#include "sound/files/SFIOSlave.h"
#include "sound/files/SFIOStream.h"
#include "sound/files/SoundFile.h"
#include "sound/wave/ShellWave.h"
#include "sound/wave/SoundShell.h"
#include "sound/wave/WaveHelp.h"

namespace qor {

namespace {

// A view of the shell's current sound file: argument 3 the range, argument 4 the channels.
SItemMade NewFileWave(const SItemNewCall& c)
{
    // Of gives null when the host has no sound shell. An error code set by UpdateCurrentSoundFile
    // goes back to the caller as it is, and kNotExecuted stands in when none was set.
    CSoundShell* shell = CSoundShell::Of(c.host);
    int code = 0;
    if (!shell || !shell->UpdateCurrentSoundFile(&code))
        return { nullptr, code ? code : kNotExecuted };
    CSoundFile* file = shell->GetCurrentSoundFile();
    // Declared only once the update has succeeded, so every return below, failed or not, resets
    // the current sound file. The stream is built from the file before that happens.
    struct SReset {
        CSoundShell& shell;
        ~SReset() { shell.ResetCurrentSoundFile(); }
    } reset { *shell };
    int begin = 0;
    int end = 0;
    // The range is parsed in int, so a longer file is cut to the largest int: 3,000,000,000 frames
    // count as 2,147,483,647.
    const auto frames = static_cast<int>(std::min<std::int64_t>(file->GetFrameCount(), 0x7FFFFFFF));
    code = 0;
    // Begin must lie before end, so a range from 100 to 100 is refused as empty. A code from
    // ParseRange takes precedence over the soft argument error.
    if (!ParseRange(c.Arg(3), begin, end, &code, file->GetSampleRate(), frames) || begin >= end)
        return { nullptr, code ? code : c.Soft(kBadArgument3) };
    CChannelSet channels;
    if (c.argc() < 4 || c.Arg(4) == L"*") {
        channels.SelectAll();
    } else {
        // From argument 4 on, each argument is one more channel number. "*" stands for all
        // channels only as argument 4; the first number that fails to evaluate or to be selected
        // ends the call.
        for (int k = 4; k <= c.argc(); ++k) {
            int channel = 0;
            if (!EvaluateInteger(c.Arg(k), channel) || !channels.Select(channel))
                return { nullptr, c.Soft(kBadArgument4) };
        }
    }
    auto stream = std::make_unique<CSFIOStream>(file, begin, end, channels);
    if (!stream->IsValid())
        return { nullptr, kNotExecuted };
    return { new CShellWave(&c.host, std::move(stream)), 0 };
}

// A synthesised sequence: argument 3 the channels (default 1), argument 4 the rate (default
// the current sound file's).
SItemMade NewSequenceWave(const SItemNewCall& c)
{
    int channels = 1;
    // The tests run left to right: a missing argument or "*" leaves the default of 1 and is never
    // evaluated.
    if (c.argc() >= 3 && c.Arg(3) != L"*" && (!EvaluateInteger(c.Arg(3), channels) || channels < 1))
        return { nullptr, c.Soft(kBadArgument3) };
    double rate = 0;
    if (c.argc() >= 4 && c.Arg(4) != L"*") {
        if (!EvaluateDouble(c.Arg(4), rate) || rate < 1)
            return { nullptr, c.Soft(kBadArgument4) };
    } else {
        // The current sound file is needed only for its rate, so a sequence with a rate of its own
        // works without one. The rate is read before the reset.
        CSoundShell* shell = CSoundShell::Of(c.host);
        if (!shell || !shell->UpdateCurrentSoundFile())
            return { nullptr, kNotExecuted };
        rate = shell->GetCurrentSoundFile()->GetSampleRate();
        shell->ResetCurrentSoundFile();
    }
    return { new CShellWave(&c.host, std::make_unique<CSFIOSequence>(channels, rate)), 0 };
}

// A live device stream: A records, D plays; argument 3 the channels (default 1), argument 4
// the rate (default the current sound file's), argument 5 the length, argument 6 the device
// buffer count, argument 7 the block size in frames ("*": chosen from the rate).
SItemMade NewDeviceWave(const SItemNewCall& c)
{
    // With both A and D given the stream records, as only A is looked at here.
    const bool record = c.Has(L"aA");
    // One sample format and one access mode are joined: option 4 chooses 32-bit PCM over 16-bit,
    // and playing opens for reading and writing where recording only reads.
    const int mode
        = (c.Has(L"4") ? SAMPLE_PCM32 : SAMPLE_PCM16) | (record ? SOUNDFILE_READ : SOUNDFILE_READWRITE);
    auto given = [&c](int k) { return c.argc() >= k && c.Arg(k) != L"*"; };
    CSoundShell* shell = CSoundShell::Of(c.host);
    int channels = 1;
    if (given(3) && (!EvaluateInteger(c.Arg(3), channels) || channels < 1))
        return { nullptr, c.Soft(kBadArgument3) };
    double rate = 0;
    // These three stay at -1 when their argument is missing or "*", and go to the stream like
    // that.
    int length = -1;
    int buffers = -1;
    int blockSize = -1;
    if (c.argc() >= 4) {
        if (!EvaluateDouble(c.Arg(4), rate) || rate < 1)
            return { nullptr, c.Soft(kBadArgument4) };
        // The length is converted with the rate, so argument 4 has to be evaluated first.
        if (given(5) && !ParsePosition(c.Arg(5), length, rate, 0x7FFFFFFF))
            return { nullptr, c.Soft(kBadArgument5) };
        if (given(6) && !EvaluateInteger(c.Arg(6), buffers))
            return { nullptr, c.Soft(kBadArgument6) };
        if (given(7) && !EvaluateInteger(c.Arg(7), blockSize))
            return { nullptr, c.Soft(kBadArgument7) };
    } else {
        // Without argument 4 a sound shell and a current sound file are required, because the rate
        // comes from there.
        int code = 0;
        if (!shell || !shell->UpdateCurrentSoundFile(&code))
            return { nullptr, code ? code : kNotASoundFile };
        rate = shell->GetCurrentSoundFile()->GetSampleRate();
        shell->ResetCurrentSoundFile();
    }
    // The shell can be null here only when argument 4 gave the rate; the stream then gets a null
    // engine.
    return { new CShellWave(&c.host,
                 std::make_unique<CSFIORealTime>(shell ? shell->CreateWaveEngine(record) : nullptr, channels,
                     rate, length, mode, buffers, blockSize)),
        0 };
}

// Chooses the maker from the options first and the argument count last. The order settles mixed
// options: A or D wins over V, and V over Q. A failure returns a null item with its code, a
// success the new item with 0.
SItemMade NewWave(const SItemNewCall& c)
{
    if (c.Has(L"aAdD"))
        return NewDeviceWave(c);
    if (c.Has(L"vV")) {
        // Argument 3 names the WAVE item to follow. An unknown name, an item without a stream and
        // an invalid stream all end in kInvalidOption.
        auto* master = FindItem<CShellWave>(c.host, c.Arg(3));
        CSFIO* stream = master ? master->GetSFIO(0) : nullptr;
        if (!stream || !stream->IsValid())
            return { nullptr, kInvalidOption };
        const auto length = static_cast<int>(std::min<std::int64_t>(stream->GetLength(), 0x7FFFFFFF));
        // -1 marks a bound that was not given or was "*". Each bound is parsed by itself against
        // the master's rate and length; how the two fit together is left to the slave's own
        // IsValid.
        int begin = -1;
        int end = -1;
        if (c.argc() >= 4 && c.Arg(4) != L"*"
            && !ParsePosition(c.Arg(4), begin, stream->GetSampleRate(), length))
            return { nullptr, kBadArgument4 };
        if (c.argc() >= 5 && c.Arg(5) != L"*"
            && !ParsePosition(c.Arg(5), end, stream->GetSampleRate(), length))
            return { nullptr, kBadArgument5 };
        auto slave = std::make_unique<CSFIOSlave>(stream, begin, end, c.Has(L"rR"));
        // The slave's own error is read while it still exists, and kSlaveInitFailed is used when
        // it has none.
        if (!slave->IsValid())
            return { nullptr, slave->GetError() ? slave->GetError() : kSlaveInitFailed };
        return { new CShellWave(&c.host, std::move(slave)), 0 };
    }
    if (c.Has(L"qQ"))
        return NewSequenceWave(c);
    // Without a range the item is made with no stream, and the current sound file is not touched.
    if (c.argc() < 3)
        return { new CShellWave(&c.host, nullptr), 0 };
    return NewFileWave(c);
}

int WaveItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return WaveCommand(host, call.argv, call.optv, ItemCast<CShellWave>(call.node));
}

void WaveAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    // The cast is dereferenced without a test, so node must be a WAVE item; the same holds for
    // DescribeWave.
    GetWaveAttribute(host, text, &words, *ItemCast<CShellWave>(&node));
}

void DescribeWave(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    // The null words pointer is what asks GetWaveAttribute for the description instead of one
    // attribute.
    GetWaveAttribute(host, text, nullptr, *ItemCast<CShellWave>(&node));
}

} // namespace

bool RegisterWaveKind(CItemKindRegistry& registry)
{
    // The two help spans follow the order of the keyword tables named here, so a sub-command or
    // attribute added to a table needs its help at the same place. newOptions holds each letter in
    // both cases, since the makers test both.
    return registry.Add(SItemKind {
        .kind = ITEM_WAVE,
        .keyword = L"WAVE",
        .namePrefix = L"W",
        .flags = kItemShared,
        .commands = KeywordTableId::WaveCommands,
        .attributes = KeywordTableId::WaveAttributes,
        .help = L"Works on a WAVE item: copying, playing and recording, its device, and the signal, "
                L"envelope, filter and modulations it is made of.",
        .commandHelp = WaveCommandHelp(),
        .attributeHelp = WaveAttributeHelp(),
        .newHelp = kWaveNewHelp,
        .make = &NewWave,
        .newOptions = L"iIusgqvrad24USGQVRAD",
        .command = &WaveItemCommand,
        .attribute = &WaveAttribute,
        .describe = &DescribeWave,
        .release = &ReleaseSharedItem,
        .readNumbers = &ReadWaveNumbers,
        .assign = &AssignWave,
        .assignPart = &AssignWavePart,
    });
}

} // namespace qor
