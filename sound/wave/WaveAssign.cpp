// Assignments that involve WAVE items: a WAVE item's whole signal as the numbers of an
// assignment's source, and the WAVE item as target, whole (its signal) or in part (SIGNAL,
// PLAYGAIN, PLAYSRATE).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/number/qorNumberSources.h"
#include "base/text/KeywordTables.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/NumberItem.h"
#include "sound/files/SFIO.h"
#include "sound/wave/ShellWave.h"
#include "sound/wave/WaveKind.h"

namespace qor {

namespace {

// The samples a WAVE item's signal is written from: the numbers of a port, a number item, a
// TABLE item or another item's (another WAVE item's whole signal).
bool SignalSource(const SAssignSource& source, qorNumber& number)
{
    if (!source.port && source.item && ReadsNumbers(ItemKindOf(source.item->value)))
        return ReadItemNumbers(*source.item, number) == 0;
    return ReadSourceNumbers(source, number) && number.IsValid();
}

// The gain or rate of a PLAYGAIN or PLAYSRATE assignment: a number item's scalar or the text
// read as a number.
bool SourceScalar(const SAssignSource& source, double& value)
{
    if (const qorNumber* held = ItemNumberOf(source.item)) {
        const qorNumber& number = *held;
        if (!number.IsScalar())
            return false;
        value = number.GetValue(0, 0);
        return true;
    }
    return EvaluateDouble(source.text, value);
}

// Part k of an index list as a whole number: "*" or a missing part is 0.
bool PartInteger(std::span<const std::wstring> parts, std::size_t k, int& value)
{
    value = 0;
    return k >= parts.size() || parts[k] == L"*" || EvaluateInteger(parts[k], value);
}

// w[!SIGNAL,start,count] := source: the first count rows of the source's numbers (all rows
// for 0) into the signal from frame start on.
int WriteSignalPart(CShellWave& wave, std::span<const std::wstring> parts, const SAssignSource& source)
{
    int start = 0;
    int count = 0;
    qorNumber number;
    if (!PartInteger(parts, 1, start) || !PartInteger(parts, 2, count) || count < 0
        || !SignalSource(source, number))
        return kAssignmentFailed;
    if (count > 0 && count < number.GetRows()) {
        // One row is never written (as WriteSignal refuses a value of one row).
        if (count < 2)
            return kIncompatibleTypes;
        qorNumber head(count, number.GetCols());
        if (!head.IsValid())
            return kOutOfMemory;
        for (int c = 0; c < number.GetCols(); ++c)
            std::copy_n(number.GetColumnData(c), count, head.GetColumnData(c));
        number = std::move(head);
    }
    int error = 0;
    return number.WriteSignal(wave, error, 0, start) ? 0 : kIncompatibleTypes;
}

} // namespace

int ReadWaveNumbers(const SIdNode& node, qorNumber& number)
{
    CShellWave& wave = *ItemCast<CShellWave>(&node);
    const CSFIO* stream = wave.GetSFIO();
    if (!stream)
        return kNoDataStream;
    // The frames that exist: a range that runs past the end of its file gives the file's
    // frames, not silence for the rest (the item's length stays the range's).
    const std::int64_t frames = stream->GetReadableLength();
    // (A count of 0 would read the whole range; a signal is never read from a single frame,
    // and refusing it here leaves the target's numbers as they were.)
    if (frames < 2 || frames > std::numeric_limits<int>::max())
        return kAssignmentFailed;
    return number.ReadSignal(wave, 0, 0, static_cast<int>(frames)) ? 0 : kAssignmentFailed;
}

int AssignWave(CItemHost&, SIdNode& node, const SAssignSource& source)
{
    qorNumber number;
    int code = 0;
    if (!SignalSource(source, number))
        code = kBadWaveSource;
    else
        number.WriteSignal(*ItemCast<CShellWave>(&node), code, 0, 0); // code: the writer's on failure
    return code;
}

int AssignWavePart(
    CItemHost&, SIdNode& node, std::span<const std::wstring> parts, const SAssignSource& source)
{
    constexpr int kSignalAttribute = 14;
    constexpr int kPlayGainAttribute = 15;
    constexpr int kPlayRateAttribute = 16;
    CShellWave& wave = *ItemCast<CShellWave>(&node);
    if (parts.empty())
        return kAssignmentFailed;
    double number = 0;
    switch (FindAttributeKeyword(parts[0], GetKeywordTable(KeywordTableId::WaveAttributes), true)) {
    case kSignalAttribute:
        return WriteSignalPart(wave, parts, source);
    case kPlayGainAttribute:
        if (!SourceScalar(source, number))
            return kBadGain;
        wave.SetPlayGain(static_cast<float>(number));
        return 0;
    case kPlayRateAttribute: {
        CSFIO* stream = wave.GetSFIO();
        if (!stream)
            return kNoDataStream;
        // A rate must be a positive number the stream takes as it is.
        if (!SourceScalar(source, number) || !(number > 0) || !std::isfinite(number)
            || stream->SetDeviceRate(number) != number)
            return kBadSampleRate;
        return 0;
    }
    default:
        return kAssignmentFailed;
    }
}

} // namespace qor
