/*
 * Builds a synthesised sequence step by step from the words of a command. SIGNAL makes one item,
 * places it in time relative to the item before it and hands it to the sequence. ENVELOPE, FILTER,
 * AMOD and FMOD then change the last item, so they need a SIGNAL first and affect no earlier item.
 * END completes the sequence and can render it in advance. All state between calls lives in the
 * sequence owned by the wave's stream; the functions here keep none and report through error
 * codes, with 0 for success.
 */
#include "sound/wave/WaveSequenceCommand.h"

#include <memory>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/Units.h"
#include "base/text/TextUtils.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"
#include "sound/files/SFIOSequence.h"
#include "sound/wave/SequenceItems.h"
#include "sound/wave/ShellWave.h"
#include "sound/wave/SoundShell.h"

namespace qor {

namespace {

// The values are the verb numbers that WaveSequenceCommand receives, so their order is fixed by
// the caller.
enum { kSignal, kEnvelope, kFilter, kAmod, kFmod, kEnd };

constexpr const wchar_t* kTimings[] = { L"Absolute", L"Begin", L"End", L"*" };
// Each enumerator is the index of its word in kTimings; the two must change together.
enum { kAbsolute, kFromBegin, kFromEnd, kAsGiven };

// The index found here is compared with the SQI_ constants and passed to MakeSequenceItem as the
// kind, so the order must match those constants.
constexpr const wchar_t* kItemKinds[] = { L"Pause", L"Value", L"Rectangle", L"Triangle", L"Noise", L"Tone",
    L"Segment", L"Wave", L"Table", L"LPSyn" };

using Words = std::span<const tARGV_EX>;

// Argument k is words[k + 1], because words[0] and words[1] are the command and the sub-command.
// Argument 2 is words[3]; one past the end reads as empty.
std::wstring_view Arg(Words words, std::size_t k)
{
    return k + 1 < words.size() ? std::wstring_view(words[k + 1].text) : std::wstring_view();
}

// The words from argument k on.
SequenceParams ParamsFrom(Words words, std::size_t k)
{
    SequenceParams params;
    for (std::size_t i = k + 1; i < words.size(); ++i)
        params.emplace_back(words[i].text);
    return params;
}

CShellTable* FindTable(CItemHost& shell, std::wstring_view name)
{
    return name.empty() ? nullptr : FindItem<CShellTable>(shell, name);
}

// The first of letters (upper case) given as an option in either case, else fallback.
wchar_t OptionLetter(Words options, std::wstring_view letters, wchar_t fallback)
{
    // The order of letters decides, not the order in which the options were typed: with "LCE" and
    // both E and C given, the result is C.
    for (wchar_t letter : letters) {
        // Moves the letter to lower case by the distance from A to a, which holds only for A to Z:
        // C (67) becomes c (99).
        const wchar_t both[] = { letter, static_cast<wchar_t>(letter - L'A' + L'a'), 0 };
        if (HasOption(options, both))
            return letter;
    }
    return fallback;
}

int Signal(CItemHost& shell, Words words, Words options, CSFIOSequence& sequence)
{
    // Six words are the command, SIGNAL and four arguments: timing, position, channel and item
    // kind.
    if (words.size() < 6)
        return kTooFewArguments;
    if (!sequence.IsOpen())
        return kSequenceNotSetUp;
    const double rate = sequence.GetSampleRate();
    int begin = 0;
    if (!ParsePosition(Arg(words, 2), begin, rate, 0))
        return kBadArgument2;
    std::int64_t start = begin;
    // The timing word counts only when there is an item to refer to; for the first one it is not
    // even checked. With a last item at 1000 of length 500, position 200 starts at 1200 for Begin,
    // at 1700 for End and at 200 for Absolute or "*".
    if (const CSFIOSQI* last = sequence.GetItem(-1)) {
        const int timing = FindKeyword(Arg(words, 1), kTimings, 0);
        if (timing < 0)
            return kBadArgument1;
        if (timing == kFromBegin)
            start += last->m_begin;
        else if (timing == kFromEnd)
            start += last->m_begin + last->m_length;
    }
    // Tested after the addition, so it is the final start that must not be negative, not the
    // position as given.
    if (start < 0)
        return kBadArgument2;
    int channel = 0;
    if (!Arg(words, 3).empty() && Arg(words, 3) != L"*") {
        int code = 0;
        if (!EvaluateInteger(Arg(words, 3), channel, &code))
            return code ? code : kBadArgument3;
        // The upper bound is inclusive: a sequence of 2 channels takes 0, 1 and 2, and 0 is also
        // the value when the argument is empty or "*".
        if (channel < 0 || channel > sequence.GetChannelCount())
            return kBadArgument3;
    }
    const int kind = FindKeyword(Arg(words, 4), kItemKinds, 0);
    if (kind < 0 || kind >= static_cast<int>(std::size(kItemKinds)))
        return kBadArgument4;
    int flags = 0;
    if (HasOption(options, L"mM"))
        flags |= SQI_MULTIPLY;
    if (HasOption(options, L"nN"))
        flags |= SQI_NORMALIZE;
    if (HasOption(options, L"rR"))
        flags |= SQI_REVERSE;

    SSequenceItemSource source;
    source.sequence = &sequence;
    std::size_t first = 5;
    // These kinds take the name of another item as argument 5, so their parameters begin at 6. A
    // name that is not found leaves the source null.
    if (kind == SQI_WAVE || kind == SQI_TABLE || kind == SQI_LPSYN) {
        first = 6;
        if (kind == SQI_WAVE) {
            auto* other = FindItem<CShellWave>(shell, Arg(words, 5));
            source.wave = other ? other->GetSFIO() : nullptr;
        } else {
            source.table = FindTable(shell, Arg(words, 5));
        }
    }
    std::unique_ptr<CSFIOSQI> item;
    // A segment reads from the current sound file, which must stay current while the item is made.
    // The reset comes before the item is tested, so a failed item leaves nothing to undo.
    if (kind == SQI_SEGMENT) {
        CSoundShell* sound = CSoundShell::Of(shell);
        if (!sound || !sound->UpdateCurrentSoundFile())
            return kNotASoundFile;
        source.file = sound->GetCurrentSoundFile();
        item = MakeSequenceItem(kind, ParamsFrom(words, first), flags, rate, source);
        sound->ResetCurrentSoundFile();
    } else {
        item = MakeSequenceItem(kind, ParamsFrom(words, first), flags, rate, source);
    }
    if (!item)
        return kOutOfMemory;
    if (!item->IsValid())
        return kInvalidArgument;
    // Start and channel are set before the sequence takes ownership, as item is empty after the
    // move.
    item->m_begin = start;
    item->m_channel = channel;
    sequence.AddItem(std::move(item));
    return 0;
}

// ENVELOPE, FILTER, AMOD and FMOD on the last item added.
int Modify(CItemHost& shell, int verb, Words words, Words options, CSFIOSequence& sequence)
{
    CSFIOSQI* item = sequence.GetItem(-1);
    if (!item)
        return kNoSequenceItem;
    const double rate = sequence.GetSampleRate();
    bool applied = false;
    switch (verb) {
    case kEnvelope: {
        static constexpr int kKinds[] = { 0, 1, 2 };
        // The letter is one of "LCE" even by default, so find always succeeds: L gives 0, C gives
        // 1, E gives 2.
        const wchar_t letter = OptionLetter(options, L"LCE", L'L');
        applied
            = item->ApplyEnvelope(ParamsFrom(words, 1), kKinds[std::wstring_view(L"LCE").find(letter)], rate);
        break;
    }
    case kFilter: {
        const wchar_t letter = OptionLetter(options, L"BCES", L'E');
        // S is handled apart because it takes a table as argument 1 and its parameters from 2. The
        // other letters map to classes B 3, C 1 and E 2, with E the default.
        if (letter == L'S') {
            applied = item->ApplyLPFilter(FindTable(shell, Arg(words, 1)), ParamsFrom(words, 2), rate);
            break;
        }
        static constexpr int kClasses[] = { 3, 1, 2 };
        applied = item->ApplyFilter(ParamsFrom(words, 1), kClasses[std::wstring_view(L"BCE").find(letter)],
            HasOption(options, L"iI"), rate);
        break;
    }
    default: {
        if (words.size() < 4)
            return kTooFewArguments;
        CShellTable* table = FindTable(shell, Arg(words, 1));
        // Argument 1 is optional as a table: if it names one, the parameters begin at 2, otherwise
        // it is itself the first parameter.
        const SequenceParams params = ParamsFrom(words, table ? 2 : 1);
        if (verb == kAmod)
            applied = item->ApplyAmplitudeModulation(params, OptionLetter(options, L"SRT", L'S'), table,
                OptionLetter(options, L"D", 0) != 0, rate);
        else
            applied = item->ApplyFrequencyModulation(params, OptionLetter(options, L"SRTW", L'S'), table,
                OptionLetter(options, L"HKC", L'H'), rate);
        break;
    }
    }
    return applied ? 0 : kBadSequenceSetup;
}

} // namespace

int WaveSequenceCommand(CItemHost& shell, int verb, Words words, Words options, CShellWave& wave)
{
    // The cast relies on GetSFIO returning a sequence or null when asked for SFIO_SEQUENCE.
    auto* sequence = static_cast<CSFIOSequence*>(wave.GetSFIO(SFIO_SEQUENCE));
    if (!sequence)
        return kNoDataStream;
    switch (verb) {
    case kSignal:
        return Signal(shell, words, options, *sequence);
    case kEnd:
        // Prerendering follows only after Complete has succeeded.
        if (!sequence->Complete())
            return kSequencePrepareFailed;
        if (HasOption(options, L"eE"))
            sequence->Prerender();
        return 0;
    default:
        return Modify(shell, verb, words, options, *sequence);
    }
}

} // namespace qor
